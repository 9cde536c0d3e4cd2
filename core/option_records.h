#pragma once
// Options read from "config.ini", held in memory only (never stored as records).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

struct TOtherConfig {
  std::int32_t ShowNumLock = 0;
  std::int32_t ShowCapsLock = 0;
  std::int32_t ShowScrollLock = 0;
  std::int32_t ShowLockStatePop = 0;
  std::vector<std::pair<std::string, std::string>> HelpFile;  // language key = help file
  std::int32_t Nologo = 0;
  std::string ProductWebSite;
  std::string SupportWebSite;
  std::string UpgradeWebSite;
  std::string OfficialWebsite;
  std::int32_t PASSWHQL = 0;
};

struct TOptionsFromConfigFile {
  std::string ProfileRegFolder;    // registry key path of the store, already prefixed
  std::string ProfileFolder;       // folder name below the Documents folder
  std::string ProfileNamePrefix;   // file name prefix of the five profiles
  std::string ProfileMacroFolder;  // folder of the macro database below the profile folder
};

}  // namespace quorv
