// The saves of the shared CPI table held by a batch: none while it is open, one per
// profile with the last table when the outermost batch ends, and never an edit that was
// not saved itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <memory>

#include "core/tdm.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using platform::GetFileWriteCounters;

class ProfileSaveBatch : public ::testing::Test {
 protected:
  ProfileSaveBatch() : dm(std::make_unique<TDM>(home.Root() / "bin")) {}

  std::unique_ptr<TMouseProfileInfo> Stored(int profile) {
    auto key = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, dm->ProfileGroup(profile).KeyPath(), false);
    auto record = std::make_unique<TMouseProfileInfo>();
    std::memset(record.get(), 0, sizeof *record);
    const auto bytes = key ? key->ReadBinary(dm->ProfileGroup(profile).FileName()) : std::nullopt;
    if (bytes) std::memcpy(record.get(), bytes->data(), std::min(bytes->size(), sizeof *record));
    return record;
  }
  void SetLevelZero(std::uint16_t cpi) {
    dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].CPIX = cpi;
    dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].CPIY = cpi;
  }

  test::TestHome home;
  std::unique_ptr<TDM> dm;
};

TEST_F(ProfileSaveBatch, HeldSavesAreMadeOncePerProfileWithTheLastTableWhenTheOutermostBatchEnds) {
  const auto before = GetFileWriteCounters();
  {
    TProfileSaveBatch outer(*dm);
    for (const std::uint16_t cpi : {1100, 1200}) {
      TProfileSaveBatch inner(*dm);
      SetLevelZero(cpi);
      dm->SETALLDPILikeThisProfile();
    }
    SetLevelZero(1300);
    dm->SETALLDPILikeThisProfile();
    EXPECT_EQ((GetFileWriteCounters() - before).Writes, 0u) << "an inner batch ended, the outer still holds";
    TMouseProfileInfo inMemory;
    ASSERT_TRUE(dm->ReadProfileInfo(inMemory, 0));
    EXPECT_EQ(inMemory.ConfigInfo.CPIState[0].CPIX, 1300) << "the streams change at once";
  }
  EXPECT_EQ((GetFileWriteCounters() - before).Writes, 8u);  // four profiles, each a value and a file
  for (int p : {0, 1, 3, 4}) EXPECT_EQ(Stored(p)->ConfigInfo.CPIState[0].CPIX, 1300) << p;

  // A batch that holds the bytes already stored, or nothing, writes nothing.
  const auto again = GetFileWriteCounters();
  {
    TProfileSaveBatch batch(*dm);
    dm->SETALLDPILikeThisProfile();
  }
  { TProfileSaveBatch empty(*dm); }
  EXPECT_EQ((GetFileWriteCounters() - again).Writes, 0u);
}

TEST_F(ProfileSaveBatch, AnEditMadeAfterTheHeldSaveStaysUnsaved) {
  {
    TProfileSaveBatch batch(*dm);
    SetLevelZero(1500);
    dm->SETALLDPILikeThisProfile();
    // Profile 0 is edited in memory only (as a window does before its own save).
    TMouseProfileInfo edited;
    ASSERT_TRUE(dm->ReadProfileInfo(edited, 0));
    edited.ConfigInfo.PointerSpeed = 17;
    ASSERT_TRUE(dm->SaveBackToProfileInfo(edited, 0));
  }
  EXPECT_EQ(Stored(0)->ConfigInfo.CPIState[0].CPIX, 1500);
  EXPECT_NE(Stored(0)->ConfigInfo.PointerSpeed, 17);
  TMouseProfileInfo inMemory;
  ASSERT_TRUE(dm->ReadProfileInfo(inMemory, 0));
  EXPECT_EQ(inMemory.ConfigInfo.PointerSpeed, 17);
  EXPECT_EQ(inMemory.ConfigInfo.CPIState[0].CPIX, 1500);
  EXPECT_TRUE(dm->Problems().empty());
}


// A drag's hold: the table of each step stays in memory, and when the hold ends each file
// it changed is written once, in one batch (flushed, renamed, folders synced once). Any
// other save or load of a game profile ends the hold first, so the drag's older bytes never
// land over what that save stores, and a load reads what the drag stored.
TEST_F(ProfileSaveBatch, AHoldIsWrittenOnceWhenItEndsAndBeforeAnyOtherProfileSave) {
  const auto before = GetFileWriteCounters();
  dm->HoldProfileSaves();
  for (const std::uint16_t cpi : {1100, 1150, 1200}) {
    SetLevelZero(cpi);
    ASSERT_TRUE(dm->SETALLDPILikeThisProfile());
  }
  EXPECT_EQ((GetFileWriteCounters() - before).Writes, 0u);
  ASSERT_TRUE(dm->EndProfileSaveHold());
  const auto cost = GetFileWriteCounters() - before;
  EXPECT_EQ(cost.Writes, 8u);
  EXPECT_EQ(cost.Fsyncs, 8u + 2u);  // each file, then the registry key's folder and the profile folder
  for (int p : {0, 1, 3, 4}) EXPECT_EQ(Stored(p)->ConfigInfo.CPIState[0].CPIX, 1200) << p;
  EXPECT_FALSE(dm->ProfileSavesHeld());

  struct Case {
    const char* what;
    std::function<void()> other;
  };
  const Case cases[] = {
      {"all profiles saved (APPLY, OK)", [this] { EXPECT_TRUE(dm->SaveBackAllProfileInfo()); }},
      {"one profile saved", [this] { EXPECT_TRUE(dm->SaveProfileInfoToRegistry(1)); }},
      {"a profile loaded", [this] { EXPECT_TRUE(dm->LoadProfileInfoFromRegistry(1)); }},
  };
  std::uint16_t cpi = 1300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm->HoldProfileSaves();
    SetLevelZero(cpi);
    ASSERT_TRUE(dm->SETALLDPILikeThisProfile());
    // Profile 1 gets an edit of its own, saved by the other operation.
    TMouseProfileInfo edited;
    ASSERT_TRUE(dm->ReadProfileInfo(edited, 1));
    edited.ConfigInfo.PointerSpeed = static_cast<std::uint16_t>(cpi / 100);
    if (std::string(c.what) != "a profile loaded") ASSERT_TRUE(dm->SaveBackToProfileInfo(edited, 1));
    c.other();
    EXPECT_FALSE(dm->ProfileSavesHeld());
    EXPECT_EQ(Stored(1)->ConfigInfo.CPIState[0].CPIX, cpi);
    if (std::string(c.what) != "a profile loaded") EXPECT_EQ(Stored(1)->ConfigInfo.PointerSpeed, cpi / 100);
    TMouseProfileInfo inMemory;
    ASSERT_TRUE(dm->ReadProfileInfo(inMemory, 1));
    EXPECT_EQ(inMemory.ConfigInfo.CPIState[0].CPIX, cpi) << "a load reads what the drag stored";
    EXPECT_TRUE(dm->EndProfileSaveHold()) << "nothing is left to write";
    cpi = static_cast<std::uint16_t>(cpi + 100);
  }
}

}  // namespace
}  // namespace quorv
