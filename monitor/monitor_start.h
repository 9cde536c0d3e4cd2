#pragma once
// The start of QUORVMON: one copy per user, the data module first, then the hidden tray
// window, then the event loop until Exit, SIGTERM or SIGINT.
namespace quorv {

// The program's main routine; its exit status. A second start ends at once with 0,
// showing nothing and telling the running copy nothing.
int StartMonitorProgram(int argc, char** argv);

}  // namespace quorv
