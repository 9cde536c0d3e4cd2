#include "config/macro_manager/macro_rows.h"

#include <QPainter>

#include "config/controls/skin_image.h"
#include "config/controls/skin_label.h"
#include "config/controls/skin_number_box.h"
#include "config/image_data_base.h"
#include "config/skin_style.h"

namespace quorv {
namespace {

constexpr int kIconSize = 16;
constexpr int kUpIndent = 15;

struct TTemplateLook {
  const char* binding;
  const char* icon;  // in the skin's "controls" folder
  int iconLeft;
  bool iconVisible;
  int textLeft;
  int textWidth;
};

TTemplateLook LookOf(TActionRowTemplate kind) {
  switch (kind) {
    case TActionRowTemplate::ListItemKeyDown:
      return {"KEYDOWN", "macro-action-item-flag-down.png", kStatusColumn, true, kButtonColumn, 124};
    case TActionRowTemplate::ListItemKeyUp:
      return {"KEYUP", "macro-action-item-flag-up.png", kStatusColumn + kUpIndent, true, kButtonColumn + kUpIndent, 124};
    case TActionRowTemplate::ListItemMouseDown:
      return {"MOUSEDOWN", "macro-action-item-mouse-flag-down.png", kStatusColumn, true, kButtonColumn, 124};
    case TActionRowTemplate::ListItemMouseUp:
      return {"MOUSEUP", "macro-action-item-mouse-flag-up.png", kStatusColumn + kUpIndent, true,
              kButtonColumn + kUpIndent, 124};
    case TActionRowTemplate::ListItemDelay:
      break;
  }
  return {"DELAY", "macro-action-item-flag-delay.png", kStatusColumn, false, kElapsedColumn, 100};
}

TSkinLabel* NewRowText(QWidget* row, const QRect& geometry, bool delay) {
  auto* text = new TSkinLabel(QString(), row);
  text->setObjectName(QStringLiteral("TEXT"));
  text->setGeometry(geometry);
  text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text->SetStyleLookup(QStringLiteral("mylabel"));
  text->setFont(SkinFont(QStringLiteral("Myriad Pro"), 13, delay));
  if (delay) text->setStyleSheet(QStringLiteral("color: #ff5a63;"));
  // The list under the row takes the clicks: it selects the row and opens the delay editor.
  text->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  return text;
}

}  // namespace

TMacroRow::TMacroRow(const QString& bindingName, QWidget* parent) : QWidget(parent), FBindingName(bindingName) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAutoFillBackground(false);
}

QWidget* TMacroRow::Binding(const QString& name) const {
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

QString TMacroRow::Text() const {
  auto* text = BindingAs<QLabel>(QStringLiteral("TEXT"));
  return text ? text->text() : QString();
}

void TMacroRow::SetText(const QString& value) {
  if (auto* text = BindingAs<QLabel>(QStringLiteral("TEXT"))) text->setText(value);
}

TMacroRow* CloneActionRow(TActionRowTemplate kind, const QString& text, TImageDataBase& store, QWidget* parent) {
  const TTemplateLook look = LookOf(kind);
  auto* row = new TMacroRow(QString::fromLatin1(look.binding), parent);
  row->setFixedSize(kActionRowWidth, kActionRowHeight);

  auto* icon = new TSkinImage(row);
  icon->setObjectName(QStringLiteral("ICON"));
  icon->setGeometry(look.iconLeft, (kActionRowHeight - kIconSize) / 2, kIconSize, kIconSize);
  icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  store.AssignIMAGE(icon->Bitmap(), QString::fromLatin1(look.icon), QStringLiteral("controls"), QString());
  icon->setVisible(look.iconVisible);

  const bool delay = kind == TActionRowTemplate::ListItemDelay;
  NewRowText(row, QRect(look.textLeft, 0, look.textWidth, kActionRowHeight), delay);
  row->SetText(text);

  if (delay) {
    auto* edit = new TSkinNumberBox(row);
    edit->setObjectName(QStringLiteral("DELAYEDIT"));
    edit->SetRange(1, 65535);
    edit->SetValue(10);
    edit->SetStyleLookup(QStringLiteral("MYTEXTBOX"));
    edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    edit->setGeometry(kElapsedColumn - 4, 0, 84, kActionRowHeight);
    edit->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12, true));
    // Typed digits count when the box takes them over (Enter or leaving the box), so an
    // unfinished number is never stored.
    edit->setKeyboardTracking(false);
    edit->hide();
  }
  return row;
}

TMacroRow* CloneMacroRow(const QImage& errorIcon, int width, QWidget* parent) {
  auto* row = new TMacroRow(QStringLiteral("MACRO"), parent);
  row->setFixedSize(width, kMacroRowHeight);
  auto* icon = new TSkinImage(row);
  icon->setObjectName(QStringLiteral("ERRORICON"));
  icon->setGeometry(width - 18 - 4, (kMacroRowHeight - 18) / 2, 18, 18);
  icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  icon->Bitmap().Assign(errorIcon);
  icon->hide();
  return row;
}

QImage MacroErrorIcon() {
  QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0xff, 0xd0, 0xd0), 2));
  painter.setBrush(QColor(0xe0, 0x14, 0x1e));
  painter.drawEllipse(QRectF(2, 2, 32, 32));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(15.5, 8, 5, 13), 2, 2);
  painter.drawEllipse(QRectF(15.5, 23.5, 5, 5));
  return image;
}

}  // namespace quorv
