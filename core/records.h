#pragma once
// The stored records of the system. Each is a fixed block that is copied whole into a
// registry value, a profile file (".pfd"), a macro file (".macro"), the macro database or
// another record, and back: the layouts below ARE the file formats, so every size and
// offset is asserted. Fields sit at natural alignment; the gaps are explicit padding
// members, so a record has no hidden padding and a plain copy moves every byte,
// which is how files written by older versions load unchanged.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quorv {

static_assert(sizeof(char16_t) == 2);
static_assert(std::endian::native == std::endian::little, "stored records are little-endian byte images");

constexpr std::int32_t kRecordVersion = 261;  // the only validity mark of a profile or a macro

// Creation time of a profile: 8 bytes that are read as a TDateTime double.
struct TProfileUIDData {
  std::uint8_t RawData[8];

  double DataTime() const { double v; std::memcpy(&v, RawData, 8); return v; }
  void SetDataTime(double v) { std::memcpy(RawData, &v, 8); }
  double DoubleData() const { return DataTime(); }
};

struct TProfileHeader {
  std::int32_t FFileVersion;
  std::uint8_t FFileType[8];
  std::uint8_t FFileName[44];
  std::uint32_t FProfileSize;
  std::uint8_t Padding60[4];
  TProfileUIDData FProfileUID;
};

struct TSINGLEKEYINFO {
  std::uint16_t nKeyValue1;
  std::uint16_t nKey1Extended;
  char16_t SingleKeyText[31];
};

struct TCOMBOKEYINFO {
  std::uint16_t nKeyValue1;
  std::uint16_t nKey1Extended;
  std::uint16_t nKeyValue2;
  std::uint16_t nKey2Extended;
  std::uint16_t nModifier;  // Alt 1, Ctrl 2, Shift 4, Win 8
  char16_t ComboKeyText[31];
};

struct TADVANCEDFIREKEYINFO {
  std::uint16_t nLoopCount;
  std::uint16_t DelyValue;
  std::uint16_t KeyCode;  // 129 left, 130 right, 132 middle button; else a HID keyboard usage
  TSINGLEKEYINFO KeyValue;
};

struct THID_CODE_INFO {
  std::uint16_t nKeyValue1;
  std::uint16_t nKeyValue2;
  std::uint16_t nModifier;  // HID bits: Ctrl 1, Shift 2, Alt 4, GUI 8
};

struct TLEDCONFIG {
  std::uint8_t R;
  std::uint8_t G;
  std::uint8_t B;
  std::uint8_t BRIGHT_LEVEL;
  std::uint8_t BREATH_SPEED;
  std::uint8_t LIGHT_MODE;
};

struct TSENSORLIFT {
  std::uint8_t SensorLift;
};

struct TPROFILE_MACRO_PATH {
  char16_t FilePath[513];
};

struct TFUNCTIONLIST {
  std::uint8_t FunctionInfo[800];
};

// Action kinds of TMACROKEY.nKeyType.
enum TMacroKeyType : std::uint16_t {
  mkMouseButton = 1,
  mkPointerMove = 2,
  mkWheel = 3,
  mkKeyboard = 4,
  mkMediaKey = 5,
  mkDelay = 6,
  mkLoop = 7,
};

// One macro action. Bytes 4 and 5 are read under a name chosen by the action kind;
// the accessors below give those names.
struct TMACROKEY {
  std::uint16_t nKeyType;
  std::uint16_t nKeyState;  // 1 press, 0 release
  std::uint8_t VALUE1;
  std::uint8_t VALUE2;
};

inline std::uint8_t& MouseKeyValue(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& MouseKey_Index(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& MOUSE_X(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& MOUSE_Y(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& WHEEL_VALUE(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& WHEEL_Index(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& nKeyValue(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& nKeyExtended(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& MediaKey_L(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& MediaKey_H(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& DELAY_L(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& DELAY_H(TMACROKEY& k) { return k.VALUE2; }
inline std::uint8_t& LOOP_L(TMACROKEY& k) { return k.VALUE1; }
inline std::uint8_t& LOOP_H(TMACROKEY& k) { return k.VALUE2; }
// The 16-bit values carried low byte first in the two bytes.
inline std::uint16_t MacroDelay(const TMACROKEY& k) { return static_cast<std::uint16_t>(k.VALUE1 | (k.VALUE2 << 8)); }
inline void SetMacroDelay(TMACROKEY& k, std::uint16_t ms) { k.VALUE1 = ms & 0xFF; k.VALUE2 = ms >> 8; }
inline std::uint16_t MacroMediaUsage(const TMACROKEY& k) { return static_cast<std::uint16_t>(k.VALUE1 | (k.VALUE2 << 8)); }
inline void SetMacroMediaUsage(TMACROKEY& k, std::uint16_t usage) { k.VALUE1 = usage & 0xFF; k.VALUE2 = usage >> 8; }
inline std::uint16_t MacroLoop(const TMACROKEY& k) { return static_cast<std::uint16_t>(k.VALUE1 | (k.VALUE2 << 8)); }

constexpr int kMaxMacroActions = 128;
constexpr int kMaxMacroNameLength = 50;

struct TMACROKEYINFO {
  TMACROKEY MacroList[kMaxMacroActions];
  std::int32_t MacroListCount;
  std::uint16_t nAutoAddDelay;
  std::uint8_t nLoopRunWhenPressed;
  std::uint8_t Padding775;
  std::uint16_t nLoopCount;
  std::uint16_t nMacroIndex;
  std::uint8_t MacroUse;
  std::uint8_t Padding781;
  char16_t szMacroName[kMaxMacroNameLength + 1];
  std::uint32_t Version;
  std::int32_t HaveErrors;
  std::int32_t ErrorCount;
};

constexpr int kMacrosPerList = 30;

struct TMACROKEYINFOLIST {
  TMACROKEYINFO MacroInfos[kMacrosPerList];
  std::uint16_t nMacroInfoCount;
  std::uint8_t Padding26882[2];
};

struct TMACROINFOLIST_TO_DEVICE {
  TMACROKEYINFO MacroInfos[5];
  std::uint16_t nMacroInfoCount;
  std::uint8_t Padding4482[2];
};

// Function groups stored in TBUTTONFUNCINFO.FunctionGroup.
enum TFunctionGroup : std::uint8_t {
  fgMouse = 1,
  fgComboKey = 3,
  fgMacro = 4,
  fgSingleKey = 8,
  fgHidUsage = 10,
  fgTestRaw = 11,
  fgFireKey = 13,
};

// What one button or one wheel direction does: the parameter records of every kind of
// function side by side (4164 bytes), then its identity (20 bytes).
struct TBUTTONFUNCINFO {
  std::uint16_t Reserved0;
  TSINGLEKEYINFO SingleKey;
  TCOMBOKEYINFO ComboKey;
  THID_CODE_INFO HidCode;
  std::uint8_t Reserved146[62];
  char16_t MacroSetName[31];  // written full, without terminator when 31 long
  char16_t MacroName[31];     // written full, without terminator when 31 long
  TMACROKEYINFO MacroKeyInfo;
  std::uint8_t Reserved1228[12];
  std::int32_t WheelParam;
  std::uint8_t Reserved1244[2820];
  std::uint8_t RawParams[3];
  std::uint8_t Padding4067;
  TADVANCEDFIREKEYINFO FireKey;
  std::int32_t FuncParam[6];
  // identity
  std::uint16_t ButtonIndex;
  std::uint16_t FunctionIndex;
  std::uint8_t FunctionGroup;
  std::uint8_t Padding4169[3];
  std::int32_t FunctionCode;
  std::int32_t MenuItemID;
  std::uint8_t Reserved4180[4];
};
constexpr std::size_t kButtonFuncParamBytes = 4164;

struct TCPISTATE {
  std::uint16_t CPIX;
  std::uint16_t CPIY;
  std::uint16_t Enabled;
  std::uint16_t Reserved[2];
};

constexpr int kButtonCount = 7;
constexpr int kCpiLevelCount = 5;
constexpr int kCpiStateSlots = 11;
constexpr int kLightCount = 3;

struct TMOUSECONFIGINFO {
  TBUTTONFUNCINFO ButtonFuncInfo[kButtonCount];
  TBUTTONFUNCINFO VWheelButtonFuncInfo[2];  // [0] up, [1] down
  TBUTTONFUNCINFO HWheelButtonFuncInfo[2];
  std::uint16_t VWheelType;
  std::uint16_t HWheelType;
  std::uint16_t VWheelSpeed;
  std::uint16_t HWheelSpeed;
  std::uint16_t DoubleClickSpeed;
  std::uint16_t PointerSpeed;
  std::uint16_t PointerAcceleration;
  std::uint16_t UseSystemPointerSpeedSetting;
  std::uint16_t ReportRate;
  std::uint8_t Padding46042[2];
  std::int32_t CurrentCPIIndex;
  std::uint16_t CurrentCPIX;
  std::uint16_t CurrentCPIY;
  std::uint16_t MinCPI;
  std::uint16_t MaxCPI;
  std::uint16_t UseDiffentXY[kCpiStateSlots];  // 1 when the level's "LINK XY" is checked
  std::uint16_t UseCPIOnScreenFlyShow;
  TCPISTATE CPIState[kCpiStateSlots];
  std::uint16_t CPILevel;
  std::uint16_t AutoSwitchProfileWhenAppRun;
  std::uint8_t ApplicationList[10260];
  TLEDCONFIG LEDConfig;
  TLEDCONFIG LIGHTS[kLightCount];
  std::uint8_t Padding56478[2];
  std::int32_t SelectedLight;
  TSENSORLIFT Sensorlift;
  std::uint8_t Padding56485[3];
  std::int32_t ButtonCount;
  TPROFILE_MACRO_PATH ProfilePath;
  TPROFILE_MACRO_PATH MacroPath;
  std::int32_t FireKeySpeed;
  std::int32_t FireKeyCount;
};

struct TMouseProfileInfo {
  TProfileHeader ProfileHeader;
  TFUNCTIONLIST FunctionList;
  TMOUSECONFIGINFO ConfigInfo;
  TFUNCTIONLIST HWheelFunctionList;
  TFUNCTIONLIST VWheelFunctionList;
  TMACROKEYINFOLIST MacroKeyInfoList;
  TMACROINFOLIST_TO_DEVICE MacroInfoToDevice;
  std::uint8_t OtherConfig[44];  // place of a TOtherConfig; stored as zeros, ignored on read
  std::uint8_t Padding92436[4];
};

struct TProfileSettingItem {
  std::uint16_t ItemFlag;
  char16_t ProfileFolder[1024];
  char16_t RegistryFolder[1024];
  char16_t ProfileFileName[21];
  char16_t MacroFolder[1024];
  std::uint8_t StoreInFile;  // 0 registry value, 1 file
  std::uint8_t Padding6189;
};

constexpr int kProfileCount = 5;

struct TALLGAMESINFO {
  TProfileSettingItem Allgameset[kProfileCount];
  std::uint16_t CurrentGame;
  std::uint8_t CurrentLanguage;
  std::uint8_t Padding30953;
};

struct TProfileSettingGroup {
  std::int32_t CurrentProfileGroup;
  std::int32_t ProfileIndexOfProfileGroup[2];
  TProfileSettingItem ProfileSettingList[kProfileCount];
  std::uint8_t Padding30962[2];
};

// A record that is a whole byte image: no hidden padding, trivially copyable.
template <typename T>
concept StoredRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> &&
                       std::has_unique_object_representations_v<T>;

// Fills a TProfileUIDData with the current local date and time.
void NewProfileUID(TProfileUIDData& uid);

}  // namespace quorv
