#pragma once
// Checks of what a window draws, read from its pixels: a picture of a window proves a text
// is drawn when the picture's pixels where the control lies change once the text is taken
// away.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace quorv::test {

// The texts of the visible buttons, labels and boxes of `window` (captions, numbers, what
// a box holds) that `shot`, a picture of the whole window, does not show: for each one,
// the window is drawn again without that text and the control's place compared. Each
// entry names the control and its text. `ignore` leaves out controls whose text is not
// meant to be shown (a colour swatch's colour code).
QStringList TextsNotDrawn(QWidget* window, const QImage& shot, const std::function<bool(QWidget*)>& ignore = {});

// How many pixels of `rect` in `image` differ clearly (any channel by more than 40) from
// `colour`.
int PixelsUnlike(const QImage& image, const QRect& rect, QRgb colour);

}  // namespace quorv::test
