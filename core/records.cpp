/*
 * Pins every stored record to its byte image at compile time. Each record's size and field offsets
 * are asserted, working up from the small parts to the whole profile, so any edit that would move
 * bytes fails the build instead of misreading the registry values and files. The StoredRecord
 * checks then confirm the large records have no hidden padding. NewProfileUID is the only runtime
 * code: it stamps a profile's creation time.
 */
#include "core/records.h"

#include "core/date_time.h"

namespace quorv {

// The record and field names become the assertion message, so a failed build names the field that
// moved.
#define QUORV_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(TProfileUIDData) == 8);
// 4 version + 8 type + 44 name = 56 for FProfileSize, then 4 bytes of Padding60 put FProfileUID at
// 64, for 72 in all.
static_assert(sizeof(TProfileHeader) == 72);
QUORV_AT(TProfileHeader, FFileType, 4);
QUORV_AT(TProfileHeader, FFileName, 12);
QUORV_AT(TProfileHeader, FProfileSize, 56);
QUORV_AT(TProfileHeader, FProfileUID, 64);

// 2 + 2 + 31 UTF-16 units of 2 bytes = 66, with no terminator slot beyond the 31.
static_assert(sizeof(TSINGLEKEYINFO) == 66);
QUORV_AT(TSINGLEKEYINFO, nKey1Extended, 2);
QUORV_AT(TSINGLEKEYINFO, SingleKeyText, 4);

// Five 16-bit words (10 bytes) then 62 bytes of text = 72.
static_assert(sizeof(TCOMBOKEYINFO) == 72);
QUORV_AT(TCOMBOKEYINFO, nKeyValue2, 4);
QUORV_AT(TCOMBOKEYINFO, nKey2Extended, 6);
QUORV_AT(TCOMBOKEYINFO, nModifier, 8);
QUORV_AT(TCOMBOKEYINFO, ComboKeyText, 10);

static_assert(sizeof(TADVANCEDFIREKEYINFO) == 72);
QUORV_AT(TADVANCEDFIREKEYINFO, DelyValue, 2);
QUORV_AT(TADVANCEDFIREKEYINFO, KeyCode, 4);
QUORV_AT(TADVANCEDFIREKEYINFO, KeyValue, 6);

static_assert(sizeof(THID_CODE_INFO) == 6);
static_assert(sizeof(TLEDCONFIG) == 6);
QUORV_AT(TLEDCONFIG, LIGHT_MODE, 5);
static_assert(sizeof(TSENSORLIFT) == 1);
// 513 UTF-16 units of 2 bytes each.
static_assert(sizeof(TPROFILE_MACRO_PATH) == 1026);
static_assert(sizeof(TFUNCTIONLIST) == 800);

static_assert(sizeof(TMACROKEY) == 6);
QUORV_AT(TMACROKEY, nKeyState, 2);
QUORV_AT(TMACROKEY, VALUE1, 4);
QUORV_AT(TMACROKEY, VALUE2, 5);

// 128 actions of 6 bytes end at 768, and the 51-unit name from 782 ends at 884. The three 4-byte
// fields then bring the record to 896.
static_assert(sizeof(TMACROKEYINFO) == 896);
QUORV_AT(TMACROKEYINFO, MacroListCount, 768);
QUORV_AT(TMACROKEYINFO, nAutoAddDelay, 772);
QUORV_AT(TMACROKEYINFO, nLoopRunWhenPressed, 774);
QUORV_AT(TMACROKEYINFO, nLoopCount, 776);
QUORV_AT(TMACROKEYINFO, nMacroIndex, 778);
QUORV_AT(TMACROKEYINFO, MacroUse, 780);
QUORV_AT(TMACROKEYINFO, szMacroName, 782);
QUORV_AT(TMACROKEYINFO, Version, 884);
QUORV_AT(TMACROKEYINFO, HaveErrors, 888);
QUORV_AT(TMACROKEYINFO, ErrorCount, 892);

// 30 macros of 896 bytes = 26880, then the count and 2 padding bytes; the list to the device holds
// 5 of them, 4480.
static_assert(sizeof(TMACROKEYINFOLIST) == 26884);
QUORV_AT(TMACROKEYINFOLIST, nMacroInfoCount, 26880);
static_assert(sizeof(TMACROINFOLIST_TO_DEVICE) == 4484);
QUORV_AT(TMACROINFOLIST_TO_DEVICE, nMacroInfoCount, 4480);

// The embedded TMACROKEYINFO gives this record 4-byte alignment, so MacroKeyInfo at 332 (270 + 62)
// needs no gap, and it ends at 1228.
static_assert(sizeof(TBUTTONFUNCINFO) == 4184);
QUORV_AT(TBUTTONFUNCINFO, SingleKey, 2);
QUORV_AT(TBUTTONFUNCINFO, ComboKey, 68);
QUORV_AT(TBUTTONFUNCINFO, HidCode, 140);
QUORV_AT(TBUTTONFUNCINFO, Reserved146, 146);
QUORV_AT(TBUTTONFUNCINFO, MacroSetName, 208);
QUORV_AT(TBUTTONFUNCINFO, MacroName, 270);
QUORV_AT(TBUTTONFUNCINFO, MacroKeyInfo, 332);
QUORV_AT(TBUTTONFUNCINFO, Reserved1228, 1228);
QUORV_AT(TBUTTONFUNCINFO, WheelParam, 1240);
QUORV_AT(TBUTTONFUNCINFO, Reserved1244, 1244);
QUORV_AT(TBUTTONFUNCINFO, RawParams, 4064);
QUORV_AT(TBUTTONFUNCINFO, FireKey, 4068);
QUORV_AT(TBUTTONFUNCINFO, FuncParam, 4140);
QUORV_AT(TBUTTONFUNCINFO, ButtonIndex, 4164);
QUORV_AT(TBUTTONFUNCINFO, FunctionIndex, 4166);
QUORV_AT(TBUTTONFUNCINFO, FunctionGroup, 4168);
QUORV_AT(TBUTTONFUNCINFO, FunctionCode, 4172);
QUORV_AT(TBUTTONFUNCINFO, MenuItemID, 4176);
QUORV_AT(TBUTTONFUNCINFO, Reserved4180, 4180);
// Keeps the constant and the layout in step: the parameter block is exactly the bytes before
// ButtonIndex, 4164, leaving 20 for the identity.
static_assert(offsetof(TBUTTONFUNCINFO, ButtonIndex) == kButtonFuncParamBytes);

static_assert(sizeof(TCPISTATE) == 10);
QUORV_AT(TCPISTATE, CPIY, 2);
QUORV_AT(TCPISTATE, Enabled, 4);
QUORV_AT(TCPISTATE, Reserved, 6);

// 7 buttons × 4184 = 29288 where the vertical wheel starts; each wheel pair adds 8368, so the
// scalar fields begin at 46024.
static_assert(sizeof(TMOUSECONFIGINFO) == 58552);
QUORV_AT(TMOUSECONFIGINFO, VWheelButtonFuncInfo, 29288);
QUORV_AT(TMOUSECONFIGINFO, HWheelButtonFuncInfo, 37656);
QUORV_AT(TMOUSECONFIGINFO, VWheelType, 46024);
QUORV_AT(TMOUSECONFIGINFO, HWheelType, 46026);
QUORV_AT(TMOUSECONFIGINFO, VWheelSpeed, 46028);
QUORV_AT(TMOUSECONFIGINFO, HWheelSpeed, 46030);
QUORV_AT(TMOUSECONFIGINFO, DoubleClickSpeed, 46032);
QUORV_AT(TMOUSECONFIGINFO, PointerSpeed, 46034);
QUORV_AT(TMOUSECONFIGINFO, PointerAcceleration, 46036);
QUORV_AT(TMOUSECONFIGINFO, UseSystemPointerSpeedSetting, 46038);
QUORV_AT(TMOUSECONFIGINFO, ReportRate, 46040);
QUORV_AT(TMOUSECONFIGINFO, CurrentCPIIndex, 46044);
QUORV_AT(TMOUSECONFIGINFO, CurrentCPIX, 46048);
QUORV_AT(TMOUSECONFIGINFO, CurrentCPIY, 46050);
QUORV_AT(TMOUSECONFIGINFO, MinCPI, 46052);
QUORV_AT(TMOUSECONFIGINFO, MaxCPI, 46054);
QUORV_AT(TMOUSECONFIGINFO, UseDiffentXY, 46056);
QUORV_AT(TMOUSECONFIGINFO, UseCPIOnScreenFlyShow, 46078);
// 22 bytes of UseDiffentXY from 46056 and one word end at 46080; 11 states of 10 bytes put
// CPILevel at 46190.
QUORV_AT(TMOUSECONFIGINFO, CPIState, 46080);
QUORV_AT(TMOUSECONFIGINFO, CPILevel, 46190);
QUORV_AT(TMOUSECONFIGINFO, AutoSwitchProfileWhenAppRun, 46192);
QUORV_AT(TMOUSECONFIGINFO, ApplicationList, 46194);
QUORV_AT(TMOUSECONFIGINFO, LEDConfig, 56454);
QUORV_AT(TMOUSECONFIGINFO, LIGHTS, 56460);
QUORV_AT(TMOUSECONFIGINFO, SelectedLight, 56480);
QUORV_AT(TMOUSECONFIGINFO, Sensorlift, 56484);
QUORV_AT(TMOUSECONFIGINFO, ButtonCount, 56488);
QUORV_AT(TMOUSECONFIGINFO, ProfilePath, 56492);
QUORV_AT(TMOUSECONFIGINFO, MacroPath, 57518);
QUORV_AT(TMOUSECONFIGINFO, FireKeySpeed, 58544);
QUORV_AT(TMOUSECONFIGINFO, FireKeyCount, 58548);

static_assert(sizeof(TMouseProfileInfo) == 92440);
QUORV_AT(TMouseProfileInfo, FunctionList, 72);
QUORV_AT(TMouseProfileInfo, ConfigInfo, 872);
QUORV_AT(TMouseProfileInfo, HWheelFunctionList, 59424);
QUORV_AT(TMouseProfileInfo, VWheelFunctionList, 60224);
QUORV_AT(TMouseProfileInfo, MacroKeyInfoList, 61024);
QUORV_AT(TMouseProfileInfo, MacroInfoToDevice, 87908);
QUORV_AT(TMouseProfileInfo, OtherConfig, 92392);
// Offsets inside the whole profile image: 872 (header 72 + function list 800) plus the field's
// offset in the config, e.g. 872 + 46040 = 46912.
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, ReportRate) == 46912);
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, CurrentCPIIndex) == 46916);
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, ButtonCount) == 57360);

static_assert(sizeof(TProfileSettingItem) == 6190);
QUORV_AT(TProfileSettingItem, ProfileFolder, 2);
QUORV_AT(TProfileSettingItem, RegistryFolder, 2050);
QUORV_AT(TProfileSettingItem, ProfileFileName, 4098);
QUORV_AT(TProfileSettingItem, MacroFolder, 4140);
// Three 1024-unit folders and a 21-unit name: 2 + 2048 + 2048 + 42 + 2048 = 6188.
QUORV_AT(TProfileSettingItem, StoreInFile, 6188);

static_assert(sizeof(TALLGAMESINFO) == 30954);
QUORV_AT(TALLGAMESINFO, CurrentGame, 30950);
QUORV_AT(TALLGAMESINFO, CurrentLanguage, 30952);

// 4 + 2 × 4 = 12, then 5 items of 6190 end at 30962, and 2 padding bytes make 30964.
static_assert(sizeof(TProfileSettingGroup) == 30964);
QUORV_AT(TProfileSettingGroup, ProfileIndexOfProfileGroup, 4);
QUORV_AT(TProfileSettingGroup, ProfileSettingList, 12);

// has_unique_object_representations fails when any byte is padding, so a byte copy of these
// records carries only member bytes.
static_assert(StoredRecord<TMouseProfileInfo>);
static_assert(StoredRecord<TMACROKEYINFO>);
static_assert(StoredRecord<TALLGAMESINFO>);
static_assert(StoredRecord<TProfileSettingGroup>);

#undef QUORV_AT

// The double from NowAsDateTime is copied bit for bit into the 8 raw bytes, which the
// little-endian assertion fixes in order.
void NewProfileUID(TProfileUIDData& uid) { uid.SetDataTime(NowAsDateTime()); }

}  // namespace quorv
