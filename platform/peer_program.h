#pragma once
// Starting the other program of the suite, as the shell's "open" of "QUORV.EXE" or
// "QUORVMON.EXE" does on Windows: the executable beside this one, no arguments, the
// program folder as working folder, detached so that it outlives the starter.
#include <string_view>

namespace quorv::platform {

// `exeName` is a plain file name in ProgramFolder(). The Windows name is accepted too:
// "QUORVMON.EXE" starts "QUORVMON" when only that exists. True when the program was
// started; callers that do not look at the result lose nothing.
bool StartPeerProgram(std::string_view exeName);

}  // namespace quorv::platform
