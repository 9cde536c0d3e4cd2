/*
 * Checks the factory-default builders, which write fixed-layout records into byte streams that are
 * copied in and out with memcpy. The tests check golden values field by field and at fixed byte
 * offsets, and which fields a profile reset leaves untouched. They also check that short streams
 * are grown with zeros before being filled and that a setting group names its files and creates
 * macro folders. Smaller presets are checked directly on a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "core/factory_defaults.h"
#include "core/text16.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

// Copies the start of the stream into a heap record; the records run to tens of kilobytes, as the
// offsets below show.
template <typename T>
std::unique_ptr<T> RecordOf(const TMemoryStream& stream) {
  auto record = std::make_unique<T>();
  EXPECT_GE(stream.size(), sizeof(T));
  std::memcpy(record.get(), stream.data(), sizeof(T));
  return record;
}

// Makes a stream exactly the size of the record, holding its bytes.
template <typename T>
TMemoryStream StreamOf(const T& record) {
  TMemoryStream stream(sizeof(T));
  std::memcpy(stream.data(), &record, sizeof(T));
  return stream;
}

struct ExpectedButton {
  int functionIndex, group, code, menuId;
};

// The stream starts at full size and zeroed.
TEST(FactoryProfile, GoldenValuesFieldByField) {
  TMemoryStream stream(sizeof(TMouseProfileInfo), 0);
  uiProfileGame1RestoreToDefault(stream);
  ASSERT_EQ(stream.size(), sizeof(TMouseProfileInfo));
  const auto p = RecordOf<TMouseProfileInfo>(stream);
  const TMOUSECONFIGINFO& c = p->ConfigInfo;

  EXPECT_EQ(p->ProfileHeader.FFileVersion, 261);
  EXPECT_GT(p->ProfileHeader.FProfileUID.DataTime(), 40000.0);  // a real creation time
  EXPECT_EQ(c.ButtonCount, 7);

  // Buttons 3 and 4 swap function index and menu id against their codes: button 3 has index 4 and
  // menu 5, button 4 has index 3 and menu 4.
  const ExpectedButton buttons[7] = {{0, 1, 1, 1},  {1, 1, 2, 2},   {2, 1, 3, 3},   {4, 1, 4, 5},
                                     {3, 1, 5, 4}, {38, 13, 25, 12}, {40, 1, 8, 1301}};
  for (int b = 0; b < 7; ++b) {
    SCOPED_TRACE(b);
    const TBUTTONFUNCINFO& e = c.ButtonFuncInfo[b];
    EXPECT_EQ(e.ButtonIndex, b);
    EXPECT_EQ(e.FunctionIndex, buttons[b].functionIndex);
    EXPECT_EQ(e.FunctionGroup, buttons[b].group);
    EXPECT_EQ(e.FunctionCode, buttons[b].code);
    EXPECT_EQ(e.MenuItemID, buttons[b].menuId);
  }
  // Button 5 is the only one given a fire key.
  EXPECT_EQ(c.ButtonFuncInfo[5].FireKey.nLoopCount, 3);
  EXPECT_EQ(c.ButtonFuncInfo[5].FireKey.DelyValue, 1);
  EXPECT_EQ(c.ButtonFuncInfo[5].FireKey.KeyCode, 129);

  const TBUTTONFUNCINFO& up = c.VWheelButtonFuncInfo[0];
  const TBUTTONFUNCINFO& down = c.VWheelButtonFuncInfo[1];
  EXPECT_EQ(std::tuple(up.ButtonIndex, up.FunctionIndex, up.FunctionGroup, up.FunctionCode, up.MenuItemID),
            std::tuple(0, 0, 1, 11, 1));
  EXPECT_EQ(std::tuple(down.ButtonIndex, down.FunctionIndex, down.FunctionGroup, down.FunctionCode, down.MenuItemID),
            std::tuple(1, 1, 1, 12, 2));

  EXPECT_EQ(c.VWheelSpeed, 3);
  EXPECT_EQ(c.DoubleClickSpeed, 550);
  EXPECT_EQ(c.PointerSpeed, 10);
  EXPECT_EQ(c.PointerAcceleration, 0);
  EXPECT_EQ(c.ReportRate, 500);
  EXPECT_EQ(c.CPILevel, 5);
  EXPECT_EQ(c.CurrentCPIIndex, 0);

  const TLEDCONFIG led = c.LEDConfig;
  EXPECT_EQ(std::tuple(led.R, led.G, led.B, led.BRIGHT_LEVEL, led.BREATH_SPEED, led.LIGHT_MODE),
            std::tuple(255, 255, 0, 2, 3, 0));
  const int breath[3] = {0, 3, 3}, mode[3] = {0, 0, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TLEDCONFIG& l = c.LIGHTS[i];
    EXPECT_EQ(std::tuple(l.R, l.G, l.B, l.BRIGHT_LEVEL, l.BREATH_SPEED, l.LIGHT_MODE),
              std::tuple(255, 0, 0, 2, breath[i], mode[i]));
  }
  EXPECT_EQ(c.SelectedLight, 0);

  const int cpi[5] = {1000, 2000, 4000, 8200, 16400};
  // Only the first five of the 11 CPI slots are filled and enabled; the other six must read as
  // zero.
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const int expected = i < 5 ? cpi[i] : 0;
    EXPECT_EQ(c.CPIState[i].CPIX, expected);
    EXPECT_EQ(c.CPIState[i].CPIY, expected);
    EXPECT_EQ(c.CPIState[i].Enabled, i < 5 ? 1 : 0);
    EXPECT_EQ(c.UseDiffentXY[i], i < 5 ? 1 : 0);
  }
  // The stored format at its fixed places.
  std::uint16_t rate;
  std::int32_t count;
  // These offsets fix the stored layout: moving or resizing any earlier field changes where the
  // report rate and button count are found.
  std::memcpy(&rate, stream.data() + 46912, 2);
  std::memcpy(&count, stream.data() + 57360, 4);
  EXPECT_EQ(rate, 500);
  EXPECT_EQ(count, 7);
}

// Filling with 0x5A makes every byte the builder does not write show through after the reset.
TEST(FactoryProfile, ResetKeepsWhatItDoesNotSet) {
  auto before = std::make_unique<TMouseProfileInfo>();
  std::memset(before.get(), 0x5A, sizeof(TMouseProfileInfo));
  before->MacroKeyInfoList.nMacroInfoCount = 3;
  for (int m = 0; m < 3; ++m) {
    WriteText(before->MacroKeyInfoList.MacroInfos[m].szMacroName, "Macro" + std::to_string(m));
  }
  for (int i = 5; i < 11; ++i) {
    before->ConfigInfo.CPIState[i] = TCPISTATE{static_cast<std::uint16_t>(100 * i), 7, 1, {9, 9}};
    before->ConfigInfo.UseDiffentXY[i] = static_cast<std::uint16_t>(i);
  }
  before->ConfigInfo.LEDConfig.LIGHT_MODE = 4;
  before->ConfigInfo.VWheelButtonFuncInfo[0].WheelParam = 1234;

  TMemoryStream stream = StreamOf(*before);
  uiProfileGame1RestoreToDefault(stream);
  const auto after = RecordOf<TMouseProfileInfo>(stream);

  EXPECT_EQ(0, std::memcmp(&after->MacroKeyInfoList, &before->MacroKeyInfoList, sizeof(TMACROKEYINFOLIST)));
  EXPECT_EQ(0, std::memcmp(&after->ConfigInfo.CPIState[5], &before->ConfigInfo.CPIState[5], 6 * sizeof(TCPISTATE)));
  EXPECT_EQ(0, std::memcmp(&after->ConfigInfo.UseDiffentXY[5], &before->ConfigInfo.UseDiffentXY[5], 6 * 2));
  EXPECT_EQ(after->ConfigInfo.LEDConfig.LIGHT_MODE, 4);
  EXPECT_EQ(after->ConfigInfo.VWheelButtonFuncInfo[0].WheelParam, 1234);
  EXPECT_EQ(0, std::memcmp(&after->ConfigInfo.ApplicationList, &before->ConfigInfo.ApplicationList, 10260));
  // Reserved words of the CPI levels are not part of what the builder sets.
  EXPECT_EQ(after->ConfigInfo.CPIState[0].Reserved[0], 0x5A5A);
  // Button parameters are cleared, except the fire key it writes for button 5.
  const TBUTTONFUNCINFO& b0 = after->ConfigInfo.ButtonFuncInfo[0];
  EXPECT_EQ(b0.MacroKeyInfo.nMacroIndex, 0);
  EXPECT_EQ(after->ConfigInfo.ButtonFuncInfo[5].FireKey.KeyCode, 129);
  EXPECT_EQ(after->ConfigInfo.ButtonFuncInfo[5].FireKey.KeyValue.nKeyValue1, 0);
}

// The 100-byte stream of 0xEE is grown to the full record with zeros. Byte 80 lies in a part the
// builder keeps, so it stays 0xEE.
TEST(FactoryBuilders, ShortBlocksAreGrownWithZerosFirst) {
  TMemoryStream profile(100, 0xEE);
  uiProfileGame1RestoreToDefault(profile);
  ASSERT_EQ(profile.size(), sizeof(TMouseProfileInfo));
  EXPECT_EQ(profile[80], 0xEE);   // inside FunctionList, which the builder keeps
  EXPECT_EQ(profile.back(), 0);   // grown part

  TMemoryStream all;
  uiProfileAllSettingInfoRestoreToDefault(all);
  ASSERT_EQ(all.size(), sizeof(TALLGAMESINFO));
  EXPECT_EQ(RecordOf<TALLGAMESINFO>(all)->CurrentGame, 2);

  // The test-profile builder also grows a 3-byte stream to a full profile record.
  TMemoryStream test(3);
  uiProfileTestRestoreToDefault(test);
  EXPECT_EQ(test.size(), sizeof(TMouseProfileInfo));
}

// Of the five games only the first is flagged, and none is stored in a file or has a folder.
TEST(FactoryBuilders, AllSettingsOfANewStore) {
  TALLGAMESINFO dirty;
  std::memset(&dirty, 0x33, sizeof dirty);
  TMemoryStream stream = StreamOf(dirty);
  uiProfileAllSettingInfoRestoreToDefault(stream);
  const auto all = RecordOf<TALLGAMESINFO>(stream);
  EXPECT_EQ(all->CurrentGame, 2);
  EXPECT_EQ(all->CurrentLanguage, 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all->Allgameset[i].ItemFlag, i == 0 ? 1 : 0);
    EXPECT_EQ(all->Allgameset[i].StoreInFile, 0);
    EXPECT_EQ(ReadText(all->Allgameset[i].ProfileFolder), "");
  }
}

// Unlike the profile reset, every byte is cleared first, so even the macro version loses the 0x77
// fill.
TEST(FactoryBuilders, TestProfileClearsEverythingFirst) {
  TMouseProfileInfo dirty;
  std::memset(&dirty, 0x77, sizeof dirty);
  TMemoryStream stream = StreamOf(dirty);
  uiProfileTestRestoreToDefault(stream);
  const auto p = RecordOf<TMouseProfileInfo>(stream);
  EXPECT_EQ(p->ConfigInfo.ButtonCount, 15);
  EXPECT_EQ(p->ConfigInfo.ReportRate, 125);
  EXPECT_EQ(p->ConfigInfo.ButtonFuncInfo[3].FunctionCode, 5);
  EXPECT_EQ(p->ConfigInfo.ButtonFuncInfo[4].MenuItemID, 5);
  EXPECT_EQ(p->ConfigInfo.ButtonFuncInfo[5].FunctionGroup, 11);
  EXPECT_EQ(p->ConfigInfo.ButtonFuncInfo[6].RawParams[0], 2);
  EXPECT_EQ(p->ConfigInfo.LEDConfig.BREATH_SPEED, 2);
  EXPECT_EQ(p->MacroKeyInfoList.MacroInfos[0].Version, 0u);
  EXPECT_EQ(p->ConfigInfo.CPIState[4].CPIX, 16400);
}

// Each of the five entries is named prefix + number + ".pfd". Its profile folder gets a trailing
// slash, and its macro folder is created on disk.
TEST(FactoryBuilders, SettingGroupNamesFilesAndCreatesFolders) {
  test::TestHome home;
  const std::string profileFolder = (home.Documents() / "Profile").string();
  TMemoryStream stream;
  ASSERT_TRUE(uiProfileSettingGroupRestoreToDefault(stream, {"P", "software\\software\\QUORV", profileFolder}));
  const auto group = RecordOf<TProfileSettingGroup>(stream);
  EXPECT_EQ(group->CurrentProfileGroup, 0);
  EXPECT_EQ(group->ProfileIndexOfProfileGroup[0], 0);
  EXPECT_EQ(group->ProfileIndexOfProfileGroup[1], 1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TProfileSettingItem& e = group->ProfileSettingList[i];
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(ReadText(e.ProfileFileName), "P" + n + ".pfd");
    EXPECT_EQ(ReadText(e.RegistryFolder), "software\\software\\QUORV");
    EXPECT_EQ(ReadText(e.ProfileFolder), profileFolder + "/");
    EXPECT_EQ(ReadText(e.MacroFolder), profileFolder + "/P" + n + "_Macros");
    EXPECT_EQ(e.StoreInFile, 0);
    EXPECT_TRUE(std::filesystem::is_directory(profileFolder + "/P" + n + "_Macros"));
  }
}

// Prefixes are cut to 15 characters. With 14 letters, the emoji needs two UTF-16 units and 14 + 2
// = 16 > 15, so it is dropped whole.
TEST(FactoryBuilders, OverlongPrefixIsShortenedSoTheNumbersStayDistinct) {
  test::TestHome home;
  const std::string prefix = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(FitProfileNamePrefix(prefix), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(FitProfileNamePrefix("Short"), "Short");
  // 14 plain characters then one outside the basic plane: the pair is not split.
  EXPECT_EQ(FitProfileNamePrefix("ABCDEFGHIJKLMN\U0001F600Z"), "ABCDEFGHIJKLMN");

  TMemoryStream stream;
  uiProfileSettingGroupRestoreToDefault(stream, {prefix, "software\\x", (home.Documents() / "Profile").string()});
  const auto group = RecordOf<TProfileSettingGroup>(stream);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadText(group->ProfileSettingList[i].ProfileFileName), "ABCDEFGHIJKLMNO" + std::to_string(i + 1) + ".pfd");
  }
}

// Failing to make a folder makes the call return false, but every entry is still written.
TEST(FactoryBuilders, FolderThatCannotBeCreatedIsReportedNotFatal) {
  test::TestHome home;
  // Two missing levels: one-level creation cannot make them.
  const std::string deep = (home.Documents() / "missing" / "Profile").string();
  TMemoryStream stream;
  EXPECT_FALSE(uiProfileSettingGroupRestoreToDefault(stream, {"Profile", "software\\x", deep}));
  EXPECT_EQ(ReadText(RecordOf<TProfileSettingGroup>(stream)->ProfileSettingList[4].ProfileFileName), "Profile5.pfd");
}

// On a zeroed record, the CPI preset fills four levels and clears the fifth. It sets current index
// 1 and leaves UseDiffentXY alone. The light preset sets red and rate 125 but keeps the light
// mode.
TEST(FactoryPresets, CpiAndLightPresetsOnTheRecord) {
  auto p = std::make_unique<TMouseProfileInfo>();
  std::memset(p.get(), 0, sizeof(TMouseProfileInfo));
  p->ConfigInfo.CPIState[4] = TCPISTATE{500, 600, 1, {0, 0}};
  p->ConfigInfo.UseDiffentXY[4] = 1;
  p->ConfigInfo.LEDConfig.LIGHT_MODE = 3;
  RestoreToDefaultCPISetting(*p);
  RestoreToDefaultLightAndReportAdvancedSetting(*p);
  const TMOUSECONFIGINFO& c = p->ConfigInfo;
  EXPECT_EQ(c.CPIState[3].CPIX, 8200);
  EXPECT_EQ(c.CPIState[3].Enabled, 1);
  EXPECT_EQ(c.CPIState[4].CPIX, 0);
  EXPECT_EQ(c.CPIState[4].Enabled, 0);
  EXPECT_EQ(c.UseDiffentXY[0], 0);
  EXPECT_EQ(c.UseDiffentXY[4], 1);
  EXPECT_EQ(c.CurrentCPIIndex, 1);
  EXPECT_EQ(c.ReportRate, 125);
  EXPECT_EQ(std::tuple(c.LEDConfig.R, c.LEDConfig.G, c.LEDConfig.B, c.LEDConfig.LIGHT_MODE), std::tuple(255, 0, 0, 3));
}

}  // namespace
}  // namespace quorv
