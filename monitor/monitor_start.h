#pragma once
// The start of QUORVMON: one copy per user, the data module first, then the hidden tray
// window, then the event loop until Exit, SIGTERM or SIGINT.
#include <string>

namespace quorv {

class TDM;
class TuiLanguage;
namespace platform {
class SingleInstanceLock;
}

// Whether this start goes on to run the monitor. Without the single-instance lock it does
// not (it could be a second monitor): the user is told why in a message box, and the call
// returns once the box is closed. An untrusted runtime folder that was moved aside is told
// in a box that stays while the monitor runs.
bool MayStartMonitor(const platform::SingleInstanceLock& lock, const TDM& dm);

// Tells what the data module met at start (damaged data, failed saves) and the files found
// unreadable, in skinned report windows that do not wait: the monitor goes on serving while
// they stand.
void ShowStoreNotices(TDM& dm, TuiLanguage& language, const std::string& languageFileError = {});

// Files found unreadable since the start's notices (platform/optional_files.h), in a report
// window that does not wait; nothing when there are none.
void ShowUnreadableFiles(TuiLanguage& language);

// The program's main routine; its exit status. A second start ends at once with 0,
// showing nothing and telling the running copy nothing.
int StartMonitorProgram(int argc, char** argv);

}  // namespace quorv
