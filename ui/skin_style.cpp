#include "ui/skin_style.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <optional>
#include <utility>

#include "ui/image_data_base.h"
#include "ui/skin_files.h"
#include "platform/folders.h"

namespace quorv {
namespace {

QString& LoadedSheet() {
  static QString sheet;
  return sheet;
}

bool& SheetRead() {
  static bool read = false;
  return read;
}

QPalette DarkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, skin::kWindow);
  palette.setColor(QPalette::WindowText, skin::kText);
  palette.setColor(QPalette::Base, skin::kPanel);
  palette.setColor(QPalette::AlternateBase, skin::kFace);
  palette.setColor(QPalette::Text, skin::kText);
  palette.setColor(QPalette::Button, skin::kFace);
  palette.setColor(QPalette::ButtonText, skin::kText);
  palette.setColor(QPalette::Highlight, skin::kAccent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, skin::kTextDim);
  palette.setColor(QPalette::ToolTipBase, skin::kPanel);
  palette.setColor(QPalette::ToolTipText, skin::kText);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, skin::kTextDim.darker(140));
  }
  return palette;
}

}  // namespace

QString SkinStyleFilePath() {
  const QString path = ResolvePathIgnoringCase(
      QString::fromStdString((platform::ProgramFolder() / "images" / "ui.vgstyle").string()));
  return QFile::exists(path) ? path : QString();
}

bool ReloadSkinStyleSheet() {
  SheetRead() = true;
  std::optional<QString> sheet = ReadSkinStyleSheetFile(SkinStyleFilePath());
  if (!sheet) return false;
  LoadedSheet() = std::move(*sheet);
  return true;
}

QString SkinStyleSheet() {
  if (!SheetRead()) ReloadSkinStyleSheet();
  return LoadedSheet();
}

void ApplySkinStyle(QWidget* window) {
  InstallSkinFontSubstitutes();
  window->setPalette(DarkPalette());
  const QString sheet = SkinStyleSheet();
  if (!sheet.isEmpty()) window->setStyleSheet(sheet);
}

void ApplySkinPaletteToProgram() { QApplication::setPalette(DarkPalette()); }

void SetSkinStyleName(QWidget* control, const QString& styleName) {
  control->setProperty("skinStyle", styleName.toLower());
  // A style sheet only looks at dynamic properties when the widget is polished again; one
  // not polished yet (its window not shown yet) reads the name when it is first polished.
  if (!control->testAttribute(Qt::WA_WState_Polished)) return;
  control->style()->unpolish(control);
  control->style()->polish(control);
  control->update();
}

QString SkinStyleName(const QWidget* control) { return control->property("skinStyle").toString(); }

void InstallSkinFontSubstitutes() {
  static const bool installed = [] {
    const QStringList sans{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("Sans Serif")};
    for (const char* family : {"Myriad Pro", "Futura Std Medium", "Verdana"}) {
      QFont::insertSubstitutions(QString::fromLatin1(family), sans);
    }
    // The markers' face is narrow; DejaVu's condensed cut (fonts-dejavu-extra) is the free
    // face closest to its widths, so the captions the markers were laid out for fit.
    QFont::insertSubstitutions(QStringLiteral("Myriad Pro Light"),
                               {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)installed;
}

QFont SkinFont(const QString& family, double size, bool bold, bool italic) {
  InstallSkinFontSubstitutes();
  QFont font(family);
  // The skin's sizes are scene units, that is pixels, not points.
  font.setPixelSize(qMax(1, qRound(size)));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace quorv
