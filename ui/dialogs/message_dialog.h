#pragma once
// The program's own message and confirmation windows, used instead of the system's
// message box so that they wear the skin. Callers pass texts already translated; the
// windows show them as they are (only their fixed button texts are translated here).
// Both return the modal result: 1 for OK, 2 for CANCEL (or any other way of closing).
#include <QString>
#include <QStringList>

#include "ui/controls/skin_dialog.h"

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinImage;
class TSkinLabel;

// The message window: warning picture, caption, text (with an optional detail line), OK
// and CANCEL.
class TFrmDialog : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmDialog(TImageDataBase& store, QWidget* parent = nullptr);

  TSkinLabel* LabelTitle = nullptr;
  TSkinLabel* LabelText = nullptr;
  TSkinImage* Btnimage = nullptr;
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

 protected:
  // The confirmation window shares the frame and moves the text to make room for a
  // second line.
  TFrmDialog(TImageDataBase& store, QWidget* parent, bool confirmLayout);

 private:
  void Build(TImageDataBase& store, bool confirmLayout);
};

// The confirmation window: the message window with a second line of explanation.
class TFrmDialog2 : public TFrmDialog {
  Q_OBJECT
 public:
  explicit TFrmDialog2(TImageDataBase& store, QWidget* parent = nullptr);

  TSkinLabel* LabelText2 = nullptr;
};

// The text of the message window: the text alone, or the text and on the next line four
// blanks and the detail.
QString MessageDialogText(const QString& text, const QString& detail);

int ShowMessageDialog(const QString& caption, const QString& text, const QString& detail = QString());
// The message window for a report that names things (records, files, the system's
// reasons): the text above, and below it the lines in a read-only box that scrolls, so
// any number of long lines fits. The box is named "DetailText".
int ShowReportDialog(const QString& caption, const QString& text, const QStringList& lines);
// The same report in a window that does not wait and blocks no other window: it is shown,
// the call returns at once, and the window deletes itself when it is closed.
TFrmDialog* OpenReportDialog(const QString& caption, const QString& text, const QStringList& lines);
int ShowConfirmDialog(const QString& caption, const QString& question, const QString& explanation);

}  // namespace quorv
