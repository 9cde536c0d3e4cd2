#pragma once
// TuiHook captures keyboard and mouse input system-wide through the hook library that it
// loads at run time ("libuiHook.so" in the program folder) and turns what it captures into
// events: key hooking with rules, single-key capture, combination capture, plain and timed
// macro recording, button hooking with rules and mouse macro recording. At most one keyboard
// mode and one mouse mode are active per component; starting a mode replaces the previous
// one of its kind. Every event fires on the main thread, inside the library's callback.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hooklib/ui_hook_api.h"

class QObject;

namespace quorv {

enum TMouseButtons : std::int32_t {
  BUTTON_NONE = 0,
  LCLICK = 1,
  RCLICK = 2,
  MCLICK = 3,
  XCLICK4 = 4,
  XCLICK5 = 5,
  WHEELUP = 6,
  WHEELDOWN = 7,
  BUTTONX1 = 8,
  BUTTONX2 = 9,
  BUTTONX3 = 10,
};

// The mouse message number minus 0x200; bit n of a TMouseButtonStateSet stands for state n.
enum TMouseButtonStates : std::int32_t {
  MOUSEMOVE = 0,
  LBUTTONDOWN = 1,
  LBUTTONUP = 2,
  LBUTTONDBLCLK = 3,
  RBUTTONDOWN = 4,
  RBUTTONUP = 5,
  RBUTTONDBLCLK = 6,
  MBUTTONDOWN = 7,
  MBUTTONUP = 8,
  MBUTTONDBLCLK = 9,
  MOUSEWHEEL = 10,
  XBUTTONDOWN = 11,
  XBUTTONUP = 12,
  XBUTTONDBLCLK = 13,
  MOUSEHWHEEL = 14,
  OTHERFUNCTION = 15,
};
using TMouseButtonStateSet = std::uint16_t;
constexpr TMouseButtonStateSet StateBit(TMouseButtonStates s) { return static_cast<TMouseButtonStateSet>(1u << s); }

enum TMouseStatesToHook : std::int32_t { HOOK_DOWN = 0, HOOK_UP = 1 };

// The text of a mouse button code (1..7), or "" for any other code.
std::string GetMouseButtonString(std::int32_t code);

struct TCOMBOKEY {
  std::uint16_t nKeyValue1 = 0;
  std::uint16_t nKeyValue1Extended = 0;
  std::uint16_t nKeyValue2 = 0;
  std::uint16_t nKeyValue2Extended = 0;
  std::uint16_t nModifier = 0;  // Alt 1, Ctrl 2, Shift 4, Win 8
  std::uint32_t nScanKey1 = 0;
  std::uint32_t nScanKey2 = 0;
};

// A recorded keyboard item: type 0 delay (value = milliseconds), type 1 key.
struct TMACROKEYHOOK {
  std::uint16_t nKeyType = 0;
  std::uint16_t nKeyState = 0;
  std::uint16_t nKeyValue = 0;
  std::uint16_t nKeyValueExtended = 0;
  double Time = 0;
  std::string MacroKeyString;
  std::string MacroKeyStateString;
};

// A recorded mouse item: type 0 delay (TimeValue = milliseconds), type 1 button.
struct TMOUSEMACROKEY {
  std::uint16_t nKeyType = 0;
  std::uint16_t nKeyState = 0;
  TMouseButtons MouseButton = BUTTON_NONE;
  std::uint16_t X = 0;
  std::uint16_t Y = 0;
  std::uint16_t TimeValue = 0;
  double Time = 0;
  std::string MacroKeyString;
  std::string MacroKeyStateString;
};

struct TKeyBoardHookDetail {
  std::int32_t KeyboardVKKey = 0;    // 0: do not match by code; -1: end of the rule list
  std::int32_t KeyboardSCANKey = 0;  // 0: do not match by scan code
  std::int32_t KeyExtended = 0;
  std::int32_t block = 0;            // 1: swallow a matching key
};

struct TMouseHookDetail {
  TMouseButtons MouseButton = BUTTON_NONE;
  TMouseButtonStateSet MouseStateSet = 0;
  TMouseButtons ModifiedFunction = BUTTON_NONE;
  TMouseStatesToHook MouseStateToHook = HOOK_DOWN;
};

// The lists keep the text of each entry (its position, or the rule's key or button, in
// decimal) beside the record, as the components that show them expect.
template <typename T>
struct TTextItem {
  std::string Text;
  T Item;
};
using TMacroKeyList = std::vector<TTextItem<TMACROKEYHOOK>>;
using TMouseMacroKeyList = std::vector<TTextItem<TMOUSEMACROKEY>>;
using TKeyboardHookObjectList = std::vector<TTextItem<TKeyBoardHookDetail>>;
using TMouseHookObjectList = std::vector<TTextItem<TMouseHookDetail>>;

class TuiHook {
 public:
  TuiHook();
  ~TuiHook();
  TuiHook(const TuiHook&) = delete;
  TuiHook& operator=(const TuiHook&) = delete;

  bool DLLLoaded() const { return FDLLLoaded; }

  void StartHookKeyboard();
  void StopHookKeyboard();
  void RecordKeyboardSingleKey();
  void StopRecordKeyboardSingleKey();
  void RecordKeyboardComboKey();
  void StopRecordKeyboardComboKey();
  void RecordKeyboardMacroKey();
  void RecordKeyboardMacroKeyEx();
  void StopRecordKeyboardMacroKey();
  void StopRecordKeyboardMacroKeyEx() { StopRecordKeyboardMacroKey(); }
  void StartHookMouse();
  void StopHookMouse();
  void RecordMouseMacro();
  void StopRecordMouseMacro();

  void AddKeyboardHookObject(const TKeyBoardHookDetail& rule);
  void RemoveAllKeyboardHookObject();
  void AddMouseHookObject(const TMouseHookDetail& rule);
  void RemoveAllMouseHookObject();
  void ProcessDataEvent();

  const TMacroKeyList& MacroKeyList() const { return FMacroKeyList; }
  const TMouseMacroKeyList& MouseMacroKeyList() const { return FMouseMacroKeyList; }

  std::function<void(std::uint16_t Key, std::uint32_t ScanKey, std::uint16_t AState, std::uint16_t AKeyExtended,
                     const std::string& SingleKeyString, std::uint8_t& ABlocked)>
      OnRecordKeyboardSingleKey;
  std::function<void(std::uint16_t Key1, std::uint16_t Key1Extended, std::uint16_t Key2, std::uint16_t Key2Extended,
                     std::uint16_t Modifier, const std::string& ComboKeyString)>
      OnRecordKeyboardComboKey;
  std::function<void(std::uint16_t Key1, std::uint32_t ScanKey1, std::uint16_t Key1Extended, std::uint16_t Key2,
                     std::uint32_t ScanKey2, std::uint16_t Key2Extended, std::uint16_t Modifier,
                     const std::string& ComboKeyString)>
      OnRecordKeyboardComboKey2;
  std::function<void(std::uint16_t MacroType, std::uint16_t Key1, std::uint16_t AState, std::uint16_t Extended,
                     double Time, const std::string& MacroKeyString, const std::string& MacroKeyStateString,
                     const TMacroKeyList& KeyList)>
      OnRecordKeyboardMacroKey;
  std::function<void(std::uint16_t MacroType, std::uint16_t Key1, std::uint16_t AState, std::uint16_t Extended,
                     double Time, std::uint32_t TotalTime, const std::string& MacroKeyString,
                     const std::string& MacroKeyStateString, const TMacroKeyList& KeyList)>
      OnRecordKeyboardMacroKeyEx;
  std::function<void(std::uint16_t MacroType, TMouseButtons AButton, std::uint16_t AState, std::uint16_t X,
                     std::uint16_t Y, double Time, const std::string& MacroKeyString,
                     const std::string& MacroKeyStateString, const TMouseMacroKeyList& MouseRecordList)>
      OnRecordMouseMacroKey;
  std::function<void(const TMacroKeyList& KeyoboardRecordList)> OnStopRecordKeyboardMacroKey;
  std::function<void(const TMouseMacroKeyList& MouseRecordList)> OnStopRecordMouseMacroKey;
  std::function<void(std::uint16_t Key, std::uint16_t AState, std::uint16_t AKeyExtended, std::uint8_t& ABlocked,
                     std::uint32_t AScanKey)>
      OnHookKeyboardKey;
  std::function<void(std::uint16_t Key, std::uint16_t AState, std::uint16_t AKeyExtended, std::uint8_t& ABlocked,
                     std::uint32_t AScanKey)>
      OnHookKeyboardAllKey;
  std::function<void(TMouseButtons AuiButton, std::uint16_t AState, std::uint8_t& ABlocked)> OnHookMouseButton;
  std::function<void(TMouseButtons AuiButton, std::uint16_t AState, std::int16_t AExValue, std::uint8_t& ABlocked)>
      OnHookMouseAllButton;
  std::function<void(std::int32_t X, std::int32_t Y, double Time)> OnHookMouseMove;

  // The hook callbacks, as the library calls them.
  static void DoHookKeyboard(void* context, std::int32_t code, std::uint32_t message, void* record,
                             std::uint8_t* blocked);
  static void DoRecordKeyboardSingleKey(void* context, std::int32_t code, std::uint32_t message, void* record,
                                        std::uint8_t* blocked);
  static void DoRecordKeyboardComboKey(void* context, std::int32_t code, std::uint32_t message, void* record,
                                       std::uint8_t* blocked);
  static void DoRecordKeyboardMacroKey(void* context, std::int32_t code, std::uint32_t message, void* record,
                                       std::uint8_t* blocked);
  static void DoRecordKeyboardMacroKeyEx(void* context, std::int32_t code, std::uint32_t message, void* record,
                                         std::uint8_t* blocked);
  static void DoHookMouse(void* context, std::int32_t code, std::uint32_t message, void* record,
                          std::uint8_t* blocked);
  static void DoRecordMouseMacro(void* context, std::int32_t code, std::uint32_t message, void* record,
                                 std::uint8_t* blocked);

  // Where the library is loaded from (default: the program folder's libuiHook.so), and how a
  // missing library is reported (default: stderr; the programs show a message window).
  static void SetLibraryPath(const std::string& path);
  static std::string LibraryPath();
  static void SetErrorReporter(std::function<void(const std::string& text, const std::string& caption)> reporter);
  // The text and caption of that report (the programs translate both before they show them).
  static std::string MissingLibraryText();
  static std::string MissingLibraryCaption();

 private:
  struct TQueuedRecord {
    std::uint8_t Kind;  // 1 keyboard, 0 mouse
    TMACROKEYHOOK Key;
    TMOUSEMACROKEY Mouse;
  };

  void EnableKeyboard(TUiHookCallback callback, std::int32_t mode);
  void EnableMouse(TUiHookCallback callback);
  void DisableKeyboard();
  void DisableMouse();
  void HandleComboKey(const TKBDLLHOOKSTRUCT& key, std::uint8_t* blocked);
  void HandleMacroKey(const TKBDLLHOOKSTRUCT& key, std::uint8_t* blocked);
  void HandleMacroKeyEx(const TKBDLLHOOKSTRUCT& key, std::uint8_t* blocked);
  void HandleHookMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& mouse, std::uint8_t* blocked);
  void HandleMouseMacro(std::uint32_t message, const TMSLLHOOKSTRUCT& mouse);
  void AddMacroItem(const TMACROKEYHOOK& item);
  void AddMouseItem(const TMOUSEMACROKEY& item);
  void DataEventThreadExecute();

  bool FDLLLoaded = false;
  bool FKeyboardEnabled = false;
  bool FMouseEnabled = false;
  TCOMBOKEY FComboKeyInfo;
  std::string FComboKeyString;
  TMacroKeyList FMacroKeyList;
  TMouseMacroKeyList FMouseMacroKeyList;
  TKeyboardHookObjectList FKeyboardHookObjectList;
  TMouseHookObjectList FMouseHookObjectList;
  std::uint32_t FLastTimeKeyboardMacro = 0;
  std::uint32_t FLastTimeKeyboardCombo = 0;
  std::uint32_t FLastTimeMouseMacro = 0;
  std::uint32_t FTotalMacroTime = 0;
  TKBDLLHOOKSTRUCT FLastMacroKey{};
  std::uint8_t FAllKeyState[256] = {};

  // The waiting thread and its queue: it sleeps until records are queued or the component
  // ends, and hands queued records to the main thread.
  std::mutex FQueueLock;
  std::condition_variable FQueueSignal;
  std::deque<TQueuedRecord> FRecordDataToProcessList;
  bool FGlobalEvent = false;      // stop
  bool FGlobalDataEvent = false;  // records queued
  std::unique_ptr<QObject> FMainThreadReceiver;
  std::thread FIdThreadComponentDataEvent;
};

}  // namespace quorv
