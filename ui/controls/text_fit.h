#pragma once
// How the skinned controls fit a text into the room they have for it. Translations run
// longer than the English sources, and a control's size is fixed by the window's design, so
// a control draws its text
//   1. in its own font when the text fits,
//   2. one step smaller (about a tenth of the size) when that makes it fit,
//   3. one step smaller and cut with an ellipsis only when even that does not fit.
// The fitting test of the shipped languages holds every text to steps 1 and 2. A text drawn
// smaller keeps the baseline of the control's own face, and the members of a group of
// neighbours (TTextFitGroup) all draw a step smaller when one of them must.
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <vector>

class QPainter;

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

class TTextFitGroup;

// What a control draws of its text in its room, kept between paints: measuring a text lays
// it out, and a control paints far more often than its text, face or room change.
//
// A text drawn smaller than the control's face sits on the baseline the control's own face
// has in that room, the line its neighbours of the same face are written on; unshrunk, the
// text is drawn as the painter aligns it.
class TTextFit {
 public:
  struct TDrawn {
    QFont Font;           // FittingFont, or one step smaller beside a group member that needs it
    QString Text;         // FittedText
    bool Fits = true;     // the text fits in the control's own face
    bool Shrunk = false;  // drawn smaller than the control's own face
    QPointF Start;        // a shrunk text's start on its baseline, from the room's top left
  };
  // What to draw of `text` in `room` for a control of face `font` whose text `alignment`
  // places; `withGroup`: a member of the control's group must draw smaller, so it does too.
  const TDrawn& For(const QFont& font, const QString& text, const QRect& room, Qt::Alignment alignment,
                    bool withGroup = false);
  // Whether `text` fits `width` pixels in `font` itself: the measurement For keeps.
  bool Fits(const QFont& font, const QString& text, int width);

 private:
  void Measure(const QFont& font, const QString& text, int width);

  bool FMeasured = false;
  QFont FFont;
  QString FText;
  int FWidth = 0;
  TDrawn FOwn;  // the text's own fit, placed nowhere yet

  bool FPlaced = false;
  QSize FRoom;
  Qt::Alignment FAlignment;
  bool FWithGroup = false;
  TDrawn FDrawn;
};

// Draws what TTextFit::For gave for `room` (the same alignment).
void DrawFittedText(QPainter& painter, const QRect& room, Qt::Alignment alignment, const TTextFit::TDrawn& drawn);

// A control that draws its one-line text fitted to its room (a skinned button, check box,
// radio button or label) and may share its text's size with its neighbours.
class TTextFitMember {
 public:
  virtual ~TTextFitMember() = default;
  // Whether the control's text fits its room in the control's own face; measures only when
  // the text, the face or the room changed.
  virtual bool TextFitsOwnFace() = 0;
  void SetTextFitGroup(TTextFitGroup* group);

 protected:
  // Whether the control's group has a member that must draw its text smaller.
  bool GroupShrinks() const;

 private:
  QPointer<TTextFitGroup> FTextFitGroup;
};

// Neighbours of one kind (the buttons of a row, the choices of a rate) whose texts are
// drawn in one size: when one of the members shown must draw its text a step smaller to fit,
// they all do, so the row reads as one. A hidden member does not count.
class TTextFitGroup : public QObject {
 public:
  explicit TTextFitGroup(QObject* owner) : QObject(owner) {}
  // `member` is a TTextFitMember control.
  void Add(QWidget* member);
  bool Shrinks();

 private:
  std::vector<QPointer<QWidget>> FMembers;
  bool FShrinks = false;
};

// A group of `members`, owned by `owner` (their window).
TTextFitGroup* ShareTextSize(QObject* owner, std::initializer_list<QWidget*> members);

// The room a skinned control gives its one-line text: the part of the control the text is
// drawn in (a button keeps a margin at its rounded ends, a check box or radio button
// leaves out its indicator, a label its contents margins). An empty rectangle for a widget
// that draws no one-line text of its own.
QRect TextRoom(const QWidget* control);

}  // namespace quorv
