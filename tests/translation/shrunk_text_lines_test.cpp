// Texts the fitting draws a step smaller, read from the pixels of the windows in the
// languages where they are shrunk: a shrunk text stands on the line of its neighbours, and
// the members of a row of one kind (the bottom buttons, the rates, the tabs, the tools)
// are all drawn in the one size the row needs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <optional>

#include "config/macro_manager/macro_manager_form.h"
#include "config/main_window/main_form.h"
#include "tools/text-gathering/text_gathering.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"

namespace quorv {
namespace {

QString TextOf(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  return {};
}

void SetTextOf(QWidget* control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
}

// A control of `window` by its object name, else by the text it shows.
QWidget* Find(QWidget* window, const QString& nameOrText) {
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->objectName() == nameOrText) return child;
  for (QWidget* child : window->findChildren<QWidget*>())
    if (TextOf(child) == nameOrText) return child;
  return nullptr;
}

bool Differs(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) > 40 || qAbs(qGreen(a) - qGreen(b)) > 40 || qAbs(qBlue(a) - qBlue(b)) > 40;
}

// The pixels of a control's text: where its picture changes once the text is taken away.
struct Ink {
  int left = -1, right = -1, bottom = -1;  // bottom: the lowest row, the baseline of capitals
  int Width() const { return right - left + 1; }
};

Ink InkBetween(const QImage& with, const QImage& without) {
  Ink ink;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      if (!Differs(with.pixel(x, y), without.pixel(x, y))) continue;
      ink.left = ink.left < 0 ? x : qMin(ink.left, x);
      ink.right = qMax(ink.right, x);
      ink.bottom = qMax(ink.bottom, y);
    }
  return ink;
}

Ink TextInk(QWidget* control) {
  const QImage with = control->grab().toImage();
  const QString text = TextOf(control);
  SetTextOf(control, QString());
  const QImage without = control->grab().toImage();
  SetTextOf(control, text);
  return InkBetween(with, without);
}

// How wide `text` is in `font`, drawn as the controls draw it (light on dark).
int InkWidth(const QFont& font, const QString& text) {
  QImage dark(QFontMetrics(font).horizontalAdvance(text) + 40, 60, QImage::Format_RGB32);
  dark.fill(Qt::black);
  QImage lit = dark;
  QPainter painter(&lit);
  painter.setFont(font);
  painter.setPen(QColor(0xe8, 0xe8, 0xea));
  painter.drawText(QPointF(20, 40), text);
  painter.end();
  return InkBetween(lit, dark).Width();
}

// Where the ink of `control`'s capitals ends when no member of its row needs to shrink:
// the line its own face stands on.
int OwnFaceLine(QWidget* control, const std::vector<QWidget*>& row) {
  std::vector<QString> texts;
  for (QWidget* member : row) {
    texts.push_back(TextOf(member));
    SetTextOf(member, QStringLiteral("HE"));
  }
  const int line = TextInk(control).bottom;
  for (std::size_t i = 0; i < row.size(); ++i) SetTextOf(row[i], texts[i]);
  return line;
}

struct Case {
  const char* language;
  bool macroManager;                  // else the main window
  const char* shrunk;                 // the text the fitting makes smaller (name or text)
  std::vector<const char*> line;      // neighbours of its height and face, beside it or above and below
  std::vector<const char*> group;     // the members drawn in one size with it (none: its own)
};

TEST(ShrunkTexts, AShrunkTextSharesTheBaselineAndItsRowsSizeWithItsNeighbours) {
  const Case cases[] = {
      {"0407", false, "BtnColor", {"BtnMainConfig", "BtnCPI", "BSBTNINFO"}, {"BtnMainConfig", "BtnCPI", "BSBTNINFO"}},
      {"0407", false, "BtnSave", {"BtnRestor", "BtnLoad", "BtnOK", "BtnCancel"}, {"BtnRestor", "BtnLoad", "BtnOK", "BtnCancel"}},
      {"0407", false, "BtnApply", {"BtnRestor", "BtnLoad", "BtnOK", "BtnCancel"}, {"BtnRestor", "BtnLoad", "BtnOK", "BtnCancel"}},
      {"0c0a", false, "BtnLoad", {"BtnRestor", "BtnSave", "BtnOK", "BtnCancel"}, {"BtnRestor", "BtnSave", "BtnOK", "BtnCancel"}},
      {"0409", false, "Radio1000", {"Radio500"}, {"Radio125", "Radio250", "Radio500"}},
      {"0407", true, "BSBTNInsertAction", {"bsbtnDeleteAction", "bsbtnCopyAction", "BSBTNPasteaction"},
       {"bsbtnDeleteAction", "bsbtnMoveUpAction", "bsbtnCopyAction", "bsbtnCutAction", "bsbtnMouseEvent"}},
      {"0407", true, "EINTR\u00c4GE", {"AKTIONEN GESAMT"}, {"MS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.shrunk);
    TWindowSet windows(QString::fromLatin1(c.language));
    QWidget* window = &windows.MainWindow();
    if (c.macroManager) {
      for (QWidget* w : windows.Windows())
        if (qobject_cast<TFrmMacro*>(w)) window = w;
    }
    // APPLY as it stands once a mouse is there: its text is drawn dim while it waits.
    windows.MainWindow().BtnApply->setEnabled(true);
    window->show();
    QWidget* shrunk = Find(window, QString::fromUtf8(c.shrunk));
    ASSERT_NE(shrunk, nullptr);
    auto* fitting = dynamic_cast<TTextFitMember*>(shrunk);
    ASSERT_NE(fitting, nullptr);
    ASSERT_FALSE(fitting->TextFitsOwnFace()) << "the case needs a text that must shrink";

    const Ink own = TextInk(shrunk);
    ASSERT_GE(own.bottom, 0);
    for (const char* name : c.line) {
      QWidget* neighbour = Find(window, QString::fromUtf8(name));
      ASSERT_NE(neighbour, nullptr) << name;
      ASSERT_EQ(neighbour->height(), shrunk->height()) << name;
      // In a row the same line of the window; in a column the same line of each button.
      EXPECT_EQ(own.bottom, TextInk(neighbour).bottom) << "baseline beside " << name;
    }

    std::vector<QWidget*> row{shrunk};
    for (const char* name : c.group) row.push_back(Find(window, QString::fromUtf8(name)));
    EXPECT_EQ(own.bottom, OwnFaceLine(shrunk, row)) << "the line of its own face";

    // Each member is drawn a step smaller with the shrunk text: its width is that of the
    // smaller face, not of its own, wherever the two differ clearly.
    std::vector<QWidget*> members{shrunk};
    for (const char* name : c.group) members.push_back(Find(window, QString::fromUtf8(name)));
    int told = 0;
    for (QWidget* member : members) {
      ASSERT_NE(member, nullptr);
      const QString text = TextOf(member);
      const int inOwnFace = InkWidth(member->font(), text);
      const int smaller = InkWidth(OneStepSmaller(member->font()), text);
      if (inOwnFace - smaller < 3) continue;
      ++told;
      const int drawn = TextInk(member).Width();
      EXPECT_LT(qAbs(drawn - smaller), qAbs(drawn - inOwnFace))
          << text.toStdString() << ": " << drawn << " px wide, " << smaller << " a step smaller, " << inOwnFace << " in its own face";
    }
    EXPECT_GE(told, c.group.size() > 1 ? 2 : 1) << "too few members tell the two sizes apart";
    window->hide();
  }
}

}  // namespace
}  // namespace quorv
