// Small faults in what the programs read and write beside the records: help file keys,
// profile file names and folders, empty macro files and quoted ini values. One table,
// one row per fault, each row checking the sound behaviour end to end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/config_options.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// One named check, run against its own fresh TestHome; the name also becomes the test's name.
struct Fault {
  const char* name;
  std::function<void(test::TestHome&)> check;
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"RepeatedHelpFileKeyKeepsTheLastTextAndAnEmptyTextRemovesIt",
     [](test::TestHome& home) {
       const fs::path ini = home.Root() / "config.ini";
       // 0409 appears twice and keeps the last text while staying first in order; "0804=" removes
       // 0804, so only two pairs remain.
       test::WriteFileBytes(ini, "[HelpFiles]\n0409=first.chm\n0407=de.chm\n0409=last.chm\n0804=cn.chm\n0804=\n");
       TOtherConfig other;
       ReadOtherConfig(other, ini);
       EXPECT_EQ(other.HelpFile, (std::vector<std::pair<std::string, std::string>>{{"0409", "last.chm"}, {"0407", "de.chm"}}));
     }},
    {"ABareProfileFileNameStaysInTheProfilesFolder",
     [](test::TestHome& home) {
       TDM dm(home.Root() / "bin");
       const std::string before = dm.ProfileGroup(dm.ProfileIndex()).FilePath();
       ASSERT_FALSE(before.empty());
       // A bare file name changes only the file name, so the entry's folder and full path stay the
       // ones from before the call.
       ASSERT_TRUE(dm.ChangeCurrentProfileFileNameAndPath("Mine.pfd"));
       const TProfileSettingItem& entry = dm.FProfileSettingGroup.ProfileSettingList[dm.ProfileIndex()];
       EXPECT_EQ(ReadText(entry.ProfileFolder), before);
       EXPECT_EQ(ReadText(entry.ProfileFileName), "Mine.pfd");
       EXPECT_EQ(dm.ProfileGroup(dm.ProfileIndex()).FilePath(), before);
     }},
    {"AStoredProfileFileNameThatLeavesItsFolderIsRefused",
     [](test::TestHome& home) {
       {
         // The first TDM stores a name containing "../"; the second, loading it, must fall back to
         // Profile1.pfd in the Profile folder and report the stored text once.
         TDM dm(home.Root() / "bin");
         TProfileSettingItem& entry = dm.FProfileSettingGroup.ProfileSettingList[0];
         entry.StoreInFile = 1;
         WriteText(entry.ProfileFileName, "../escaped.pfd");
         ASSERT_TRUE(dm.SaveProfileGroupSettingInfoToRegistry());
       }
       TDM dm(home.Root() / "bin");
       const fs::path folder = home.Documents() / "Profile";
       EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.pfd"));
       EXPECT_EQ(dm.ProfileGroup(0).FileName(), "Profile1.pfd");
       EXPECT_TRUE(fs::exists(folder / "Profile1.pfd"));
       const auto notices = dm.TakeDamageNotices();
       ASSERT_EQ(notices.size(), 1u);
       EXPECT_NE(notices[0].find("../escaped.pfd"), std::string::npos) << notices[0];
       // Saving every profile to file afterwards still creates nothing outside the Profile folder.
       EXPECT_TRUE(dm.SaveBackAllProfileInfoToFile());
       EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.pfd"));
     }},
    {"AnEmptyMacroFileChangesNothing",
     [](test::TestHome& home) {
       const fs::path file = home.Root() / "empty.macro";
       test::WriteFileBytes(file, "");
       auto macro = std::make_unique<TMACROKEYINFO>();
       // The 0x3C fill makes any write visible: loading an empty file must leave every byte as it
       // was.
       std::memset(macro.get(), 0x3C, sizeof *macro);
       TuiMacroClass::LoadMacroFromFile(file.string(), *macro);  // UBSan: no copy from a null buffer
       auto expected = std::make_unique<TMACROKEYINFO>();
       std::memset(expected.get(), 0x3C, sizeof *expected);
       EXPECT_EQ(std::memcmp(macro.get(), expected.get(), sizeof *macro), 0);
     }},
    {"QuotedIniValuesWithSpacesSurviveSaveAndReload",
     [](test::TestHome& home) {
       const fs::path file = home.Root() / "round.ini";
       // Double quotes keep the spaces inside them, and single quotes can wrap double quotes; Save
       // then Load must give each value back.
       const auto ini = platform::IniFile::Parse("[Websites]\nA=\"  two  spaces  \"\nB='\"quoted\"'\nC=plain text\n");
       ASSERT_EQ(ini.ReadString("Websites", "A", ""), "  two  spaces  ");
       ASSERT_TRUE(ini.Save(file));
       const auto again = platform::IniFile::Load(file);
       // The two defaults differ, so a key missing from either file fails the comparison.
       for (const char* key : {"A", "B", "C"}) EXPECT_EQ(again.ReadString("Websites", key, "?"), ini.ReadString("Websites", key, "!")) << key;
     }},
};

class StoredNamesAndTexts : public ::testing::TestWithParam<Fault> {};

TEST_P(StoredNamesAndTexts, SoundBehaviour) {
  test::TestHome home;
  GetParam().check(home);
}

// Test names come from each row's name, which must therefore be a valid gtest name (letters,
// digits, underscores).
INSTANTIATE_TEST_SUITE_P(Faults, StoredNamesAndTexts, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorv
