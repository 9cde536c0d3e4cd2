#pragma once
// The arrangement that the single-key and the combination dialogs share: a title, a line
// of instructions, the read-only box that shows the captured key, OK and CANCEL.
//
// Every key the user presses while such a dialog is open is a key to capture, so its
// buttons never take the keyboard focus: Space or Enter must not press OK behind the
// user's back.
#include <QRect>
#include <QString>

class QWidget;

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinDialog;
class TSkinEdit;
class TSkinLabel;

struct TKeyCaptureControls {
  TSkinLabel* Title = nullptr;
  TSkinLabel* Prompt = nullptr;
  TSkinEdit* KeyBox = nullptr;
  TSkinButton* Ok = nullptr;
  TSkinButton* Cancel = nullptr;
};

// Builds the controls on `dialog` with the skin pictures of `store`; texts are translated.
TKeyCaptureControls BuildKeyCaptureLayout(TSkinDialog& dialog, TImageDataBase& store, const QString& title,
                                          const QString& prompt);

// A read-only box in the captured-key look ("COMBOKEY") that takes the focus only on a
// click, so typing into it does nothing.
TSkinEdit* NewCapturedKeyBox(QWidget* parent, const QRect& geometry);

}  // namespace quorv
