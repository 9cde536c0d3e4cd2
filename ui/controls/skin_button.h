#pragma once
// TSkinButton, the bitmap-state button of every window: three pictures for the normal,
// hot (pointer over it) and down states, text drawn over the picture, an optional "stays
// pressed" mode (a toggle: tab, profile and option buttons), a Tag that tells buttons of
// one handler apart, and a modal result that closes its dialog after the click handlers
// ran. Without pictures it draws a dark face with a red edge.
//
// Built on QAbstractButton, so clicked/toggled work as for any Qt button. The accessibility
// layer presents it as a button named by its text ("APPLY"), checkable and checked when it
// stays pressed (or, for a button whose pressed state means "off", when it does not), and
// its press action is a click (skin_button.cpp).
#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include "ui/controls/text_fit.h"
#include "ui/controls/vg_bitmap.h"

namespace quorv {

// A popup opened from a control (a skinned menu level) is no child of the application for
// a screen reader; the control names it in this property (a QObject*) while it is open, and
// the control's accessible interface then counts it among its children.
inline constexpr const char* kOpenMenuProperty = "quorvOpenMenu";

class TSkinButton : public QAbstractButton, public TTextFitMember {
  Q_OBJECT
  // Colours of the built-in look; a style sheet may set them with qproperty-faceColor etc.
  Q_PROPERTY(QColor faceColor MEMBER FFaceColor)
  Q_PROPERTY(QColor borderColor MEMBER FBorderColor)
  Q_PROPERTY(QColor accentColor MEMBER FAccentColor)
  // The face of a pressed button; unset, it is drawn in the accent colour. A style whose
  // pressed state means "off" (a CPI level not in use) gives it a dark face here.
  Q_PROPERTY(QColor downFaceColor MEMBER FDownFaceColor)

 public:
  explicit TSkinButton(QWidget* parent = nullptr);
  explicit TSkinButton(const QString& text, QWidget* parent = nullptr);

  TvgBitmap& Bitmap() { return FBitmap; }
  TvgBitmap& BitmapHot() { return FBitmapHot; }
  TvgBitmap& BitmapDown() { return FBitmapDown; }

  // A button that stays pressed toggles on click and shows its down picture while pressed.
  bool StaysPressed() const { return isCheckable(); }
  void SetStaysPressed(bool stays) { setCheckable(stays); }
  bool IsPressed() const { return isChecked(); }
  void SetIsPressed(bool pressed) { setChecked(pressed); }
  // For a button whose pressed state means "off" (a CPI level not in use): the
  // accessibility layer then reports it checked while it is not pressed.
  bool PressedMeansOff() const { return FPressedMeansOff; }
  void SetPressedMeansOff(bool off) { FPressedMeansOff = off; }
  // A picture button that stands for a check box (an option box beside its label) is told
  // to a screen reader as a check box; any other as a button.
  bool ReadAsCheckBox() const { return FReadAsCheckBox; }
  void SetReadAsCheckBox(bool checkBox) { FReadAsCheckBox = checkBox; }

  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }

  // 1 (OK) or 2 (CANCEL) closes the dialog holding the button with that result once the
  // click has been handled; 0 closes nothing.
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int result) { FModalResult = result; }

  void SetStyleLookup(const QString& styleName);

  // Room a button's text keeps at each end when no margins are set.
  static constexpr int kButtonTextMargin = 4;

  // Room kept free of text at the button's edges (a marker's badge sits in its left one).
  // A text wider than the room between is drawn one step smaller, and cut with "…" only
  // if that is still too wide; the accessible name and text() stay whole.
  void SetTextMargins(const QMargins& margins);
  QRect TextRect() const;
  bool TextElided() const;
  bool TextFitsOwnFace() override;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Init();
  void CloseDialogWithModalResult();
  const TvgBitmap& PictureForState() const;
  void DrawBuiltInFace(QPainter& painter) const;
  // The sign that the button has the keyboard.
  void DrawFocusMark(QPainter& painter) const;

  TvgBitmap FBitmap, FBitmapHot, FBitmapDown;
  int FTag = 0;
  int FModalResult = 0;
  bool FHot = false;
  bool FPressedMeansOff = false;
  bool FReadAsCheckBox = false;
  QColor FFaceColor, FBorderColor, FAccentColor, FDownFaceColor;
  QMargins FTextMargins;
  TTextFit FTextFit;
};

}  // namespace quorv
