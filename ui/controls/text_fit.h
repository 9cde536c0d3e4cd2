#pragma once
// How the skinned controls fit a text into the room they have for it. Translations run
// longer than the English sources, and a control's size is fixed by the window's design, so
// a control draws its text
//   1. in its own font when the text fits,
//   2. one step smaller (about a tenth of the size) when that makes it fit,
//   3. one step smaller and cut with an ellipsis only when even that does not fit.
// The fitting test of the shipped languages holds every text to steps 1 and 2.
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace quorv {

// The font one step smaller: a tenth of the size less, at least one pixel (or point).
QFont OneStepSmaller(const QFont& font);

// The font `text` is drawn in within `room` pixels: `font`, or OneStepSmaller(font) when
// the text does not fit in `font` (it may still not fit in that).
QFont FittingFont(const QFont& font, const QString& text, int room);

// True when `text` fits `room` pixels in `font` or one step smaller.
bool TextFitsRoom(const QFont& font, const QString& text, int room);

// The text as the control draws it in FittingFont: itself, or cut to `room` with "…".
QString FittedText(const QFont& font, const QString& text, int room);

// What a control draws of its text in its room, kept between paints: measuring a text lays
// it out, and a control paints far more often than its text, face or room change.
class TTextFit {
 public:
  struct TDrawn {
    QFont Font;        // FittingFont
    QString Text;      // FittedText
    bool Fits = true;  // the text fits in the control's own face
  };
  const TDrawn& For(const QFont& font, const QString& text, int room);

 private:
  bool FValid = false;
  QFont FFont;
  QString FText;
  int FRoom = 0;
  TDrawn FDrawn;
};

// The room a skinned control gives its one-line text: the part of the control the text is
// drawn in (a button keeps a margin at its rounded ends, a check box or radio button
// leaves out its indicator, a label its contents margins). An empty rectangle for a widget
// that draws no one-line text of its own.
QRect TextRoom(const QWidget* control);

}  // namespace quorv
