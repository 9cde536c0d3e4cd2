#pragma once
// TSkinDialog, the base of every skinned window that is shown modally: borderless, of a
// fixed client size, centred on the window that opened it and transient for that window
// (see ui/dialog_opener.h), dragged by any spot that is not a control, closed by buttons
// with a modal result. The result is 1 (OK) or 2 (CANCEL) and nothing else: closing it any
// other way counts as CANCEL.
//
// FormShow runs when the dialog is opened, not when the window system shows it again after
// a minimize: what the user typed or chose in it meanwhile stays.
//
// A dialog that names its key buttons (SetKeyButtons) answers Return and Escape as the
// desktop's dialogs do: Escape does what its cancelling button does, Return what the
// focused push button does or else its default button (on a focused choice or option box
// too); Return typed into a box that edits text or a number stays the box's (it commits
// what was typed). A dialog that names none, as the dialogs that capture keys, takes
// Return and Escape as keys like any other.
//
// A dialog whose controls take the focus only by a click, or not at all, because it may
// capture the keyboard (a macro recording, a key capture), names them with SetTabStops:
// outside a capture Tab then reaches each of them in that order; while SetKeysCaptured
// holds, every key is the capture's: Tab moves no focus, Return and Escape press nothing,
// and each control takes the focus only as it did before it was named.
//
// The background picture (ImageBack) fills the client area with a translucent margin of 5;
// on a screen that cannot show translucency (X without a compositing manager) the window is
// cut to the picture instead. Without a picture a dark panel with a red edge is drawn.
#include <QAbstractButton>
#include <QDialog>
#include <QPoint>
#include <QPointer>

namespace quorv {

class TSkinButton;
class TSkinImage;
class TSkinLabel;
class TImageDataBase;

class TSkinDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kModalOk = 1;
  static constexpr int kModalCancel = 2;

  explicit TSkinDialog(const QSize& clientSize, QWidget* parent = nullptr);

  // Shows the dialog modally and returns 1 or 2.
  int ShowModal();
  void done(int result) override;
  void setVisible(bool visible) override;

  TSkinImage* BackgroundImage() const { return FBackground; }
  // The close button of the title area: modal result 2, hidden unless a window shows it.
  TSkinButton* CloseButton() const { return FCloseButton; }

  // A button of the skin's standard look: style "MyStateBtn", bold 14, the "ok" pictures
  // of `store`, its text translated; a modal result of 0 closes nothing.
  TSkinButton* AddSkinButton(const QString& text, int modalResult, const QRect& geometry,
                             TImageDataBase& store);
  // A centred title in the skin's title style ("wlabel"), translated.
  TSkinLabel* AddTitle(const QString& text, const QRect& geometry);
  // Fills ImageBack from `store`: picture `name` of the sub-folder "background".
  void LoadBackground(TImageDataBase& store, const QString& name);
  // The buttons Return and Escape press (see above); a disabled or hidden one is not pressed.
  void SetKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton);
  // The controls Tab reaches outside a capture, in the order a person reads them.
  void SetTabStops(const QList<QWidget*>& order);
  void SetKeysCaptured(bool captured);
  bool KeysCaptured() const { return FKeysCaptured; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The dialog's show handler: once for each opening, after the window is placed.
  virtual void FormShow() {}
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CentreOnOpener();
  void PrepareToOpen();
  void WatchEditingBoxes();
  // Whether Return in `event` was typed into an editing box of this dialog.
  bool TypedIntoABox(const QKeyEvent* event) const;
  void PressKeyButton(QAbstractButton* button);

  TSkinImage* FBackground = nullptr;
  TSkinButton* FCloseButton = nullptr;
  QPointer<QWidget> FOpener;  // the opener may be gone by the time the dialog shows
  QPointer<QAbstractButton> FDefaultButton;
  QPointer<QAbstractButton> FCancelButton;
  struct TTabStop {
    QPointer<QWidget> Control;
    Qt::FocusPolicy Captured;  // the policy it had when named: the one it keeps during a capture
  };
  QList<TTabStop> FTabStops;
  bool FKeysCaptured = false;
  // The last Return or Enter typed into an editing box, known by the event and its time:
  // the box passes it on to the dialog once it has taken what was typed.
  const QKeyEvent* FBoxReturn = nullptr;
  unsigned long FBoxReturnTime = 0;
  QPoint FDragOffset;
  bool FTranslucent = true;
  bool FDragging = false;
  bool FPlaced = false;
};

// Brings `window` to the front and gives it the input focus: a minimised window is
// restored first. True when the window is the active one afterwards.
bool ForceForegroundWindow(QWidget* window);

}  // namespace quorv
