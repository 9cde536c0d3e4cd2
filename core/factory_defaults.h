#pragma once
// Factory contents of the stored records. Each builder writes into an existing block in
// place and leaves every byte it does not set as it was: on a new block those are zeros,
// on a reset they are the profile's previous content, so a reset keeps, among others,
// the profile's macro list. A block shorter than its record is first grown with zeros.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/ui_profile.h"

namespace quorv {

// What the setting-group builder needs of the store: the options of "config.ini" and the
// profile folder below the Documents folder (a native path ending in "/").
struct TSettingGroupDefaults {
  std::string ProfileNamePrefix;
  std::string ProfileRegFolder;
  std::string ProfileFolder;
};

// A profile file name is the prefix, one digit and ".pfd" in a 20-unit field.
inline constexpr std::size_t kMaxProfileNamePrefixLength = 15;

// The prefix as the profile file names can hold it: cut to 15 UTF-16 units (never inside
// a surrogate pair). Cutting the whole name instead would drop the profile number and
// make all five profiles share one file.
std::string FitProfileNamePrefix(std::string_view prefix);

// The factory profile of the five game profiles and the default profile.
void uiProfileGame1RestoreToDefault(TMemoryStream& AStream);

// The profile setting group: all five profiles in the registry, named prefix1.pfd ..
// prefix5.pfd, with their macro folders below the profile folder. Creates the profile
// folder and the five macro folders when missing (one level each); returns false when
// one of them could not be created, having written the whole record all the same.
bool uiProfileSettingGroupRestoreToDefault(TMemoryStream& AStream, const TSettingGroupDefaults& defaults);

// The all-settings record of a new store: nothing stored in files, the third profile current.
void uiProfileAllSettingInfoRestoreToDefault(TMemoryStream& AStream);

// The test profile (clears the whole record first); never sent to a mouse.
void uiProfileTestRestoreToDefault(TMemoryStream& AStream);

// Presets applied to a profile record directly.
void RestoreToDefaultCPISetting(TMouseProfileInfo& AProfile);
void RestoreToDefaultLightAndReportAdvancedSetting(TMouseProfileInfo& AProfile);

}  // namespace quorv
