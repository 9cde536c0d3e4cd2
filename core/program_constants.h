#pragma once
// Texts both programs share: the window class names by which they find each other (and
// which name their single-instance locks), the names they start each other by, and
// their titles.
namespace quorv {

inline constexpr const char* ConfigWindowClassName = "TQUORVCFGMAIN";
inline constexpr const char* ConfigExeName = "QUORV.EXE";
inline constexpr const char* ConfigTitle = "GAMING MOUSE CONFIG";
inline constexpr const char* MonitorWindowClassName = "TQUORVMONMAIN";
inline constexpr const char* MonitorExeName = "QUORVMON.EXE";
inline constexpr const char* MonitorTitle = "GAMING MOUSE MONITOR";
inline constexpr const char* DriverTitle = "GAMING MOUSE DRIVER";
inline constexpr const char* SettingsChangedText = "THE SETTINGS HAS CHANGED, WOULD YOU LIKE TO SAVE?";
inline constexpr const char* WarningCaption = "WARNING!";
inline constexpr const char* ProfileVersionIncorrectText = "GAMING MOUSE PROFILE VERSION INCORRECT!";

// The executables' file names in the program folder on Linux, where names are case
// sensitive and carry no extension; use these to start the other program.
inline constexpr const char* ConfigExeFileName = "QUORV";
inline constexpr const char* MonitorExeFileName = "QUORVMON";

}  // namespace quorv
