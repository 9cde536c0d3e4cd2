/*
 * Tests reading config.ini into the option structures. A missing file leaves the defaults, section
 * and key names match ignoring case, empty help entries are dropped, and the calls without a path
 * read config.ini in the program folder, which the test redirects to a temporary folder.
 */
#include <gtest/gtest.h>

#include "core/config_options.h"
#include "platform/folders.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

TEST(ConfigOptions, MissingFileGivesTheDefaults) {
  test::TestHome home;
  TOptionsFromConfigFile options;
  TOtherConfig other;
  // Preset to a nonzero value to show that a missing file still resets it to 0.
  other.Nologo = 5;
  ReadOptionsFromConfigFile(options, home.Root() / "config.ini");
  ReadOtherConfig(other, home.Root() / "config.ini");
  // The read folder value is placed after "software\\", as the Vendor\\Mouse case below shows.
  EXPECT_EQ(options.ProfileRegFolder, "software\\software\\QUORV");
  EXPECT_EQ(options.ProfileFolder, "Profile");
  EXPECT_EQ(options.ProfileNamePrefix, "Profile");
  EXPECT_EQ(options.ProfileMacroFolder, "MacroDB");
  EXPECT_EQ(other.Nologo, 0);
  EXPECT_EQ(other.PASSWHQL, 0);
  EXPECT_TRUE(other.HelpFile.empty());
  EXPECT_EQ(other.ProductWebSite, "");
  EXPECT_EQ(other.OfficialWebsite, "http://");
}

TEST(ConfigOptions, ValuesAreReadIgnoringCaseFromTheProgramFolder) {
  test::TestHome home;
  // Keys and sections come in mixed case; WHQL in the DEVICE section fills PASSWHQL, and
  // profilePrefix fills ProfileNamePrefix.
  test::WriteFileBytes(home.Root() / "bin" / "config.ini",
                       "[OPTIONS]\nprofileregfolder=Vendor\\Mouse\nPROFILEFOLDER=Mine\nprofilePrefix=Game\n"
                       "profileMacroFolder=Macros\n"
                       "[otherconfig]\nNoLogo=1\nOfficialWebsite=https://example.invalid\n"
                       "[HelpFiles]\n0409=help\\en.chm\n0407=\n0804=help\\cn.chm\n"
                       "[DEVICE]\nWHQL=1\n[Websites]\nSupportWebSite=https://support.invalid\n");
  // Lets the path-less overloads find the file; it is reset to empty afterwards so later tests
  // read the real program folder.
  platform::SetProgramFolderForTesting(home.Root() / "bin");
  TOptionsFromConfigFile options;
  TOtherConfig other;
  ReadOptionsFromConfigFile(options);
  ReadOtherConfig(other);
  platform::SetProgramFolderForTesting({});
  EXPECT_EQ(options.ProfileRegFolder, "software\\Vendor\\Mouse");
  EXPECT_EQ(options.ProfileFolder, "Mine");
  EXPECT_EQ(options.ProfileNamePrefix, "Game");
  EXPECT_EQ(options.ProfileMacroFolder, "Macros");
  EXPECT_EQ(other.Nologo, 1);
  EXPECT_EQ(other.PASSWHQL, 1);
  EXPECT_EQ(other.OfficialWebsite, "https://example.invalid");
  EXPECT_EQ(other.SupportWebSite, "https://support.invalid");
  // An empty help file text is not kept.
  using Entry = std::pair<std::string, std::string>;
  // Entries keep the file's order.
  EXPECT_EQ(other.HelpFile, (std::vector<Entry>{{"0409", "help\\en.chm"}, {"0804", "help\\cn.chm"}}));
}

TEST(ConfigOptions, TheShippedFileGivesTheDefaultStore) {
  TOptionsFromConfigFile options;
  // Reads the config.ini kept in the source tree's resources.
  ReadOptionsFromConfigFile(options, std::filesystem::path(QUORV_SOURCE_DIR) / "resources/files/config.ini");
  EXPECT_EQ(options.ProfileRegFolder, "software\\software\\QUORV");
  EXPECT_EQ(options.ProfileNamePrefix, "Profile");
}

}  // namespace
}  // namespace quorv
