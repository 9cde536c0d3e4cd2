#pragma once
// The file dialog the profile routines show. It is Qt's own, never the desktop's: the
// desktop's dialog speaks the session's language, Qt's speaks the program's (see
// ui/language/qt_translations.h). Its columns of sizes, types and dates are as wide as the
// texts they show in that language, and the dialog as wide as they need beside the names.
#include <QString>
#include <memory>

class QFileDialog;

namespace quorv {

std::unique_ptr<QFileDialog> MakeProgramFileDialog(const QString& folder, const QString& filter);

// The dialog's detail columns follow their texts (header and rows) as the folder's rows
// come in, the names take the rest, and the dialog widens when the names would keep less
// room than they need (up to the width of the screen).
void FitFileDialogColumns(QFileDialog& dialog);

}  // namespace quorv
