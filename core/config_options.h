#pragma once
// Readers of the installation options in "config.ini", the file beside the executables.
// A missing file or key gives the default; section and key names ignore case.
#include <filesystem>
#include <string>

#include "core/option_records.h"

namespace quorv {

inline constexpr const char* kConfigFileName = "config.ini";

// Defaults of the store options: with them the store key is "software\software\QUORV"
// (the doubled "software" is how the store has always been named, and both programs
// must agree on it).
inline constexpr const char* kDefaultProfileRegFolder = "software\\QUORV";
inline constexpr const char* kDefaultProfileFolder = "Profile";
inline constexpr const char* kDefaultProfileNamePrefix = "Profile";
inline constexpr const char* kDefaultProfileMacroFolder = "MacroDB";
// A web address scheme with no host: the link opens nothing harmful when unset.
inline constexpr const char* kDefaultOfficialWebsite = "http://";

// "config.ini" in the program folder of the running executable.
std::filesystem::path ConfigFilePath();

// The "options" section: the registry key of the store and the folder and name choices
// of the profile files.
void ReadOptionsFromConfigFile(TOptionsFromConfigFile& AOptions);
// `refused`, when given, gets the reason when the file is there but cannot be read (the
// defaults are then taken, as for a missing file).
void ReadOptionsFromConfigFile(TOptionsFromConfigFile& AOptions, const std::filesystem::path& configFile,
                               std::string* refused = nullptr);

// Logo switch, help files per language, web links and the driver certification flag.
// The lock-key display options are not read; they keep their defaults.
void ReadOtherConfig(TOtherConfig& AOtherConfig);
void ReadOtherConfig(TOtherConfig& AOtherConfig, const std::filesystem::path& configFile);

}  // namespace quorv
