/*
 * Finds "config.ini" in the program folder and copies its options and other settings into the
 * option records. Each value falls back to its default when the file or the key is missing. The
 * one-argument readers only pass ConfigFilePath to the path overloads, which accept any file.
 */
#include "core/config_options.h"

#include <algorithm>

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace quorv {

std::filesystem::path ConfigFilePath() { return platform::ProgramFolder() / kConfigFileName; }

void ReadOptionsFromConfigFile(TOptionsFromConfigFile& AOptions) { ReadOptionsFromConfigFile(AOptions, ConfigFilePath()); }

void ReadOptionsFromConfigFile(TOptionsFromConfigFile& AOptions, const std::filesystem::path& configFile,
                               std::string* refused) {
  const auto ini = platform::IniFile::Load(configFile, refused);
  // Only the store key gets the "software\" prefix, added in front of whatever the file holds: a
  // value X becomes "software\X".
  AOptions.ProfileRegFolder = "software\\" + ini.ReadString("options", "ProfileRegFolder", kDefaultProfileRegFolder);
  AOptions.ProfileFolder = ini.ReadString("options", "profileFolder", kDefaultProfileFolder);
  AOptions.ProfileNamePrefix = ini.ReadString("options", "profilePrefix", kDefaultProfileNamePrefix);
  AOptions.ProfileMacroFolder = ini.ReadString("options", "profileMacroFolder", kDefaultProfileMacroFolder);
}

void ReadOtherConfig(TOtherConfig& AOtherConfig) { ReadOtherConfig(AOtherConfig, ConfigFilePath()); }

void ReadOtherConfig(TOtherConfig& AOtherConfig, const std::filesystem::path& configFile) {
  const auto ini = platform::IniFile::Load(configFile);
  // The record is reset first, so a reused record keeps no help files from an earlier read and
  // every field not read here holds its default.
  AOtherConfig = TOtherConfig{};
  AOtherConfig.Nologo = ini.ReadInteger("OtherConfig", "NoLogo", 0);
  // Each line in file order sets its language's help file, so a repeated key keeps its
  // last text; an empty text removes the language (the help button then falls back to the
  // "0409" entry instead of opening nothing).
  auto& help = AOtherConfig.HelpFile;
  for (const auto& line : ini.ReadSectionLines("HelpFiles")) {
    const std::string& language = line.first;
    const std::string& file = line.second;
    const auto same = [&language](const auto& entry) { return platform::SameNameIgnoringCase(entry.first, language); };
    const auto found = std::find_if(help.begin(), help.end(), same);
    // Languages match ignoring case. With "0409=a.chm", then "0409=b.chm", then "0409=", the
    // language first gets a.chm, then b.chm, and is finally removed.
    if (file.empty()) {
      if (found != help.end()) help.erase(found);
    } else if (found != help.end()) {
      found->second = file;
    } else {
      help.emplace_back(language, file);
    }
  }
  AOtherConfig.PASSWHQL = ini.ReadInteger("DEVICE", "WHQL", 0);
  AOtherConfig.ProductWebSite = ini.ReadString("Websites", "ProductWebSite", "");
  AOtherConfig.SupportWebSite = ini.ReadString("Websites", "SupportWebSite", "");
  AOtherConfig.UpgradeWebSite = ini.ReadString("Websites", "UpgradeWebSite", "");
  AOtherConfig.OfficialWebsite = ini.ReadString("OtherConfig", "OfficialWebsite", kDefaultOfficialWebsite);
}

}  // namespace quorv
