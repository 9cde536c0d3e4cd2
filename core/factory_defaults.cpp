/*
 * Builds the factory and test contents of the profile, setting-group and all-settings records,
 * plus two partial presets, editing each record in place inside a byte stream. Each restore
 * function hands a builder to EditInPlace. EditInPlace grows the stream to the record size, copies
 * the record out, lets the builder set chosen fields and copies it back. The helpers fill button
 * entries from the button function table and set the lights and CPI levels. FitProfileNamePrefix
 * shortens the configured prefix before it becomes the profile file names.
 */
#include "core/factory_defaults.h"

#include <cstring>
#include <memory>

#include "core/function_tables.h"
#include "core/range_error.h"
#include "core/text16.h"
#include "platform/folders.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

// Runs `edit` on the record held at the start of the block, keeping every byte the edit
// does not touch. The record is edited in a properly aligned copy, never through a cast
// of the byte block.
template <StoredRecord T, typename Edit>
void EditInPlace(TMemoryStream& stream, Edit edit) {
  // A short stream is padded with zeros up to the record size; bytes past the record are never
  // touched.
  if (stream.size() < sizeof(T)) stream.resize(sizeof(T), 0);
  // The record is copied out of the stream and the whole sizeof(T) bytes are copied back, so
  // fields the edit leaves alone return unchanged.
  auto record = std::make_unique<T>();
  std::memcpy(record.get(), stream.data(), sizeof(T));
  edit(*record);
  std::memcpy(stream.data(), record.get(), sizeof(T));
}

void SetIdentity(TBUTTONFUNCINFO& entry, int buttonIndex, int functionIndex, int group, int code, int menuId) {
  // The indices and the group go through CheckedNarrow, so an out-of-range value meets its check
  // instead of wrapping. The code and the menu id are stored as given.
  entry.ButtonIndex = CheckedNarrow<std::uint16_t>(buttonIndex);
  entry.FunctionIndex = CheckedNarrow<std::uint16_t>(functionIndex);
  entry.FunctionGroup = CheckedNarrow<std::uint8_t>(group);
  entry.FunctionCode = code;
  entry.MenuItemID = menuId;
}

// Only the leading kButtonFuncParamBytes bytes are zeroed. BuildFactoryProfile clears before it
// sets identities, so the identity written afterwards is never wiped.
void ClearParameters(TBUTTONFUNCINFO& entry) { std::memset(&entry, 0, kButtonFuncParamBytes); }

void SetLight(TLEDCONFIG& light, int r, int g, int b, int bright, int breath) {
  // Plain casts, so values outside 0..255 would wrap; every caller here passes values within
  // range.
  light.R = static_cast<std::uint8_t>(r);
  light.G = static_cast<std::uint8_t>(g);
  light.B = static_cast<std::uint8_t>(b);
  light.BRIGHT_LEVEL = static_cast<std::uint8_t>(bright);
  light.BREATH_SPEED = static_cast<std::uint8_t>(breath);
}

// Levels 0..4 at 1000, 2000, 4000, 8200 and 16400 counts per inch, X and Y linked;
// the slots after them are left as they are.
void SetFactoryCpiLevels(TMOUSECONFIGINFO& config) {
  static constexpr std::uint16_t kLevels[kCpiLevelCount] = {1000, 2000, 4000, 8200, 16400};
  for (int i = 0; i < kCpiLevelCount; ++i) {
    config.CPIState[i].CPIX = kLevels[i];
    config.CPIState[i].CPIY = kLevels[i];
    config.CPIState[i].Enabled = 1;
    config.UseDiffentXY[i] = 1;
  }
}

void SetButtonFromTableRow(TBUTTONFUNCINFO& entry, int button, int row) {
  // The row is range-checked against the table size. The row number is stored as FunctionIndex,
  // and the entry takes that row's function code and menu id.
  const TButtonFunctionRow& r = ButtonFunctionTable[CheckedIndex(row, ButtonFunctionTable.size())];
  SetIdentity(entry, button, row, fgMouse, r.FunctionCode, r.MenuItemID);
}

void BuildFactoryProfile(TMouseProfileInfo& p) {
  NewProfileUID(p.ProfileHeader.FProfileUID);
  p.ProfileHeader.FFileVersion = kRecordVersion;
  TMOUSECONFIGINFO& c = p.ConfigInfo;
  c.ButtonCount = kButtonCount;
  // Clears every button entry's parameter bytes, including entries after the seven set below.
  for (auto& entry : c.ButtonFuncInfo) ClearParameters(entry);

  SetButtonFromTableRow(c.ButtonFuncInfo[0], 0, bfLeftClick);
  SetButtonFromTableRow(c.ButtonFuncInfo[1], 1, bfRightClick);
  SetButtonFromTableRow(c.ButtonFuncInfo[2], 2, bfMiddleButton);
  // The side buttons come crossed: the rear one goes back, the front one forward.
  SetButtonFromTableRow(c.ButtonFuncInfo[3], 3, bfBackward);
  SetButtonFromTableRow(c.ButtonFuncInfo[4], 4, bfForward);
  // Code 25 and menu id 12 are the same pair the FIRE KEY... row carries. The entry gets loop
  // count 3 and delay value 1.
  SetIdentity(c.ButtonFuncInfo[5], 5, bfFireKey, fgFireKey, 25, 12);
  c.ButtonFuncInfo[5].FireKey.nLoopCount = 3;
  c.ButtonFuncInfo[5].FireKey.DelyValue = 1;
  c.ButtonFuncInfo[5].FireKey.KeyCode = 129;  // the left button
  // Code 8 and menu id 1301 match the DPI SWITCH CYCLE row of the table.
  SetIdentity(c.ButtonFuncInfo[6], 6, bfDpiSwitchCycle, fgMouse, 8, 1301);

  // Only the identity of the wheel entries: their parameters survive a reset.
  SetIdentity(c.VWheelButtonFuncInfo[0], 0, 0, fgMouse, 11, 1);
  SetIdentity(c.VWheelButtonFuncInfo[1], 1, 1, fgMouse, 12, 2);

  c.VWheelSpeed = 3;
  c.DoubleClickSpeed = 550;
  c.PointerSpeed = 10;
  c.PointerAcceleration = 0;
  c.ReportRate = 500;
  // CPILevel holds the number of levels, while CurrentCPIIndex 0 selects the first one, the 1000
  // level.
  c.CPILevel = kCpiLevelCount;
  c.CurrentCPIIndex = 0;

  SetLight(c.LEDConfig, 255, 255, 0, 2, 3);  // its LIGHT_MODE is the user's and stays
  // Every light becomes red at brightness 2 and breath 3 with mode 0. Then the first light gets
  // breath 0 and the third gets mode 2.
  for (auto& light : c.LIGHTS) {
    SetLight(light, 255, 0, 0, 2, 3);
    light.LIGHT_MODE = 0;
  }
  c.LIGHTS[0].BREATH_SPEED = 0;
  c.LIGHTS[2].LIGHT_MODE = 2;
  c.SelectedLight = 0;

  // The slots are cleared and then refilled by SetFactoryCpiLevels, so their final values come
  // only from its table.
  for (int i = 0; i < kCpiLevelCount; ++i) {
    c.CPIState[i].CPIX = c.CPIState[i].CPIY = c.CPIState[i].Enabled = 0;
  }
  SetFactoryCpiLevels(c);
}

void BuildTestProfile(TMouseProfileInfo& p) {
  // Unlike the factory profile, the whole record is cleared here, so the macro list and every
  // unset field start at zero.
  std::memset(&p, 0, sizeof p);
  NewProfileUID(p.ProfileHeader.FProfileUID);
  p.ProfileHeader.FFileVersion = kRecordVersion;
  TMOUSECONFIGINFO& c = p.ConfigInfo;
  c.ButtonCount = 15;
  // Buttons 0..4 take the table's first five rows in table order.
  for (int i = 0; i < 5; ++i) SetButtonFromTableRow(c.ButtonFuncInfo[i], i, i);
  for (int i = 5; i < 7; ++i) {
    TBUTTONFUNCINFO& entry = c.ButtonFuncInfo[i];
    entry.ButtonIndex = static_cast<std::uint16_t>(i);
    entry.FunctionGroup = fgTestRaw;
    entry.FunctionIndex = 14;
    entry.FunctionCode = 19;
    const TKeyBitmapEntry& keys = KeyBitmapTable[i - 5];
    // Copies the three mask bytes of key bitmap entries 0 and 1, skipping their leading 7. Button
    // 5 gets 01 00 00 and button 6 gets 02 00 00; MenuItemID stays 0 from the clear.
    std::memcpy(entry.RawParams, keys.data() + 1, 3);
  }
  c.VWheelSpeed = 3;
  c.DoubleClickSpeed = 550;
  c.PointerSpeed = 10;
  c.PointerAcceleration = 0;
  // The report rate is 125 here, against 500 in the factory profile.
  c.ReportRate = 125;
  c.CPILevel = kCpiLevelCount;
  c.CurrentCPIIndex = 0;
  SetLight(c.LEDConfig, 255, 0, 0, 2, 2);
  SetFactoryCpiLevels(c);
  p.MacroKeyInfoList.nMacroInfoCount = 0;
}

}  // namespace

std::string FitProfileNamePrefix(std::string_view prefix) {
  std::u16string units = platform::Utf8ToUtf16(prefix);
  // The limit is counted in UTF-16 units, not UTF-8 bytes. A prefix that fits is returned
  // unchanged.
  if (units.size() <= kMaxProfileNamePrefixLength) return std::string(prefix);
  std::size_t keep = kMaxProfileNamePrefixLength;
  const char16_t last = units[keep - 1];
  // Example: 16 units whose 15th is a high surrogate. Keeping 15 would split the pair, so only 14
  // are kept.
  if (last >= 0xD800 && last <= 0xDBFF) --keep;  // do not leave half a surrogate pair
  units.resize(keep);
  return platform::Utf16ToUtf8(units);
}

// Any macro list and other bytes that BuildFactoryProfile does not set keep the values the stream
// already held.
void uiProfileGame1RestoreToDefault(TMemoryStream& AStream) { EditInPlace<TMouseProfileInfo>(AStream, BuildFactoryProfile); }

bool uiProfileSettingGroupRestoreToDefault(TMemoryStream& AStream, const TSettingGroupDefaults& defaults) {
  const std::string prefix = FitProfileNamePrefix(defaults.ProfileNamePrefix);
  const std::string profileFolder = platform::WithTrailingSeparator(platform::NativePath(defaults.ProfileFolder));
  bool foldersExist = true;
  EditInPlace<TProfileSettingGroup>(AStream, [&](TProfileSettingGroup& group) {
    for (int i = 0; i < kProfileCount; ++i) {
      // Profiles are numbered from 1. With prefix "G" and profile folder F/, index 0 gets G1.pfd
      // and the macro folder F/G1_Macros.
      const std::string n = std::to_string(i + 1);
      TProfileSettingItem& item = group.ProfileSettingList[i];
      item.ItemFlag = 0;
      item.StoreInFile = 0;
      WriteText(item.ProfileFileName, prefix + n + ".pfd");
      WriteText(item.RegistryFolder, defaults.ProfileRegFolder);
      WriteText(item.ProfileFolder, profileFolder);
      const std::string macroFolder = profileFolder + prefix + n + "_Macros";
      WriteText(item.MacroFolder, macroFolder);
      // A folder that cannot be made is reported, not fatal: the record is still right,
      // and the folder is made again the next time it is needed.
      foldersExist = platform::CreateFolderOneLevel(profileFolder) && foldersExist;
      // The creation call comes before the &&, so every folder is still tried after an earlier
      // failure; the profile folder is tried once per profile.
      foldersExist = platform::CreateFolderOneLevel(macroFolder) && foldersExist;
    }
    // Group 0 is current, and the two group slots point at profiles 0 and 1.
    group.CurrentProfileGroup = 0;
    group.ProfileIndexOfProfileGroup[0] = 0;
    group.ProfileIndexOfProfileGroup[1] = 1;
  });
  return foldersExist;
}

void uiProfileAllSettingInfoRestoreToDefault(TMemoryStream& AStream) {
  EditInPlace<TALLGAMESINFO>(AStream, [](TALLGAMESINFO& all) {
    for (TProfileSettingItem& item : all.Allgameset) {
      item.ItemFlag = 0;
      item.StoreInFile = 0;
      WriteText16(item.ProfileFolder, u"");
    }
    // Only the first item is flagged, and every item's folder is cleared to an empty string.
    all.CurrentGame = 2;
    all.Allgameset[0].ItemFlag = 1;
    all.CurrentLanguage = 0;
  });
}

void uiProfileTestRestoreToDefault(TMemoryStream& AStream) { EditInPlace<TMouseProfileInfo>(AStream, BuildTestProfile); }

void RestoreToDefaultCPISetting(TMouseProfileInfo& AProfile) {
  static constexpr std::uint16_t kLevels[4] = {1000, 2000, 4000, 8200};
  TMOUSECONFIGINFO& c = AProfile.ConfigInfo;
  // Every slot is cleared, then only slots 0..3 are set, so any slot after them stays disabled.
  // CurrentCPIIndex 1 selects 2000. CPILevel and the UseDiffentXY values of later slots keep their
  // old values.
  for (int i = 0; i < kCpiLevelCount; ++i) c.CPIState[i].CPIX = c.CPIState[i].CPIY = c.CPIState[i].Enabled = 0;
  for (int i = 0; i < 4; ++i) {
    c.CPIState[i].CPIX = c.CPIState[i].CPIY = kLevels[i];
    c.CPIState[i].Enabled = 1;
    c.UseDiffentXY[i] = 0;
  }
  c.CurrentCPIIndex = 1;
}

void RestoreToDefaultLightAndReportAdvancedSetting(TMouseProfileInfo& AProfile) {
  TMOUSECONFIGINFO& c = AProfile.ConfigInfo;
  // Only the report rate and LEDConfig's colour, brightness and breath change; LIGHT_MODE and the
  // LIGHTS array keep their values.
  c.ReportRate = 125;
  SetLight(c.LEDConfig, 255, 0, 0, 2, 3);
}

}  // namespace quorv
