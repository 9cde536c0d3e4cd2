#pragma once
// The start of the configuration program: one instance per user, the data module first,
// then the main window, the message loop, and the lock given back at the end.
namespace quorv {

// Runs the whole program and returns its exit code. A second start while another copy
// runs ends at once with 0, without a window and without telling the running copy.
int StartConfigProgram(int argc, char** argv);

}  // namespace quorv
