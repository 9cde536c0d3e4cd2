/*
 * Tests the macro-set store against its fixed-size binary database: helpers write little-endian
 * values and UTF-16 names at computed offsets to build whole images. Each test then loads, edits,
 * saves and reopens a store to check what it keeps, refuses, clamps or sets aside. The fixture
 * gives every test its own home folder and database path, plus a start-up helper that loads, adds
 * the default set when it is missing, and switches to it. Tests that install a rename hook rely on
 * TearDown to remove it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/in_out_error.h"
#include "core/ui_macro_set_class.h"
#include "platform/atomic_file.h"
#include "tests/core/macro_test_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

// 4 header bytes plus 21 set slots: 4 + 21 * 27840 = 584644.
constexpr std::size_t kImageSize = 584644;
// Each slot is a 64-byte set header (name in the first 60 bytes, macro count at +60) followed by
// 31 macro records of 896 bytes: 64 + 31 * 896 = 27840.
constexpr std::size_t kSetSize = 27840;

// Slot 0 starts right after the 4-byte header; for example, set 2 starts at 4 + 2 * 27840 = 55684.
std::size_t SetOffset(int set) { return 4 + kSetSize * set; }
// For example, set 0, macro 1 starts at 4 + 64 + 896 = 964, so its name at +782 lands at 1746.
std::size_t MacroOffset(int set, int macro) { return SetOffset(set) + 64 + 896 * macro; }

// Stores the value low byte first: 0x0102 puts 0x02 at `at` and 0x01 at `at + 1`. operator[] does
// not check bounds, so the caller keeps both bytes inside the buffer.
void PutU16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
// Writes no terminator, so a name ends only where the zeros already in the buffer begin; a 30-unit
// name fills the whole 60-byte field.
void PutText(std::string& bytes, std::size_t at, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) PutU16(bytes, at + 2 * i, text[i]);
}

class TuiMacroSetClassTest : public ::testing::Test {
 protected:
  // Clears the hook even when a test fails between installing and clearing it, so later saves in
  // other tests are not aborted.
  void TearDown() override { platform::SetBeforeRenameHookForTesting(nullptr); }

  // The start-up sequence of the configuration window on a store without the default set.
  void CreateDefaultSet(TuiMacroSetClass& store) {
    // Creates the file when it is missing, as the first test checks.
    store.LoadMacrosetDB(dbFile);
    // A full set list has no room for it: then nothing is added or saved.
    if (!store.MacroSetExist("DefaultMacroSet") && store.CreateNewMacroSet("DefaultMacroSet")) {
      // Switches before adding macros, because CreateNewMacro works on the current set.
      store.SwitchToMacroSet("DefaultMacroSet");
      store.CreateNewMacro("Macro1");
      store.CreateNewMacro("Macro2");
      // Saves only when the default set was just added, so a start on an existing database writes
      // nothing.
      store.SaveMacroSetDB();
    }
    // Repeated so the default set becomes current even when it already existed.
    store.SwitchToMacroSet("DefaultMacroSet");
  }

  test::TestHome home;
  // Built from home, which is declared first and so is constructed first.
  std::filesystem::path dbFile = home.Root() / "MacroSet.MSDB";
};

TEST_F(TuiMacroSetClassTest, MissingFileIsCreatedAsZeros) {
  TuiMacroSetClass store;
  // Before any load, the index reads 0 rather than -1.
  EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
  store.LoadMacrosetDB(dbFile);
  // A missing file is written as a complete all-zero image.
  EXPECT_EQ(test::ReadFileBytes(dbFile), std::string(kImageSize, '\0'));
  EXPECT_EQ(store.MacroSetCount(), 0);
  EXPECT_FALSE(store.MacroSetExist("DefaultMacroSet"));

  TuiMacroSetClass noFolder;
  // A missing parent folder is not created; the load throws instead.
  EXPECT_THROW(noFolder.LoadMacrosetDB(home.Root() / "absent" / "MacroSet.MSDB"), EInOutError);
}

TEST_F(TuiMacroSetClassTest, ExactBytesOfANewDefaultMacroSet) {
  TuiMacroSetClass store;
  CreateDefaultSet(store);

  std::string expected(kImageSize, '\0');
  PutU16(expected, 0, 1);
  PutText(expected, SetOffset(0), u"DefaultMacroSet");
  PutU16(expected, SetOffset(0) + 60, 2);
  PutU16(expected, MacroOffset(0, 1) + 778, 1);  // nMacroIndex of the second macro
  // Everything not written here stays zero, including the first macro's index 0.
  PutText(expected, MacroOffset(0, 0) + 782, u"Macro1");
  PutText(expected, MacroOffset(0, 1) + 782, u"Macro2");
  // Compared with == rather than EXPECT_EQ, so a mismatch does not print two 584644-byte strings.
  EXPECT_TRUE(test::ReadFileBytes(dbFile) == expected);

  TuiMacroSetClass reopened;
  CreateDefaultSet(reopened);
  EXPECT_EQ(reopened.MacroSetCount(), 1);
  EXPECT_EQ(reopened.CurrentMacroSetName(), "DefaultMacroSet");
  // A lowercase lookup still finds the set, because set names fold A to Z.
  EXPECT_EQ(reopened.GetMacroListNamesByMacroSetName("defaultmacroset"), (std::vector<std::string>{"Macro1", "Macro2"}));
  EXPECT_EQ(reopened.CurrentMacroClass().MacroListIndex(), 0);
  EXPECT_EQ(test::ReadFileBytes(dbFile), expected);  // nothing written by a plain start
}

// delta is added to kImageSize; an expectedSets of 0 marks the file as damaged.
struct SizeCase {
  long delta;
  int expectedSets;
};

// Gives each case a readable label, such as "image size -1" or "image size +0".
void PrintTo(const SizeCase& c, std::ostream* os) { *os << "image size " << (c.delta < 0 ? "" : "+") << c.delta; }

class DatabaseFileSize : public TuiMacroSetClassTest, public ::testing::WithParamInterface<SizeCase> {};

// A file one byte short (a torn write) is damaged: it is not taken, and before the next
// save writes a complete file over it its bytes are kept beside it, byte for byte, and a
// notice says so. A longer file, however long, is taken and cut, and what lies beyond
// the image is never read.
TEST_P(DatabaseFileSize, DamagedFilesAreKeptAsideBeforeTheSaveAndLongOnesCut) {
  std::string image(kImageSize, '\0');
  PutU16(image, 0, 3);
  for (int set = 0; set < 3; ++set) {
    // Names the sets Loaded1, Loaded2 and Loaded3, each with a count of 3 and no macro names.
    PutText(image, SetOffset(set), u"Loaded" + std::u16string(1, static_cast<char16_t>(u'1' + set)));
    PutU16(image, SetOffset(set) + 60, 3);
  }
  // A negative delta cuts the image; a positive one pads it with 0x7F bytes that must never be
  // read.
  image.resize(kImageSize + GetParam().delta, '\x7F');
  test::WriteFileBytes(dbFile, image);
  // Only the one-byte-short case is damaged.
  const bool damaged = GetParam().expectedSets == 0;

  TuiMacroSetClass store;
  // Counts only the bytes read by the load; the 4096 margin allows small overhead but fails when
  // the 700000 extra bytes are read.
  const std::uint64_t before = test::BytesReadByThisProcess();
  store.LoadMacrosetDB(dbFile);
  EXPECT_LT(test::BytesReadByThisProcess() - before, kImageSize + 4096) << "nothing beyond the image is read";
  EXPECT_EQ(store.MacroSetCount(), GetParam().expectedSets);
  // Guarded so that a wrong count does not index past the end of the list.
  if (!damaged && store.MacroSetCount() == 3) EXPECT_EQ(store.GetMacroSetListNames()[2], "Loaded3");
  EXPECT_EQ(test::ReadFileBytes(dbFile), image);  // loading never rewrites an existing file
  const auto notices = store.TakeDamageNotices();
  EXPECT_EQ(notices.size(), damaged ? 1u : 0u);

  store.SaveMacroSetDB();
  // A save always writes exactly the image size, which cuts long files and replaces short ones.
  EXPECT_EQ(std::filesystem::file_size(dbFile), kImageSize);
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dbFile.parent_path())) {
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix.
    if (entry.path().filename().string().rfind("MacroSet.MSDB.damaged-", 0) == 0) aside.push_back(entry.path());
  }
  // ASSERT stops the test before aside[0] is read when no file was kept.
  ASSERT_EQ(aside.size(), damaged ? 1u : 0u);
  if (damaged) {
    EXPECT_TRUE(test::ReadFileBytes(aside[0]) == image) << "the damaged bytes are kept byte for byte";
    // The notice names the kept file.
    EXPECT_NE(notices[0].find(aside[0].filename().string()), std::string::npos) << notices[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DatabaseFileSize,
                         ::testing::Values(SizeCase{-1, 0}, SizeCase{0, 3}, SizeCase{1, 3}, SizeCase{700000, 3},
                                           SizeCase{static_cast<long>(kImageSize) + 1, 3}));

// A set count of 0 while sets are stored is damaged like a torn file: nothing of it is
// taken, its bytes are kept aside before the save that writes the default set, and a
// notice names the count. A count of 0 over empty slots (a new file), sets kept after a
// smaller count (older data) and a count above the 21 slots (all 21 slots in use, no room
// left for the default set) are sound.
struct HeaderCase {
  // Also serves as the test name after spaces are replaced.
  const char* name;
  // Written into the 16-bit header.
  std::uint16_t count;
  int storedSets;  // slots 0.. that hold a named set with macros
  // When true, the test expects exactly one notice and one kept-aside file.
  bool damaged;
  // Set count after reopening the saved file.
  int expectedSets;
  bool defaultSetAdded;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class DatabaseHeader : public TuiMacroSetClassTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(DatabaseHeader, OnlyACountOfNoSetsOverStoredSetsIsDamage) {
  // Gives StoredA, StoredB and so on.
  const auto storedName = [](int set) { return "Stored" + std::string(1, static_cast<char>('A' + set)); };
  std::string image(kImageSize, '\0');
  PutU16(image, 0, GetParam().count);
  for (int set = 0; set < GetParam().storedSets; ++set) {
    const std::string name = storedName(set);
    PutText(image, SetOffset(set), std::u16string(name.begin(), name.end()));
    PutU16(image, SetOffset(set) + 60, 2);
    PutText(image, MacroOffset(set, 0) + 782, u"First");
    PutText(image, MacroOffset(set, 1) + 782, u"Second");
  }
  test::WriteFileBytes(dbFile, image);

  TuiMacroSetClass store;
  // Runs load, default-set addition and save, so any damaged file must be set aside before that
  // save.
  CreateDefaultSet(store);
  const auto notices = store.TakeDamageNotices();
  ASSERT_EQ(notices.size(), GetParam().damaged ? 1u : 0u);
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dbFile.parent_path())) {
    if (entry.path().filename().string().rfind("MacroSet.MSDB.damaged-", 0) == 0) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), GetParam().damaged ? 1u : 0u);
  if (GetParam().damaged) {
    // For example, "set count reads 0".
    EXPECT_NE(notices[0].find("set count reads " + std::to_string(GetParam().count)), std::string::npos) << notices[0];
    EXPECT_TRUE(test::ReadFileBytes(aside[0]) == image) << "kept byte for byte before the default set was saved";
  }
  TuiMacroSetClass reopened;
  reopened.LoadMacrosetDB(dbFile);
  EXPECT_EQ(reopened.MacroSetCount(), GetParam().expectedSets);
  EXPECT_EQ(reopened.MacroSetExist("DefaultMacroSet"), GetParam().defaultSetAdded);
  // The reopened file raises no notice, because the save replaced the damaged image.
  EXPECT_TRUE(reopened.TakeDamageNotices().empty());
  if (!GetParam().damaged) {  // the sets in use keep their macros
    // Only sets within the header count are checked: with a count of 2 over three stored sets, the
    // default set is added as the third, raising the count to 3.
    for (int set = 0; set < std::min<int>(GetParam().storedSets, GetParam().count); ++set) {
      EXPECT_EQ(reopened.GetMacroListNamesByMacroSetName(storedName(set)), (std::vector<std::string>{"First", "Second"}))
          << storedName(set);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, DatabaseHeader,
                         ::testing::Values(HeaderCase{"count 0 over three sets", 0, 3, true, 1, true},
                                           HeaderCase{"count 22 over 21 sets", 22, 21, false, 21, false},
                                           HeaderCase{"count 22 over three sets", 22, 3, false, 21, false},
                                           HeaderCase{"count 65535 over no set", 0xFFFF, 0, false, 21, false},
                                           HeaderCase{"count 0 over empty slots", 0, 0, false, 1, true},
                                           HeaderCase{"count 2 over three sets", 2, 3, false, 3, true}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // Test names from gtest parameters may hold only letters, digits and
                           // underscores.
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A database that cannot be read at all (a folder in its place) leaves the program usable
// and is never written over.
TEST_F(TuiMacroSetClassTest, AnUnreadableDatabaseIsToldAndNeverWrittenOver) {
  // The nested folder makes the directory non-empty; the last check confirms it survives the
  // failed save.
  std::filesystem::create_directories(dbFile / "inside");
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);  // no throw: the program goes on with an empty database
  // Sets can still be created in memory after the failed load.
  EXPECT_TRUE(store.CreateNewMacroSet("DefaultMacroSet"));
  const auto notices = store.TakeDamageNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("not written over"), std::string::npos) << notices[0];
  // The save throws rather than replacing the folder.
  EXPECT_THROW(store.SaveMacroSetDB(), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(dbFile / "inside"));
}

TEST_F(TuiMacroSetClassTest, SetNamesFoldOnlyAToZ) {
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  ASSERT_TRUE(store.CreateNewMacroSet("défaut"));
  EXPECT_TRUE(store.CreateNewMacroSet("DÉFAUT"));  // É is not folded
  EXPECT_TRUE(store.CreateNewMacroSet("Other"));
  // Each newly created set becomes current, so three creations leave index 2.
  EXPECT_EQ(store.CurrentMacroSetIndex(), 2);
  EXPECT_FALSE(store.CreateNewMacroSet("DéFAUT"));  // only A to Z differ: switches to it
  EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
  EXPECT_EQ(store.CurrentMacroSetName(), "défaut");
  EXPECT_EQ(store.GetMacroSetListNames(), (std::vector<std::string>{"défaut", "DÉFAUT", "Other"}));
  EXPECT_EQ(store.IndexOfMacroSet("OTHER"), 2);

  // "Défaut" folds to the existing "défaut", because only D differs and é is not folded, so the
  // rename is refused.
  EXPECT_FALSE(store.ReNameMacroSet("other", "Défaut"));
  EXPECT_TRUE(store.ReNameMacroSet("défaut", "Renamed"));
  EXPECT_EQ(store.CurrentMacroSetName(), "défaut");  // the remembered name stays
  EXPECT_EQ(store.GetMacroSetListNames()[0], "Renamed");
}

TEST_F(TuiMacroSetClassTest, ThirtyUnitNamesFillTheFieldAndLongerOnesAreCut) {
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  // Thirty UTF-16 units is the capacity of the 60-byte name field.
  const std::string thirty(30, 'n');
  ASSERT_TRUE(store.CreateNewMacroSet(thirty + "-one"));
  // Cut to the same 30 units as the first name, this is a duplicate: creation is refused and the
  // store switches to that set.
  EXPECT_FALSE(store.CreateNewMacroSet(thirty + "-two"));
  EXPECT_EQ(store.GetMacroSetListNames(), (std::vector<std::string>{thirty}));
  EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
  store.SaveMacroSetDB();
  const std::string bytes = test::ReadFileBytes(dbFile);
  // Unit 29, the last of the name, sits at +58.
  EXPECT_EQ(bytes[SetOffset(0) + 58], 'n');
  EXPECT_EQ(bytes[SetOffset(0) + 60], 0);  // the count follows the full name directly
}

TEST_F(TuiMacroSetClassTest, ATwentySecondSetIsRefused) {
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  // Fills all 21 slots.
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(store.CreateNewMacroSet("Set" + std::to_string(i)));
  EXPECT_FALSE(store.CreateNewMacroSet("Set21"));
  EXPECT_EQ(store.MacroSetCount(), 21);
  // The refused 22nd set leaves the last created set current.
  EXPECT_EQ(store.CurrentMacroSetIndex(), 20);
  store.SaveMacroSetDB();

  TuiMacroSetClass reopened;
  reopened.LoadMacrosetDB(dbFile);
  EXPECT_EQ(reopened.MacroSetCount(), 21);
  EXPECT_EQ(reopened.GetMacroSetListNames().back(), "Set20");
}

TEST_F(TuiMacroSetClassTest, DeletedMacroSlotKeepsItsBytesAndIsIgnored) {
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  store.CreateNewMacroSet("S");
  for (const char* name : {"A", "B", "C"}) store.CreateNewMacro(name);
  store.SaveMacroSetDB();
  // Deleted after a save, so the file still holds the old third record.
  store.DeleteMacro("B");
  EXPECT_EQ(store.CurrentMacroKeyInfoList().size(), 2u);
  store.SaveMacroSetDB();

  const std::string bytes = test::ReadFileBytes(dbFile);
  EXPECT_EQ(bytes[SetOffset(0) + 60], 2);
  // C moves down into record 1 and is renumbered to index 1.
  EXPECT_EQ(bytes[MacroOffset(0, 1) + 782], 'C');
  EXPECT_EQ(bytes[MacroOffset(0, 1) + 778], 1);
  EXPECT_EQ(bytes[MacroOffset(0, 2) + 782], 'C');  // the old third macro, out of use

  TuiMacroSetClass reopened;
  reopened.LoadMacrosetDB(dbFile);
  reopened.SwitchToMacroSet("S");
  EXPECT_EQ(reopened.CurrentMacroClass().MacroListCount(), 2);
  EXPECT_EQ(reopened.GetMacroListNamesByMacroSetIndex(0), (std::vector<std::string>{"A", "C"}));
  // An index past the set count yields an empty optional.
  EXPECT_FALSE(reopened.GetMacroListNamesByMacroSetIndex(1).has_value());
}

TEST_F(TuiMacroSetClassTest, CountsInTheFileAreClamped) {
  std::string image(kImageSize, '\0');
  // 21 is the slot limit. Set 0 claims 65535 macros, and each of its 31 records claims 65535
  // actions.
  PutU16(image, 0, 21);
  PutText(image, SetOffset(0), u"Full");
  PutU16(image, SetOffset(0) + 60, 0xFFFF);
  for (int m = 0; m < 31; ++m) {
    PutText(image, MacroOffset(0, m) + 782, u"M" + std::u16string(1, char16_t(u'A' + m)));
    PutU16(image, MacroOffset(0, m) + 768, 0xFFFF);  // MacroListCount 65535
  }
  test::WriteFileBytes(dbFile, image);

  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  EXPECT_EQ(store.MacroSetCount(), 21);
  // The 65535 macros are clamped to the 31 records.
  EXPECT_EQ(store.GetMacroListNamesByMacroSetIndex(0)->size(), 31u);
  store.SwitchToMacroSet(0);
  EXPECT_EQ(store.CurrentMacroKeyInfoList().size(), 31u);
  EXPECT_EQ(store.CurrentMacroClass().MacroListCount(), 30);
  // The action count 65535 is clamped to 128.
  EXPECT_EQ(store.CurrentMacroClass().CurrentMacroAction()->MacroListCount(), 128);
}

TEST_F(TuiMacroSetClassTest, SwitchingAndDeletingSets) {
  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  store.CreateNewMacroSet("One");
  store.CreateNewMacro("in one");
  store.CreateNewMacroSet("Two");
  store.CreateNewMacro("in two");
  // The current macro class now holds set Two and its one macro.
  EXPECT_EQ(store.CurrentMacroClass().MacroListCount(), 1);

  store.SwitchToMacroSet(5);  // out of range: nothing
  EXPECT_EQ(store.CurrentMacroSetName(), "Two");
  store.SwitchToMacroSet("ONE");
  EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
  EXPECT_EQ(store.GetMacroListNamesByMacroSetIndex(0), (std::vector<std::string>{"in one"}));

  // Deleting a set that is not current, found by its folded name, leaves the current index at 0.
  store.DeleteMacroSet("two");
  EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
  store.DeleteMacroSet(0);
  EXPECT_EQ(store.MacroSetCount(), 0);
  // With no sets left, the index is -1 and the name is empty.
  EXPECT_EQ(store.CurrentMacroSetIndex(), -1);
  EXPECT_EQ(store.CurrentMacroSetName(), "");
  EXPECT_TRUE(store.CurrentMacroKeyInfoList().empty());
  // No set is current: macro edits stay in the class and touch no set.
  EXPECT_TRUE(store.CreateNewMacro("orphan"));
  EXPECT_EQ(store.MacroSetCount(), 0);
  store.SaveMacroSetDB();
  // The header count stays 0; the orphan macro is not saved into any set.
  EXPECT_EQ(test::ReadFileBytes(dbFile).substr(0, 2), std::string(2, '\0'));
}

TEST_F(TuiMacroSetClassTest, SetsOfTheSameNameKeepTheirOwnMacros) {
  std::string image(kImageSize, '\0');
  PutU16(image, 0, 2);
  for (int s = 0; s < 2; ++s) {
    PutText(image, SetOffset(s), u"Twin");
    PutU16(image, SetOffset(s) + 60, 1);
    PutText(image, MacroOffset(s, 0) + 782, s == 0 ? u"first" : u"second");
  }
  test::WriteFileBytes(dbFile, image);

  TuiMacroSetClass store;
  store.LoadMacrosetDB(dbFile);
  // Switched by index, because both sets share one name.
  store.SwitchToMacroSet(1);
  EXPECT_EQ(ReadText(store.CurrentMacroClass().GetMacroKeyItem(0).szMacroName), "second");
  store.CreateNewMacro("added");
  store.SaveMacroSetDB();
  TuiMacroSetClass reopened;
  reopened.LoadMacrosetDB(dbFile);
  EXPECT_EQ(reopened.GetMacroListNamesByMacroSetIndex(0), (std::vector<std::string>{"first"}));
  // The added macro lands only in the second set.
  EXPECT_EQ(reopened.GetMacroListNamesByMacroSetIndex(1), (std::vector<std::string>{"second", "added"}));
}

TEST_F(TuiMacroSetClassTest, AnInterruptedSaveLeavesThePreviousFile) {
  TuiMacroSetClass store;
  CreateDefaultSet(store);
  const std::string before = test::ReadFileBytes(dbFile);
  store.CreateNewMacro("Macro3");
  // A hook that returns false aborts the save before the rename.
  platform::SetBeforeRenameHookForTesting([] { return false; });
  EXPECT_THROW(store.SaveMacroSetDB(), EInOutError);
  platform::SetBeforeRenameHookForTesting(nullptr);
  // The previous file is left byte for byte.
  EXPECT_EQ(test::ReadFileBytes(dbFile), before);

  TuiMacroSetClass reopened;
  CreateDefaultSet(reopened);
  // Macro3 never reached the file.
  EXPECT_EQ(reopened.CurrentMacroClass().MacroListCount(), 2);
}

TEST_F(TuiMacroSetClassTest, MacroOperationsReachTheSetList) {
  TuiMacroSetClass store;
  CreateDefaultSet(store);
  // A duplicate macro name is refused.
  EXPECT_FALSE(store.CreateNewMacro("Macro1"));
  EXPECT_TRUE(store.ReNameMacro("Macro2", "Second"));
  // Renaming onto a name already in use is refused.
  EXPECT_FALSE(store.ReNameMacro("Macro1", "Second"));
  // Deletes by index, removing Macro1.
  store.DeleteMacro(0);
  EXPECT_EQ(store.GetMacroListNamesByMacroSetIndex(0), (std::vector<std::string>{"Second"}));
  // The remaining macro is renumbered to index 0 in the set list.
  EXPECT_EQ(store.MacroSetList()[0].MacroArrays[0].nMacroIndex, 0);
  // An unknown set name yields an empty list.
  EXPECT_TRUE(store.GetMacroListNamesByMacroSetName("nothing").empty());

  // Action edits reach the set list through the explicit save-back.
  TuiActionsClass* editor = store.CurrentMacroClass().CurrentMacroAction();
  ASSERT_NE(editor, nullptr);
  editor->InsertActionAfter(test::Key('A', true), 0);
  store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  // The set list shows the new action count only after the save-back.
  EXPECT_EQ(store.MacroSetList()[0].MacroArrays[0].MacroListCount, 1);
}

}  // namespace
}  // namespace quorv
