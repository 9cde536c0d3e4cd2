/*
 * Tests TuiProfile, a byte block that can be saved to and loaded from a registry key and from a
 * file. The fixture points every profile at HKEY_CURRENT_USER, a fixed key path and the file name
 * Profile1.pfd inside a TestHome. Tests first shape the in-memory block with Write, Read and
 * SetSize, then run the Save/Load pairs. They check that the before-events can cancel an
 * operation, that failed saves leave the stored bytes unchanged, and that a load replaces the
 * stream.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ui_profile.h"
#include "platform/atomic_file.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using platform::HKEY_CURRENT_USER;

class TuiProfileTest : public ::testing::Test {
 protected:
  // Every test starts from this registry location, so a second TuiProfile that copies KeyPath and
  // FileName reads the same stored value.
  void SetUp() override {
    profile.SetRootKey(HKEY_CURRENT_USER);
    profile.SetKeyPath("software\\software\\QUORV");
    profile.SetFileName("Profile1.pfd");
  }
  // TearDown runs even when an assertion ends a test early, so a rename hook installed by one test
  // never reaches the next.
  void TearDown() override { platform::SetBeforeRenameHookForTesting(nullptr); }

  // home is declared before profile, so it is built first and destroyed last, outliving any file
  // the profile touches.
  test::TestHome home;
  TuiProfile profile;
};

// A root key of 0 makes both registry directions return false.
TEST_F(TuiProfileTest, RootKeyZeroRefusesBothRegistryOperations) {
  profile.SetRootKey(0);
  EXPECT_FALSE(profile.SaveStreamToRegistry());
  EXPECT_FALSE(profile.LoadStreamFromRegistry());
}

// A load replaces the stream with the stored bytes, so 100 stored bytes leave Stream() at 100 even
// after 92440 were written. Size() still reports 92440, so the two are tracked apart.
TEST_F(TuiProfileTest, ShortStoredValueLoadsShortAndLeavesSize) {
  TuiProfile writer;
  writer.SetRootKey(HKEY_CURRENT_USER);
  writer.SetKeyPath(profile.KeyPath());
  writer.SetFileName(profile.FileName());
  std::vector<std::uint8_t> hundred(100, 0xAB);
  writer.Write(hundred.data(), 100);
  ASSERT_TRUE(writer.SaveStreamToRegistry());

  std::vector<std::uint8_t> zeros(92440, 0);
  profile.Write(zeros.data(), 92440);
  ASSERT_TRUE(profile.LoadStreamFromRegistry());
  EXPECT_EQ(profile.Stream().size(), 100u);
  EXPECT_EQ(profile.Size(), 92440);
}

// Writing 896 bytes over a 92440-byte block overwrites only indices 0..895 and keeps the length,
// so index 895 is 0x22 and index 896 still 0x11. Read copies at most the stream length: asking 20
// from a 10-byte stream returns 10 and leaves out[10..19] at 0x99.
TEST_F(TuiProfileTest, WriteKeepsTheBlockTailAndReadLeavesTheRestOfTheBuffer) {
  std::vector<std::uint8_t> big(92440, 0x11), small(896, 0x22);
  profile.Write(big.data(), 92440);
  profile.Write(small.data(), 896);
  EXPECT_EQ(profile.Stream().size(), 92440u);
  EXPECT_EQ(profile.Stream()[895], 0x22);
  EXPECT_EQ(profile.Stream()[896], 0x11);

  TuiProfile shortOne;
  shortOne.Write(small.data(), 10);
  std::vector<std::uint8_t> out(20, 0x99);
  EXPECT_EQ(shortOne.Read(out.data(), 20), 10);
  EXPECT_EQ(out[9], 0x22);
  EXPECT_EQ(out[10], 0x99);
}

// Each before-event gets a bool that cancels the operation when set to false. The vetoed load
// keeps the in-memory 6s and the vetoed save returns false. Clearing only the load handler lets
// the next load bring back the stored 5s.
TEST_F(TuiProfileTest, VetoTouchesNeitherStoreNorBlock) {
  std::vector<std::uint8_t> data(16, 5);
  profile.Write(data.data(), 16);
  ASSERT_TRUE(profile.SaveStreamToRegistry());
  std::vector<std::uint8_t> other(16, 6);
  profile.Write(other.data(), 16);
  profile.OnBeforeLoadFromRegistry = [](TMemoryStream&, bool& go) { go = false; };
  profile.OnBeforeSaveToRegistry = [](TMemoryStream&, bool& go) { go = false; };
  EXPECT_FALSE(profile.LoadStreamFromRegistry());
  EXPECT_EQ(profile.Stream()[0], 6);
  EXPECT_FALSE(profile.SaveStreamToRegistry());
  profile.OnBeforeLoadFromRegistry = nullptr;
  ASSERT_TRUE(profile.LoadStreamFromRegistry());
  EXPECT_EQ(profile.Stream()[0], 5);
}

// SetFilePath keeps its previous value when the folder does not exist, and stores an existing
// folder with a trailing slash. SaveStreamToFile creates one missing folder level. At this point
// both a and b are missing, so a/b/x.pfd fails while a/x.pfd succeeds.
TEST_F(TuiProfileTest, FilePathSetterAndFolderCreationRules) {
  profile.SetFilePath((home.Root() / "missing").string());
  EXPECT_EQ(profile.FilePath(), "");
  profile.SetFilePath(home.Root().string());
  EXPECT_EQ(profile.FilePath(), home.Root().string() + "/");
  profile.SetFilePath((home.Root() / "missing").string());
  EXPECT_EQ(profile.FilePath(), home.Root().string() + "/");

  std::vector<std::uint8_t> data(8, 1);
  profile.Write(data.data(), 8);
  EXPECT_FALSE(profile.SaveStreamToFile((home.Root() / "a" / "b" / "x.pfd").string()));  // two levels
  EXPECT_TRUE(profile.SaveStreamToFile((home.Root() / "a" / "x.pfd").string()));          // one level
  // Windows separators in a stored path are understood.
  EXPECT_TRUE(profile.LoadStreamFromFile(home.Root().string() + "\\a\\x.pfd"));
}

// A missing file fails before OnBeforeLoadFromFile is raised, so the counter stays 0.
TEST_F(TuiProfileTest, MissingFileByPathRaisesNoEvent) {
  int before = 0;
  profile.OnBeforeLoadFromFile = [&](TMemoryStream&, bool&) { ++before; };
  EXPECT_FALSE(profile.LoadStreamFromFile((home.Root() / "nothing.pfd").string()));
  EXPECT_EQ(before, 0);
}

// With a file path set, the argument-free Save/Load use FilePath plus FileName, giving
// Profile1.pfd under the home root. PreSaveStreamToFile binds reader to that full path for its
// argument-free load. Each after-event fires once, so after ends at 2.
TEST_F(TuiProfileTest, BoundFileRoundTripWithEvents) {
  profile.SetFilePath(home.Root().string());
  std::vector<std::uint8_t> data = {1, 2, 3};
  profile.Write(data.data(), 3);
  int after = 0;
  profile.OnAfterSaveToFile = [&](const TMemoryStream&) { ++after; };
  profile.OnAfterLoadFromFile = [&](const TMemoryStream&) { ++after; };
  ASSERT_TRUE(profile.SaveStreamToFile());
  TuiProfile reader;
  ASSERT_TRUE(reader.PreSaveStreamToFile((home.Root() / "Profile1.pfd").string()));
  ASSERT_TRUE(reader.LoadStreamFromFile());
  EXPECT_EQ(reader.Stream(), data);
  ASSERT_TRUE(profile.LoadStreamFromFile());
  EXPECT_EQ(after, 2);
}

// A rename hook returning false makes both the registry save and the file save fail and fills
// LastError. A fresh reader then finds the 32 old bytes in each store, not the 64 new ones.
TEST_F(TuiProfileTest, FailedWritesKeepTheOldValue) {
  std::vector<std::uint8_t> oldBytes(32, 1), newBytes(64, 2);
  profile.SetFilePath(home.Root().string());
  profile.Write(oldBytes.data(), 32);
  ASSERT_TRUE(profile.SaveStreamToRegistry());
  ASSERT_TRUE(profile.SaveStreamToFile());

  profile.Write(newBytes.data(), 64);
  platform::SetBeforeRenameHookForTesting([] { return false; });  // "crash" before the rename
  EXPECT_FALSE(profile.SaveStreamToRegistry());
  EXPECT_FALSE(profile.SaveStreamToFile());
  EXPECT_FALSE(profile.LastError().empty());
  platform::SetBeforeRenameHookForTesting(nullptr);

  TuiProfile reader;
  reader.SetRootKey(HKEY_CURRENT_USER);
  reader.SetKeyPath(profile.KeyPath());
  reader.SetFileName(profile.FileName());
  ASSERT_TRUE(reader.LoadStreamFromRegistry());
  EXPECT_EQ(reader.Stream(), oldBytes);
  ASSERT_TRUE(reader.LoadStreamFromFile((home.Root() / "Profile1.pfd").string()));
  EXPECT_EQ(reader.Stream(), oldBytes);
}

// SetSize fills the block with zeros. RestoreToDefault passes the stream by reference to
// OnRestoreToDefault, so the change to index 3 stays and the length stays 10.
TEST_F(TuiProfileTest, SizeSetterZeroFillsAndRestoreCallsTheBuilderInPlace) {
  profile.SetSize(10);
  EXPECT_EQ(profile.Stream(), std::vector<std::uint8_t>(10, 0));
  profile.OnRestoreToDefault = [](TMemoryStream& s) { s[3] = 9; };
  profile.RestoreToDefault();
  EXPECT_EQ(profile.Stream()[3], 9);
  EXPECT_EQ(profile.Stream().size(), 10u);
}

}  // namespace
}  // namespace quorv
