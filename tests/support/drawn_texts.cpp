/*
 * Finds the texts a window picture does not really show. For each visible button, label or line
 * edit of the window itself, the text is cleared with signals blocked, the control's rectangle is
 * grabbed again and compared with the same area of the shot, and the text is put back;
 * PixelsUnlike counts pixels far from a colour.
 */
#include "tests/support/drawn_texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <cstdlib>
#include <functional>

namespace quorv::test {
namespace {

// Takes the text away from `control` for `check`, then gives it back unchanged.
template <typename Control>
bool CheckedWithoutText(Control* control, const std::function<bool()>& check, QString* text) {
  *text = control->text();
  // An empty text counts as drawn, so such a control is never reported and is left untouched.
  if (text->isEmpty()) return true;
  // Keeps the program's slots from reacting to the brief clear and restore.
  const QSignalBlocker quiet(control);
  control->setText(QString());
  const bool drawn = check();
  control->setText(*text);
  return drawn;
}

// Whether the control's text is drawn, for the kinds of control that show one.
bool WithoutText(QWidget* control, const std::function<bool()>& check, QString* text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return CheckedWithoutText(button, check, text);
  if (auto* label = qobject_cast<QLabel*>(control)) return CheckedWithoutText(label, check, text);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return CheckedWithoutText(edit, check, text);
  // Other kinds of control have no text to check and count as drawn.
  return true;
}

}  // namespace

QStringList TextsNotDrawn(QWidget* window, const QImage& shot, const std::function<bool(QWidget*)>& ignore) {
  QStringList missing;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->isVisibleTo(window) || control->window() != window || (ignore && ignore(control))) continue;
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect inside = place.intersected(shot.rect());
    if (inside.isEmpty()) continue;
    QString text;
    const bool drawn = WithoutText(control, [&] {
      const QImage without = window->grab(inside).toImage().convertToFormat(shot.format());
      // Converted to the shot's format so the two compare pixel for pixel; any difference means
      // removing the text changed the picture, so it was drawn.
      return without != shot.copy(inside);
    }, &text);
    if (!drawn) missing << control->objectName() + QStringLiteral(": \"") + text + u'"';
  }
  return missing;
}

int PixelsUnlike(const QImage& image, const QRect& rect, QRgb colour) {
  int count = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Each colour channel is compared on its own; alpha is ignored.
      if (std::abs(qRed(p) - qRed(colour)) > 40 || std::abs(qGreen(p) - qGreen(colour)) > 40 ||
          std::abs(qBlue(p) - qBlue(colour)) > 40)
        ++count;
    }
  }
  return count;
}

}  // namespace quorv::test
