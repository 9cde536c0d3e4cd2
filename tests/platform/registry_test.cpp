/*
 * Checks that RegistryKey keeps keys and binary values as files under the test home's config
 * folder. Key paths and value names match whatever their case. A value name with dots, slashes or
 * an embedded NUL still lands inside the store. A zero root is refused, and a missing key opens
 * only when create is asked for. A write stopped before its rename leaves the old value readable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

// Turns a brace list into the vector type that ReadBinary returns, so EXPECT_EQ compares the
// contents.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> b) { return b; }

TEST(Registry, KeysAndValuesIgnoreCase) {
  test::TestHome home;
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Software\\QUORV", true);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->WriteBinary("AllSettings.PFD", Bytes({1, 2})));
  auto again = RegistryKey::Open(HKEY_CURRENT_USER, "software\\SOFTWARE\\quorv", false);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->ValueExists("allsettings.pfd"));
  EXPECT_EQ(*again->ReadBinary("ALLSETTINGS.pfd"), Bytes({1, 2}));
  EXPECT_TRUE(key->Folder().string().find(home.ConfigHome().string()) == 0);
}

TEST(Registry, NamesCannotLeaveTheStore) {
  test::TestHome home;
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, "..\\..\\..\\escape", true);
  ASSERT_TRUE(key);
  // The last name is five bytes with a NUL in the middle; the explicit length keeps the byte after
  // the NUL.
  const std::vector<std::string> names = {"../../evil", "..", ".", "a/b", std::string("nul\0x", 5)};
  for (const std::string& name : names) {
    ASSERT_TRUE(key->WriteBinary(name, Bytes({9}))) << name;
    EXPECT_EQ(*key->ReadBinary(name), Bytes({9})) << name;
  }
  const auto store = RegistryStoreRoot();
  // Every regular file under the test home must begin with the store root, so no name has made a
  // file outside it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Root())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().string().rfind(store.string(), 0), 0u) << entry.path();
    }
  }
  // "a" must not exist even though "a/b" was written, so the slash did not act as a key separator.
  EXPECT_FALSE(key->ValueExists("a"));
}

TEST(Registry, OnlyTheTwoRootsAndMissingKeysWithoutCreate) {
  test::TestHome home;
  EXPECT_FALSE(RegistryKey::Open(0, "software", true));
  EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, "nothing\\here", false));
  EXPECT_TRUE(RegistryKey::Open(HKEY_LOCAL_MACHINE, "nothing\\here", true));
}

TEST(Registry, InterruptedWriteLeavesTheOldValue) {
  test::TestHome home;
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, "software\\QUORV", true);
  ASSERT_TRUE(key->WriteBinary("v", Bytes({1, 1, 1})));
  // The hook returning false stops the write after the new data is prepared but before it replaces
  // the stored value.
  SetBeforeRenameHookForTesting([] { return false; });
  EXPECT_FALSE(key->WriteBinary("v", Bytes({2, 2, 2, 2, 2})));
  SetBeforeRenameHookForTesting(nullptr);
  EXPECT_EQ(*key->ReadBinary("v"), Bytes({1, 1, 1}));
}

}  // namespace
}  // namespace quorv::platform
