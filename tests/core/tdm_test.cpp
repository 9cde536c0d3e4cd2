#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include <cerrno>
#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <cstring>
#include <sys/resource.h>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/config_options.h"
#include "core/factory_defaults.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/usage_and_page.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "tests/support/other_disk.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using platform::HKEY_CURRENT_USER;
using platform::RegistryKey;

constexpr const char* kStoreKey = "software\\software\\QUORV";

template <typename T>
std::vector<std::uint8_t> Bytes(const T& record) {
  std::vector<std::uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &record, sizeof(T));
  return bytes;
}

template <typename T>
std::unique_ptr<T> Decode(const std::vector<std::uint8_t>& bytes) {
  auto record = std::make_unique<T>();
  std::memset(record.get(), 0, sizeof(T));
  std::memcpy(record.get(), bytes.data(), std::min(bytes.size(), sizeof(T)));
  return record;
}

// Equal apart from the creation time, which every build stamps anew.
bool SameExceptCreationTime(const TMouseProfileInfo& a, const TMouseProfileInfo& b) {
  auto x = Bytes(a), y = Bytes(b);
  std::fill(x.begin() + 64, x.begin() + 72, 0);
  std::fill(y.begin() + 64, y.begin() + 72, 0);
  return x == y;
}

std::unique_ptr<TMouseProfileInfo> FactoryProfile() {
  TMemoryStream stream(sizeof(TMouseProfileInfo), 0);
  uiProfileGame1RestoreToDefault(stream);
  return Decode<TMouseProfileInfo>(stream);
}

class TDMTest : public ::testing::Test {
 protected:
  std::unique_ptr<TDM> Create() { return std::make_unique<TDM>(programFolder); }
  RegistryKey Store(const char* key = kStoreKey) { return *RegistryKey::Open(HKEY_CURRENT_USER, key, true); }
  std::optional<std::vector<std::uint8_t>> Value(const std::string& name) { return Store().ReadBinary(name); }
  fs::path ProfileFolder() const { return home.Documents() / "Profile"; }

  // Stores a setting group (and, given, an all-settings record) before the module starts.
  void StoreSettingGroup(const std::function<void(TProfileSettingGroup&)>& edit) {
    auto dm = Create();
    auto group = std::make_unique<TProfileSettingGroup>(dm->FProfileSettingGroup);
    edit(*group);
    ASSERT_TRUE(Store().WriteBinary(kProfileSettingGroupValue, Bytes(*group)));
  }
  void StoreAllSettings(const std::function<void(TALLGAMESINFO&)>& edit) {
    auto dm = Create();
    auto all = std::make_unique<TALLGAMESINFO>(dm->FAllProfileSettingInfo);
    edit(*all);
    ASSERT_TRUE(Store().WriteBinary(kAllSettingsValue, Bytes(*all)));
  }

  test::TestHome home;
  fs::path programFolder = home.Root() / "bin";
};

TEST_F(TDMTest, FreshStartBuildsTheStoreAndStartsOnTheThirdProfile) {
  DefaultUsageAndPage = {0, 0};
  auto dm = Create();

  EXPECT_EQ(dm->ProfileIndex(), 2);
  EXPECT_EQ(dm->ProfileGroupIndex(), 0);
  EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 2);
  EXPECT_TRUE(SameExceptCreationTime(dm->FCurrentProfileInfo, *FactoryProfile()));
  EXPECT_EQ(UsageAndPageToValue(DefaultUsageAndPage), 0xFFA00001u);
  EXPECT_TRUE(dm->Problems().empty());

  // Only the setting group and the all-settings record are written at once; the
  // registry profiles reach the store with the next save of all profiles.
  ASSERT_TRUE(Value(kProfileSettingGroupValue));
  EXPECT_EQ(Value(kProfileSettingGroupValue)->size(), sizeof(TProfileSettingGroup));
  ASSERT_TRUE(Value(kAllSettingsValue));
  EXPECT_EQ(Value(kAllSettingsValue)->size(), sizeof(TALLGAMESINFO));
  for (const char* name : {"Profile1.pfd", "Profile5.pfd", kRecordMacroValue}) EXPECT_FALSE(Value(name)) << name;

  EXPECT_TRUE(fs::is_directory(ProfileFolder()));
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(fs::is_directory(ProfileFolder() / ("Profile" + std::to_string(n) + "_Macros")));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dm->ProfileGroup(i).FileName(), "Profile" + std::to_string(i + 1) + ".pfd");
    EXPECT_EQ(dm->ProfileGroup(i).KeyPath(), kStoreKey);
    EXPECT_EQ(dm->ProfileGroup(i).FilePath(), ProfileFolder().string() + "/");
    EXPECT_FALSE(dm->IsProfileChanged(i));
  }
  EXPECT_EQ(dm->GetPersonalDocumentMacroDatabasePath(), (ProfileFolder() / "MacroDB" / "MacroSet.MSDB").string());
  EXPECT_TRUE(fs::is_directory(ProfileFolder() / "MacroDB"));
}

TEST_F(TDMTest, RestartReadsBackExactlyWhatWasSaved) {
  auto first = Create();
  ASSERT_TRUE(first->SwitchToProfile(3));
  first->FCurrentProfileInfo.ConfigInfo.ReportRate = 1000;
  WriteText(first->FCurrentProfileInfo.MacroKeyInfoList.MacroInfos[0].szMacroName, "Kept");
  first->FAllProfileSettingInfo.CurrentLanguage = 4;
  first->SaveCurrentProfileInfoToRegistry();
  first->SaveBackAllProfileSettingInfo();
  ASSERT_TRUE(first->SaveBackAllProfileInfo());
  TMACROKEYINFO recorded{};
  recorded.MacroListCount = 2;
  first->SaveBackRecordMacroInfoToRegistry(recorded);

  auto second = Create();
  EXPECT_EQ(second->ProfileIndex(), 3);
  EXPECT_EQ(second->FAllProfileSettingInfo.CurrentLanguage, 4);
  EXPECT_EQ(Bytes(second->FCurrentProfileInfo), Bytes(first->FCurrentProfileInfo));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(second->ProfileGroup(i).Stream(), first->ProfileGroup(i).Stream()) << i;
  EXPECT_EQ(second->FRecordMacroInfo.MacroListCount, 0);  // not loaded at creation
  second->LoadRecordMacroInfoFromRegistry();
  EXPECT_EQ(second->FRecordMacroInfo.MacroListCount, 2);
}

TEST_F(TDMTest, ConfigIniOptionsChooseKeyFoldersAndPrefix) {
  test::WriteFileBytes(programFolder / "config.ini",
                       "[options]\nProfileRegFolder=Vendor\\Mouse\nprofileFolder=Mine\nprofilePrefix=Game\n"
                       "profileMacroFolder=Macros\n[HelpFiles]\n0409=en.chm\n");
  auto dm = Create();
  EXPECT_EQ(dm->FOptionsFromConfigFile.ProfileRegFolder, "software\\Vendor\\Mouse");
  EXPECT_EQ(dm->FOtherConfig.HelpFile.size(), 1u);
  EXPECT_TRUE(Store("software\\Vendor\\Mouse").ValueExists(kAllSettingsValue));
  EXPECT_FALSE(Store().ValueExists(kAllSettingsValue));
  const fs::path mine = home.Documents() / "Mine";
  EXPECT_TRUE(fs::is_directory(mine / "Game3_Macros"));
  EXPECT_EQ(dm->ProfileGroup(2).FileName(), "Game3.pfd");
  EXPECT_EQ(ReadText(dm->FProfileSettingGroup.ProfileSettingList[4].MacroFolder), (mine / "Game5_Macros").string());
  EXPECT_EQ(dm->GetPersonalDocumentMacroDatabasePath(), (mine / "Macros" / "MacroSet.MSDB").string());

  ASSERT_TRUE(dm->SaveBackAllProfileInfo());
  EXPECT_TRUE(Store("software\\Vendor\\Mouse").ValueExists("Game1.pfd"));
}

// Damaged or unexpected stored records: creation always finishes with an index in range
// and a working record that is a real profile.
struct StoredCase {
  const char* name;
  std::function<void(TProfileSettingGroup&)> group;
  std::function<void(TALLGAMESINFO&)> all;
  int profileIndex;
  int groupIndex;
};

TEST_F(TDMTest, OutOfRangeStoredIndexesKeepTheModuleInRange) {
  const StoredCase cases[] = {
      {"CurrentGame 7", nullptr, [](TALLGAMESINFO& a) { a.CurrentGame = 7; }, 0, 0},
      {"group 3", [](TProfileSettingGroup& g) { g.CurrentProfileGroup = 3; }, nullptr, 2, 0},
      {"group -1, CurrentGame 9", [](TProfileSettingGroup& g) { g.CurrentProfileGroup = -1; g.ProfileIndexOfProfileGroup[0] = 3; },
       [](TALLGAMESINFO& a) { a.CurrentGame = 9; }, 3, 0},
      {"group's profile 9", [](TProfileSettingGroup& g) { g.ProfileIndexOfProfileGroup[0] = 9; },
       [](TALLGAMESINFO& a) { a.CurrentGame = 65535; }, 4, 0},
      {"group 1", [](TProfileSettingGroup& g) { g.CurrentProfileGroup = 1; g.ProfileIndexOfProfileGroup[1] = -5; },
       [](TALLGAMESINFO& a) { a.CurrentGame = 5; }, 0, 1},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestHome caseHome;  // a fresh store for each case
    if (c.group) StoreSettingGroup(c.group);
    if (c.all) StoreAllSettings(c.all);
    auto dm = Create();
    EXPECT_EQ(dm->ProfileIndex(), c.profileIndex);
    EXPECT_EQ(dm->ProfileGroupIndex(), c.groupIndex);
    EXPECT_EQ(dm->FCurrentProfileInfo.ProfileHeader.FFileVersion, 261);
    TMouseProfileInfo stored;
    ASSERT_TRUE(dm->ReadProfileInfo(stored, dm->ProfileIndex()));
    EXPECT_EQ(Bytes(stored), Bytes(dm->FCurrentProfileInfo));
  }
}

TEST_F(TDMTest, OutOfRangeArgumentsChangeNothing) {
  auto dm = Create();
  dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[1] = 7;
  auto profile = std::make_unique<TMouseProfileInfo>(dm->FCurrentProfileInfo);
  const auto before = Bytes(dm->FCurrentProfileInfo);

  struct Refused {
    const char* name;
    std::function<bool()> call;
  };
  const Refused refused[] = {
      {"SwitchToProfile(5)", [&] { return dm->SwitchToProfile(5); }},
      {"SwitchToProfile(-1)", [&] { return dm->SwitchToProfile(-1); }},
      {"SwitchToProfileGroup(2)", [&] { return dm->SwitchToProfileGroup(2); }},
      {"SwitchToProfileGroup(-1)", [&] { return dm->SwitchToProfileGroup(-1); }},
      {"SwitchToProfileGroup(1) naming profile 7", [&] { return dm->SwitchToProfileGroup(1); }},
      {"ReadProfileInfo(5)", [&] { return dm->ReadProfileInfo(*profile, 5); }},
      {"SaveBackToProfileInfo(5)", [&] { return dm->SaveBackToProfileInfo(*profile, 5); }},
      {"SaveProfileInfoToRegistry(-1)", [&] { return dm->SaveProfileInfoToRegistry(-1); }},
      {"RestoreProfileInfoToDefault(5)", [&] { return dm->RestoreProfileInfoToDefault(5); }},
      {"RestoreProfileGroupToDefault(2)", [&] { return dm->RestoreProfileGroupToDefault(2); }},
      {"RestoreProfileGroupToDefault(1) naming profile 7", [&] { return dm->RestoreProfileGroupToDefault(1); }},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.call());
    EXPECT_EQ(dm->ProfileIndex(), 2);
    EXPECT_EQ(dm->ProfileGroupIndex(), 0);
    EXPECT_EQ(dm->FProfileSettingGroup.CurrentProfileGroup, 0);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 2);
    EXPECT_EQ(Bytes(dm->FCurrentProfileInfo), before);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(dm->IsProfileChanged(i));
  }
  EXPECT_FALSE(Value("Profile1.pfd"));

  const std::function<void()> raising[] = {
      [&] { dm->SetProfileChanged(5, true); },  [&] { dm->IsProfileChanged(-1); },
      [&] { dm->LoadProfileInfoFromRegistry(5); }, [&] { dm->ProfileGroup(5); },
  };
  for (const auto& call : raising) EXPECT_THROW(call(), ERangeError);
}

TEST_F(TDMTest, StoredValuesOfTheWrongSizeOrPlace) {
  // A profile value cut short is not taken: its bytes are kept aside and the factory
  // profile replaces it. A short all-settings record is rebuilt and saved.
  auto profile = FactoryProfile();
  profile->ConfigInfo.ReportRate = 125;
  auto bytes = Bytes(*profile);
  bytes.resize(100);
  ASSERT_TRUE(Store().WriteBinary("Profile3.pfd", bytes));
  ASSERT_TRUE(Store().WriteBinary(kAllSettingsValue, std::vector<std::uint8_t>(10, 1)));
  // StoreInFile values other than 0 and 1 mean the registry.
  profile->ConfigInfo.ReportRate = 250;
  ASSERT_TRUE(Store().WriteBinary("Profile2.pfd", Bytes(*profile)));
  StoreSettingGroup([](TProfileSettingGroup& g) { g.ProfileSettingList[1].StoreInFile = 7; });

  auto dm = Create();
  EXPECT_EQ(dm->ProfileIndex(), 2);
  EXPECT_EQ(dm->ProfileGroup(2).Stream().size(), sizeof(TMouseProfileInfo));
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 500);
  EXPECT_EQ(Value("Profile3.pfd")->size(), sizeof(TMouseProfileInfo));
  EXPECT_EQ(Value(kAllSettingsValue)->size(), sizeof(TALLGAMESINFO));
  TMouseProfileInfo second;
  ASSERT_TRUE(dm->ReadProfileInfo(second, 1));
  EXPECT_EQ(second.ConfigInfo.ReportRate, 250);
  std::string kept;
  for (const auto& entry : fs::directory_iterator(Store().Folder())) {
    if (entry.path().filename().string().rfind("profile3.pfd.value.damaged-", 0) == 0) kept = test::ReadFileBytes(entry.path());
  }
  EXPECT_EQ(kept, std::string(bytes.begin(), bytes.end()));
}

// Every stored record found damaged (cut short, empty, far beyond its size) is told once,
// kept aside byte for byte in its own folder, and replaced by the factory record; the
// module starts in range and the damaged bytes survive the saves that follow.
TEST_F(TDMTest, DamagedRecordsAreKeptAsideToldOnceAndReplaced) {
  struct Case {
    const char* value;
    std::size_t record;
    std::size_t damagedSize;  // a size far beyond the record is a sparse file
  };
  const Case cases[] = {
      {kAllSettingsValue, sizeof(TALLGAMESINFO), 30},
      {kProfileSettingGroupValue, sizeof(TProfileSettingGroup), sizeof(TProfileSettingGroup) / 2},
      {"Profile3.pfd", sizeof(TMouseProfileInfo), 0},
      {"Profile1.pfd", sizeof(TMouseProfileInfo), sizeof(TMouseProfileInfo) - 1},
      {"Profile2.pfd", sizeof(TMouseProfileInfo), std::size_t{1} << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " of " + std::to_string(c.damagedSize) + " bytes");
    test::TestHome fresh;
    Create()->SaveBackAllProfileInfo();  // a complete store first
    const fs::path file = Store().ValuePath(c.value);
    std::string damaged;
    if (c.damagedSize > 2 * c.record) {
      fs::resize_file(file, c.damagedSize);  // sparse: takes no disk space
    } else {
      damaged = test::ReadFileBytes(file).substr(0, c.damagedSize);
      for (char& b : damaged) b = static_cast<char>(b ^ 0x5A);
      test::WriteFileBytes(file, damaged);
    }

    auto dm = Create();
    const auto notices = dm->TakeDamageNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.value), std::string::npos) << notices[0];
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(notices[0].find(aside[0].filename().string()), std::string::npos) << notices[0];
    if (c.damagedSize > 2 * c.record) EXPECT_EQ(fs::file_size(aside[0]), c.damagedSize);
    else EXPECT_EQ(test::ReadFileBytes(aside[0]), damaged);
    EXPECT_GE(dm->ProfileIndex(), 0);
    EXPECT_LE(dm->ProfileIndex(), 4);

    // The saves that replace it leave the kept bytes alone; the next start finds nothing.
    EXPECT_TRUE(dm->SaveBackAllProfileInfo());
    EXPECT_TRUE(dm->SaveBackAllProfileSettingInfo());
    EXPECT_TRUE(dm->SaveProfileGroupSettingInfoToRegistry());
    EXPECT_EQ(fs::file_size(file), c.record);
    if (c.damagedSize <= 2 * c.record) {
      EXPECT_EQ(test::ReadFileBytes(aside[0]), damaged);
    }
    EXPECT_TRUE(Create()->TakeDamageNotices().empty());
  }
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "a 1 GiB value was read into memory";
}

std::vector<fs::path> KeptCopies(const fs::path& file) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) copies.push_back(entry.path());
  return copies;
}

// While a damaged record cannot be replaced (a full disk), every start meets it again and
// tells it again, but its bytes are kept aside once, whichever program starts.
TEST_F(TDMTest, ADamagedRecordIsKeptAsideOnceOverStartsOnAFullDisk) {
  Create()->SaveBackAllProfileInfo();
  const fs::path file = Store().ValuePath(kAllSettingsValue);
  const std::string damaged = test::ReadFileBytes(file).substr(0, 100);
  test::WriteFileBytes(file, damaged);
  platform::SetWriteFaultForTesting([](const fs::path&) { return ENOSPC; });
  for (int start = 1; start <= 3; ++start) {
    auto dm = Create();
    const auto notices = dm->TakeDamageNotices();
    ASSERT_EQ(notices.size(), 1u) << "start " << start;
    const auto copies = KeptCopies(file);
    ASSERT_EQ(copies.size(), 1u) << "start " << start;
    EXPECT_NE(notices[0].find("kept as " + copies[0].filename().string()), std::string::npos) << notices[0];
    EXPECT_TRUE(dm->HasSaveFailures());
  }
  platform::SetWriteFaultForTesting({});
  EXPECT_EQ(test::ReadFileBytes(file), damaged);
  EXPECT_EQ(test::ReadFileBytes(KeptCopies(file)[0]), damaged);
}

// Creates the data module on a thread of its own: nullptr when it has not come up after
// 5 s (the thread is left waiting and ends with the test program).
std::shared_ptr<TDM> CreateWithinSeconds(const fs::path& programFolder) {
  auto made = std::make_shared<std::promise<std::shared_ptr<TDM>>>();
  auto future = made->get_future();
  std::thread([made, programFolder] { made->set_value(std::make_shared<TDM>(programFolder)); }).detach();
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return nullptr;
  return future.get();
}

// A pipe in place of a profile file or of "config.ini" stalls nothing. The profile's is
// damaged data: kept aside (as a second name), told, replaced by the factory profile.
// "config.ini" is the installation's: told, left as it is, and the defaults are used. A
// pipe chosen to load a profile from is refused the same way, and nothing is kept.
TEST_F(TDMTest, APipeInPlaceOfAProfileFileOrConfigIniIsToldAndWaitsForNothing) {
  StoreSettingGroup([](TProfileSettingGroup& g) { g.ProfileSettingList[0].StoreInFile = 1; });
  const fs::path profile = ProfileFolder() / "Profile1.pfd";
  fs::remove(profile);
  ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
  fs::create_directories(programFolder);
  const fs::path config = programFolder / "config.ini";
  ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);

  const auto dm = CreateWithinSeconds(programFolder);
  ASSERT_TRUE(dm) << "the start waits for a writer";
  const auto notices = dm->TakeDamageNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find(config.string() + " is not a regular file"), std::string::npos) << notices[0];
  EXPECT_NE(notices[1].find(profile.string() + " is not a regular file"), std::string::npos) << notices[1];
  EXPECT_EQ(dm->FOptionsFromConfigFile.ProfileRegFolder, std::string("software\\") + kDefaultProfileRegFolder);
  EXPECT_EQ(fs::status(config).type(), fs::file_type::fifo) << "not ours: left as it is";
  ASSERT_EQ(KeptCopies(profile).size(), 1u);
  EXPECT_EQ(fs::status(KeptCopies(profile)[0]).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::file_size(profile), sizeof(TMouseProfileInfo)) << "replaced by the factory profile";

  const fs::path chosen = home.Root() / "chosen.pfd";
  ASSERT_EQ(::mkfifo(chosen.c_str(), 0600), 0);
  const auto before = Bytes(dm->FCurrentProfileInfo);
  auto loaded = std::async(std::launch::async, [&] { return dm->LoadCurrentProfileInfoFromFile(chosen.string()); });
  ASSERT_EQ(loaded.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "LOAD FILE waits for a writer";
  EXPECT_FALSE(loaded.get());
  EXPECT_EQ(Bytes(dm->FCurrentProfileInfo), before);
  EXPECT_TRUE(KeptCopies(chosen).empty());
}

// A profile file that cannot even be kept aside (a folder sits in its place) is never
// written over: every save to it fails with the reason, and the failure is reported.
TEST_F(TDMTest, AStoredCopyThatCannotBeKeptAsideIsNeverWrittenOver) {
  StoreSettingGroup([](TProfileSettingGroup& g) { g.ProfileSettingList[0].StoreInFile = 1; });
  const fs::path file = ProfileFolder() / "Profile1.pfd";
  fs::remove(file);
  fs::create_directories(file / "inside");
  auto dm = Create();
  const auto notices = dm->TakeDamageNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("not written over"), std::string::npos) << notices[0];
  EXPECT_FALSE(dm->SaveBackAllProfileInfoToFile());
  const auto failures = dm->TakeSaveFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Profile1.pfd (file)"), std::string::npos) << failures[0];
  EXPECT_TRUE(fs::is_directory(file / "inside"));
}

// A save the system refuses is kept with the record, its file and the reason until the
// same record saves again; the stored copy stays as it was.
TEST_F(TDMTest, FailedSavesNameTheRecordAndTheReasonUntilTheySucceed) {
  auto dm = Create();
  const auto before = Value(kAllSettingsValue);
  platform::SetWriteFaultForTesting([](const fs::path&) { return ENOSPC; });
  dm->SwitchToProfile(4);
  EXPECT_FALSE(dm->SaveBackAllProfileSettingInfo());
  EXPECT_FALSE(dm->SETALLDPILikeThisProfile());
  platform::SetWriteFaultForTesting({});
  EXPECT_EQ(Value(kAllSettingsValue), before);
  ASSERT_TRUE(dm->HasSaveFailures());
  EXPECT_TRUE(dm->SaveBackAllProfileSettingInfo());  // this one saves again
  const auto failures = dm->TakeSaveFailures();
  ASSERT_EQ(failures.size(), 8u);  // profiles 1..4, in the registry and in their files
  EXPECT_NE(failures[0].find("Profile1.pfd (registry): "), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find(std::strerror(ENOSPC)), std::string::npos) << failures[0];
  EXPECT_FALSE(dm->HasSaveFailures());
  EXPECT_TRUE(dm->IsProfileChanged(0));
}

// A profile folder that cannot be made is noted at start with the system's reason, and
// never taken for "nothing to save": every save into it, or into one that went away since,
// fails with the record, the folder and the reason. Once the folder is usable again the
// profiles are written there.
TEST_F(TDMTest, SavesIntoAnUnusableOrVanishedProfileFolderFailWithTheFolderAndTheReason) {
  test::WriteFileBytes(ProfileFolder(), "not a folder");
  auto dm = Create();
  const std::string folder = ProfileFolder().string() + "/";
  EXPECT_EQ(dm->TakeFolderNotices(), std::vector<std::string>{folder + ": " + std::strerror(ENOTDIR)});
  EXPECT_TRUE(dm->TakeFolderNotices().empty()) << "taken once";
  EXPECT_FALSE(dm->SaveCurrentProfileInfoToFile());
  EXPECT_FALSE(dm->SaveBackAllProfileInfoToFile());
  dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].CPIX = 1200;
  EXPECT_FALSE(dm->SETALLDPILikeThisProfile());
  auto failures = dm->TakeSaveFailures();
  ASSERT_EQ(failures.size(), 5u);
  std::sort(failures.begin(), failures.end());
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(failures[static_cast<std::size_t>(p - 1)], "Profile" + std::to_string(p) + ".pfd (file): cannot use the folder " +
                                                            folder + ": " + std::strerror(ENOTDIR));
  }

  // Usable again: the next save writes every profile file.
  fs::remove(ProfileFolder());
  fs::create_directory(ProfileFolder());
  EXPECT_TRUE(dm->SaveBackAllProfileInfoToFile());
  for (int p = 1; p <= 5; ++p) EXPECT_TRUE(fs::exists(ProfileFolder() / ("Profile" + std::to_string(p) + ".pfd"))) << p;
  EXPECT_FALSE(dm->HasSaveFailures());

  // Gone again while the program runs.
  fs::remove_all(ProfileFolder());
  EXPECT_FALSE(dm->SaveCurrentProfileInfoToFile());
  failures = dm->TakeSaveFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(ProfileFolder().string()), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find(std::strerror(ENOENT)), std::string::npos) << failures[0];
}

// Stored records linked elsewhere (a profile file into a synced folder, a registry value
// onto another disk) are saved into the files the links name, the links stay links and
// the next start reads back what was saved. A stored record linked to a pipe is told at
// start, and every save of it is refused with the reason, never through or over the link.
TEST_F(TDMTest, LinkedStoredRecordsAreSavedWhereTheLinksPoint) {
  StoreSettingGroup([](TProfileSettingGroup& g) { g.ProfileSettingList[0].StoreInFile = 1; });
  Create()->SaveBackAllProfileInfo();
  const fs::path synced = home.Root() / "synced", disk = home.Root() / "disk";
  fs::create_directories(synced);
  fs::create_directories(disk);
  const auto linkAway = [](const fs::path& file, const fs::path& to) {
    fs::rename(file, to);
    fs::create_symlink(to, file);
  };
  const fs::path profileFile = ProfileFolder() / "Profile1.pfd", allSettings = Store().ValuePath(kAllSettingsValue);
  linkAway(profileFile, synced / "Profile1.pfd");
  linkAway(allSettings, disk / "allsettings.pfd.value");
  {
    auto dm = Create();
    EXPECT_TRUE(dm->TakeDamageNotices().empty());
    ASSERT_TRUE(dm->SwitchToProfile(0));
    dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed = 3;
    dm->SaveBackToCurrentProfileInfo();
    EXPECT_TRUE(dm->SaveCurrentProfileInfoToFile());
    EXPECT_TRUE(dm->SaveBackAllProfileSettingInfo());
    EXPECT_FALSE(dm->HasSaveFailures());
  }
  for (const auto& [link, to] : {std::pair{profileFile, synced / "Profile1.pfd"}, std::pair{allSettings, disk / "allsettings.pfd.value"}}) {
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), to);
  }
  EXPECT_EQ(fs::file_size(synced / "Profile1.pfd"), sizeof(TMouseProfileInfo));
  auto dm = Create();
  EXPECT_EQ(dm->ProfileIndex(), 0);
  TMouseProfileInfo p;
  ASSERT_TRUE(dm->ReadProfileInfo(p, 0));
  EXPECT_EQ(p.ConfigInfo.PointerSpeed, 3);

  const fs::path pipe = disk / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::remove(allSettings);
  fs::create_symlink(pipe, allSettings);
  dm = Create();
  ASSERT_EQ(dm->TakeDamageNotices().size(), 1u);
  EXPECT_FALSE(dm->SaveBackAllProfileSettingInfo());
  const auto failures = dm->TakeSaveFailures();
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.back().find(allSettings.string() + " is not a regular file (it links to " + pipe.string() + ")"),
            std::string::npos)
      << failures.back();
  EXPECT_TRUE(fs::is_symlink(allSettings));
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// A stored record linked onto another disk, to a file far beyond any record (3 GiB,
// sparse): the start keeps it aside as damaged, but copies beside the link only what the
// record's read could take, not the 3 GiB.
TEST_F(TDMTest, AHugeRecordOnAnotherDiskIsKeptAsideOnlyAsFarAsItsReadGoes) {
  Create();
  const test::FolderOnAnotherDisk disk(home.Root());
  if (!disk.Path()) GTEST_SKIP() << "no other file system to link onto";
  const fs::path allSettings = Store().ValuePath(kAllSettingsValue), huge = *disk.Path() / "allsettings.pfd.value";
  test::WriteSparseFile(huge, "damaged head", std::uintmax_t{3} << 30);
  fs::remove(allSettings);
  fs::create_symlink(huge, allSettings);

  auto dm = Create();
  ASSERT_EQ(dm->TakeDamageNotices().size(), 1u);
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(allSettings.parent_path())) {
    if (entry.path().filename().string().rfind(allSettings.filename().string() + ".damaged-", 0) == 0) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_FALSE(fs::is_symlink(kept[0]));
  EXPECT_EQ(fs::file_size(kept[0]), 2 * sizeof(TALLGAMESINFO));
  EXPECT_EQ(test::ReadFileBytes(kept[0]).substr(0, 12), "damaged head");
}

// The temporaries of writes cut short go at the next start, from the store and the
// profile folder; other files stay.
TEST_F(TDMTest, LeftoverTemporariesAreRemovedAtStart) {
  Create();
  const fs::path inStore = Store().Folder() / (std::string(platform::kAtomicTempPrefix) + "Ab12Cd");
  const fs::path inProfiles = ProfileFolder() / (std::string(platform::kAtomicTempPrefix) + "Ef34Gh");
  test::WriteFileBytes(inStore, std::string(1000, 'x'));
  test::WriteFileBytes(inProfiles, "y");
  test::WriteFileBytes(ProfileFolder() / "keep.txt", "z");
  Create();
  EXPECT_FALSE(fs::exists(inStore));
  EXPECT_FALSE(fs::exists(inProfiles));
  EXPECT_TRUE(fs::exists(ProfileFolder() / "keep.txt"));
}

TEST_F(TDMTest, ProfilesKeptInFiles) {
  StoreSettingGroup([](TProfileSettingGroup& g) {
    g.ProfileSettingList[0].StoreInFile = 1;
    g.ProfileSettingList[1].StoreInFile = 1;
    g.ProfileSettingList[4].StoreInFile = 1;
    WriteText16(g.ProfileSettingList[4].ProfileFolder, u"");
  });
  const fs::path first = ProfileFolder() / "Profile1.pfd";
  const fs::path second = ProfileFolder() / "Profile2.pfd";
  test::WriteFileBytes(second, std::string(100, 'x'));  // exists but is no profile

  auto dm = Create();
  // A missing file is built and written at once.
  ASSERT_TRUE(fs::exists(first));
  EXPECT_EQ(fs::file_size(first), sizeof(TMouseProfileInfo));
  // An unreadable one is kept aside as it was, then rebuilt and written at once.
  EXPECT_EQ(fs::file_size(second), sizeof(TMouseProfileInfo));
  std::string kept;
  for (const auto& entry : fs::directory_iterator(ProfileFolder())) {
    if (entry.path().filename().string().rfind("Profile2.pfd.damaged-", 0) == 0) kept = test::ReadFileBytes(entry.path());
  }
  EXPECT_EQ(kept, std::string(100, 'x'));
  TMouseProfileInfo p;
  ASSERT_TRUE(dm->ReadProfileInfo(p, 1));
  EXPECT_EQ(p.ProfileHeader.FFileVersion, 261);
  EXPECT_FALSE(dm->Problems().empty());
  // An entry that names no folder gives a profile in memory only.
  ASSERT_TRUE(dm->ReadProfileInfo(p, 4));
  EXPECT_EQ(p.ProfileHeader.FFileVersion, 261);
  EXPECT_FALSE(fs::exists("/Profile5.pfd"));

  // A short file given to load into the current profile is refused the same way.
  const auto before = Bytes(dm->FCurrentProfileInfo);
  const fs::path shortFile = home.Root() / "short.pfd";
  test::WriteFileBytes(shortFile, std::string(100, 'x'));
  EXPECT_FALSE(dm->LoadCurrentProfileInfoFromFile(shortFile.string()));
  EXPECT_EQ(test::ReadFileBytes(shortFile), std::string(100, 'x'));  // only read: nothing kept aside
  EXPECT_EQ(Bytes(dm->FCurrentProfileInfo), before);
  ASSERT_TRUE(dm->SwitchToProfile(0));
  dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed = 3;
  dm->SaveBackToCurrentProfileInfo();
  ASSERT_TRUE(dm->SaveCurrentProfileInfoToFile());
  const std::string fileBytes = test::ReadFileBytes(first);
  auto onDisk = Decode<TMouseProfileInfo>(std::vector<std::uint8_t>(fileBytes.begin(), fileBytes.end()));
  EXPECT_EQ(onDisk->ConfigInfo.PointerSpeed, 3);
  ASSERT_TRUE(dm->LoadCurrentProfileInfoFromFile(first.string()));
}

TEST_F(TDMTest, ResetsKeepTheMacroListAndMarkChanged) {
  auto dm = Create();
  dm->FCurrentProfileInfo.MacroKeyInfoList.nMacroInfoCount = 3;
  dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 1000;
  dm->FCurrentProfileInfo.ConfigInfo.CPIState[6].CPIX = 777;
  dm->FCurrentProfileInfo.ConfigInfo.LEDConfig.LIGHT_MODE = 5;
  dm->SaveBackToCurrentProfileInfo();
  dm->SetProfileChanged(2, false);

  dm->RestoreCurrentProfileInfoToDefault();
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 500);
  EXPECT_EQ(dm->FCurrentProfileInfo.MacroKeyInfoList.nMacroInfoCount, 3);
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[6].CPIX, 777);
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.LEDConfig.LIGHT_MODE, 5);
  EXPECT_TRUE(dm->IsProfileChanged(2));
  EXPECT_FALSE(Value("Profile3.pfd"));  // nothing saved

  // The group reset of a profile that is not current does not mark it.
  ASSERT_TRUE(dm->RestoreProfileGroupToDefault(1));
  EXPECT_FALSE(dm->IsProfileChanged(1));
  ASSERT_TRUE(dm->RestoreProfileInfoToDefault(0));
  EXPECT_TRUE(dm->IsProfileChanged(0));

  dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;  // an unsaved edit is dropped
  dm->RestoreAllProfileInfoToDefault();
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 500);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(dm->IsProfileChanged(i));

  dm->RestoreToDefaultCPISetting();
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 1);
  dm->RestoreToDefaultLightAndReportAdvancedSetting();
  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 125);
}

// The CPI table (levels and their "LINK XY" flags) of the working record goes into the four
// other profiles and nothing else of it does: each keeps its own number of levels, current
// level and every other byte. The current profile's stream is left as it was.
TEST_F(TDMTest, SetAllDpiTouchesTheFourOtherProfilesOnly) {
  auto dm = Create();
  ASSERT_EQ(dm->ProfileIndex(), 2);
  std::vector<std::vector<std::uint8_t>> before;
  for (int i = 0; i < kProfileCount; ++i) {
    auto p = std::make_unique<TMouseProfileInfo>();
    ASSERT_TRUE(dm->ReadProfileInfo(*p, i));
    before.push_back(Bytes(*p));
  }
  // A working record unlike the stored profiles in every byte.
  TMouseProfileInfo& working = dm->FCurrentProfileInfo;
  std::memset(&working, 0x5A, sizeof working);
  TMOUSECONFIGINFO& c = working.ConfigInfo;
  c.CPIState[0].CPIX = 1234;
  c.CPIState[9].CPIY = 99;
  c.UseDiffentXY[0] = 0;
  c.UseDiffentXY[10] = 1;
  c.CPILevel = 3;
  c.CurrentCPIIndex = 3;
  c.ReportRate = 1000;
  dm->SETALLDPILikeThisProfile();

  const std::size_t config = offsetof(TMouseProfileInfo, ConfigInfo);
  const std::pair<std::size_t, std::size_t> table[] = {
      {config + offsetof(TMOUSECONFIGINFO, CPIState), sizeof c.CPIState},
      {config + offsetof(TMOUSECONFIGINFO, UseDiffentXY), sizeof c.UseDiffentXY}};
  const std::vector<std::uint8_t> workingBytes = Bytes(working);
  for (int i : {0, 1, 3, 4}) {
    SCOPED_TRACE(i);
    auto p = std::make_unique<TMouseProfileInfo>();
    ASSERT_TRUE(dm->ReadProfileInfo(*p, i));
    std::vector<std::uint8_t> expected = before[static_cast<std::size_t>(i)];
    for (const auto& [offset, size] : table) {
      std::copy_n(workingBytes.begin() + static_cast<std::ptrdiff_t>(offset), size,
                  expected.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    EXPECT_TRUE(Bytes(*p) == expected) << "bytes beside the CPI table changed";
    EXPECT_EQ(p->ConfigInfo.CPILevel, 5);
    EXPECT_EQ(p->ConfigInfo.CurrentCPIIndex, 0);
    EXPECT_EQ(p->ConfigInfo.ReportRate, 500);
    EXPECT_EQ(p->ConfigInfo.CPIState[0].CPIX, 1234);
    EXPECT_TRUE(dm->IsProfileChanged(i));
    const std::string name = "Profile" + std::to_string(i + 1) + ".pfd";
    EXPECT_EQ(*Value(name), Bytes(*p));
    EXPECT_EQ(test::ReadFileBytes(ProfileFolder() / name).size(), sizeof *p);
  }
  auto current = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(dm->ReadProfileInfo(*current, 2));
  EXPECT_TRUE(Bytes(*current) == before[2]) << "the current profile's stream changed";
  EXPECT_FALSE(dm->IsProfileChanged(2));
  EXPECT_FALSE(Value("Profile3.pfd"));
}

TEST_F(TDMTest, SwitchingAndTheStoredCurrentProfile) {
  auto dm = Create();
  ASSERT_TRUE(dm->SwitchToProfile(4));
  EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 4);
  EXPECT_FALSE(Value("Profile5.pfd"));  // a switch saves nothing

  dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[1] = 1;
  ASSERT_TRUE(dm->SwitchToProfileGroup(1));
  EXPECT_EQ(dm->ProfileIndex(), 1);
  EXPECT_EQ(dm->ProfileGroupIndex(), 1);
  EXPECT_EQ(dm->FProfileSettingGroup.CurrentProfileGroup, 1);
  dm->FAllProfileSettingInfo.CurrentGame = 0;
  ASSERT_TRUE(dm->SaveBackAllProfileSettingInfo());
  EXPECT_EQ(Decode<TALLGAMESINFO>(*Value(kAllSettingsValue))->CurrentGame, 1);

  // The monitor's road: another instance saved, this one rereads.
  auto monitor = Create();
  EXPECT_EQ(monitor->ProfileIndex(), 1);
  dm->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed = 300;
  ASSERT_TRUE(dm->SaveCurrentProfileInfoToRegistry());
  ASSERT_TRUE(dm->SwitchToProfile(3));
  dm->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed = 200;
  ASSERT_TRUE(dm->SaveCurrentProfileInfoToRegistry());
  ASSERT_TRUE(dm->SaveBackAllProfileSettingInfo());
  monitor->LoadAllProfileInfoFromRegistry();
  ASSERT_TRUE(monitor->SwitchToProfile(monitor->FAllProfileSettingInfo.CurrentGame));
  EXPECT_TRUE(monitor->LoadCurrentProfileInfoFromRegistry());
  EXPECT_EQ(monitor->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed, 200);
  EXPECT_TRUE(monitor->LoadProfileInfoFromRegistry(1));
  TMouseProfileInfo p;
  ASSERT_TRUE(monitor->ReadProfileInfo(p, 1));
  EXPECT_EQ(p.ConfigInfo.DoubleClickSpeed, 300);
}

TEST_F(TDMTest, MacroIndexListOfAllProfiles) {
  auto dm = Create();
  auto setMacro = [&](int profile, int button, int macro) {
    TMouseProfileInfo p;
    ASSERT_TRUE(dm->ReadProfileInfo(p, profile));
    p.ConfigInfo.ButtonFuncInfo[button].FunctionGroup = fgMacro;
    p.ConfigInfo.ButtonFuncInfo[button].MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(macro);
    ASSERT_TRUE(dm->SaveBackToProfileInfo(p, profile));
  };
  setMacro(0, 3, 2);
  setMacro(1, 1, 2);
  setMacro(3, 6, 0);
  // An unsaved edit of the working record is not seen.
  dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[0].FunctionGroup = fgMacro;
  dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[0].MacroKeyInfo.nMacroIndex = 9;
  EXPECT_EQ(dm->GetAllProfilesMacroIndexList(), (std::vector<std::int32_t>{2, 0}));

  TMouseProfileInfo p;
  ASSERT_TRUE(dm->ReadProfileInfo(p, 4));
  p.ConfigInfo.ButtonCount = 8;
  ASSERT_TRUE(dm->SaveBackToProfileInfo(p, 4));
  EXPECT_THROW(dm->GetAllProfilesMacroIndexList(), ERangeError);
}

TEST_F(TDMTest, RebindingTheCurrentProfileFile) {
  auto dm = Create();
  const fs::path folder = home.Root() / "elsewhere";
  fs::create_directories(folder);
  ASSERT_TRUE(dm->ChangeCurrentProfileFileNameAndPath((folder / "Mine.pfd").string()));
  EXPECT_EQ(dm->ProfileGroup(2).FileName(), "Mine.pfd");
  EXPECT_EQ(dm->ProfileGroup(2).FilePath(), folder.string() + "/");
  EXPECT_EQ(ReadText(dm->FProfileSettingGroup.ProfileSettingList[2].ProfileFileName), "Mine.pfd");
  EXPECT_EQ(ReadText(dm->FProfileSettingGroup.ProfileSettingList[2].ProfileFolder), folder.string() + "/");
  ASSERT_TRUE(dm->SaveCurrentProfileInfoToFile());
  EXPECT_TRUE(fs::exists(folder / "Mine.pfd"));

  // A name the entry cannot hold whole is refused rather than cut.
  EXPECT_FALSE(dm->ChangeCurrentProfileFileNameAndPath((folder / "ABCDEFGHIJKLMNOPQ.pfd").string()));
  EXPECT_EQ(dm->ProfileGroup(2).FileName(), "Mine.pfd");
}

TEST_F(TDMTest, TestValuesAreBuiltButNeverStored) {
  auto dm = Create();
  dm->InitTestDefaultValue();
  EXPECT_EQ(dm->FTestProfileInfo.ConfigInfo.ButtonCount, 15);
  EXPECT_TRUE(SameExceptCreationTime(dm->FDefaultProfileInfo, *FactoryProfile()));
  EXPECT_FALSE(Value(kTestProfileValue));
  EXPECT_FALSE(Value(kDefaultProfileValue));
}

}  // namespace
}  // namespace quorv
