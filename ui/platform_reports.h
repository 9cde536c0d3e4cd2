#pragma once
// Reports that the core raises without a window of its own (a missing hook library) are
// shown as the platform's message box, with no owner window, in both programs: from the
// event loop, never inside the making of the window whose part raised it, in the program's
// language (ui/language/translate.h) as it stands when the box is shown. So is what became
// of the runtime folder where the two programs meet.
#include <QString>
#include <functional>

#include "platform/runtime_folder.h"

class QMessageBox;

namespace quorv {

void InstallPlatformReports();

using TReportTranslate = std::function<QString(const QString& text)>;

// The box of a report of the hook component, in the program's language, not yet shown.
QMessageBox* MakeHookReportBox(const QString& text, const QString& caption);

// What the user is told about the runtime folder (see platform/runtime_folder.h): that an
// untrusted folder was moved aside, and/or that it is refused, so that the two programs
// cannot reach each other. Empty when there is nothing to tell.
QString RuntimeFolderReportText(const platform::RuntimeFolderState& state, const TReportTranslate& translate);

// Shows that text in a warning box that stays until the user closes it; the program goes
// on meanwhile. Null when there is nothing to tell. The text goes to the log too.
QMessageBox* ShowRuntimeFolderReport(const platform::RuntimeFolderState& state, const TReportTranslate& translate);

// The same box, waiting until the user closes it (for a program that then ends).
void ShowRuntimeFolderReportAndWait(const platform::RuntimeFolderState& state, const TReportTranslate& translate);

}  // namespace quorv
