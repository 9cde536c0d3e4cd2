/*
 * Loads one hook library per process, shared by every TuiHook through a counted record, and routes
 * the library's keyboard and mouse callbacks into a component's handlers. EnableKeyboard and
 * EnableMouse put this component's callback into the library's single process-wide slot and record
 * it as that slot's owner. The Disable calls clear the slot only while this component still owns
 * it. The callbacks compare events against rule lists, capture single keys or two-key
 * combinations, or build macro lists in which delay items sit between key and button items. A
 * waiting thread turns a data flag into a queued ProcessDataEvent call, which drains the record
 * queue on the receiver's thread.
 */
#include "core/ui_hook.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/key_tables.h"
#include "platform/folders.h"

namespace quorv {
namespace {

// The library is shared by every component of the process and counted: it is unloaded
// when the last component that loaded it goes, never under another one's enabled hooks.
struct THookLibrary {
  // Guards path, handle, users and reportError for the load, unload and setter functions.
  std::mutex lock;
  std::string path;
  void* handle = nullptr;
  // How many components hold a successful LoadHookLibrary; 0 whenever handle is null.
  int users = 0;
  TEnableHook EnableKeyboardHook = nullptr;
  TDisableHook DisableKeyboardHook = nullptr;
  TEnableHook EnableMouseHook = nullptr;
  TDisableHook DisableMouseHook = nullptr;
  std::function<void(const std::string&, const std::string&)> reportError;
  // The component whose callback each process-wide slot holds: a component switches off
  // only its own hooks, never those another component enabled after it.
  const TuiHook* keyboardOwner = nullptr;
  const TuiHook* mouseOwner = nullptr;
};

// A function-local static: built on first use and shared by every component of the process.
THookLibrary& Library() {
  static THookLibrary library;
  return library;
}

constexpr const char* kLibraryFileName = "libuiHook.so";

// The loader opens the library itself, and would wait for a writer on a pipe put in its
// place. So it is opened here first, looked at before it is opened (a device may act on its
// open) and opened without waiting, and the loader is handed that very file: a regular
// file, or nothing. What cannot be opened so counts as missing.
void* OpenHookLibrary(const std::string& path) {
  // Rejects anything that is not a regular file, such as a FIFO or a device node, before anything
  // opens it.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return nullptr;
  // O_NONBLOCK keeps the open itself from blocking, for example on a pipe swapped in after the
  // stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat opened {};
  void* handle = nullptr;
  // Equal device and inode numbers show that the descriptor is the very file that was stat'ed, not
  // one put at the path between the two calls.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino)
    handle = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  // The descriptor is closed once dlopen has loaded the file, so the handle does not depend on it.
  return handle;
}

// Uses the reporter set through SetErrorReporter when there is one, else writes to stderr.
void ReportMissingLibrary() {
  const std::string text = TuiHook::MissingLibraryText();
  auto& lib = Library();
  if (lib.reportError) lib.reportError(text, TuiHook::MissingLibraryCaption());
  else std::fprintf(stderr, "Error: %s\n", text.c_str());
}

// Returns true when this call now holds one user count. If the library is already loaded it only
// increments users, so a path set later has no effect until the count falls to zero.
bool LoadHookLibrary() {
  auto& lib = Library();
  std::unique_lock guard(lib.lock);
  if (lib.handle) {
    ++lib.users;
    return true;
  }
  // An empty path means the library file in the program folder.
  const std::string path = lib.path.empty() ? (platform::ProgramFolder() / kLibraryFileName).string() : lib.path;
  void* handle = OpenHookLibrary(path);
  if (!handle) {
    // The lock is released before reporting, so a reporter that calls SetLibraryPath or
    // LibraryPath does not block on the non-recursive mutex this thread holds.
    guard.unlock();
    ReportMissingLibrary();
    return false;
  }
  // All four entry points must resolve; the library is kept only if every lookup succeeds.
  lib.EnableKeyboardHook = reinterpret_cast<TEnableHook>(dlsym(handle, "EnableKeyboardHook"));
  lib.DisableKeyboardHook = reinterpret_cast<TDisableHook>(dlsym(handle, "DisableKeyboardHook"));
  lib.EnableMouseHook = reinterpret_cast<TEnableHook>(dlsym(handle, "EnableMouseHook"));
  lib.DisableMouseHook = reinterpret_cast<TDisableHook>(dlsym(handle, "DisableMouseHook"));
  if (!lib.EnableKeyboardHook || !lib.DisableKeyboardHook || !lib.EnableMouseHook || !lib.DisableMouseHook) {
    dlclose(handle);
    lib.EnableKeyboardHook = lib.EnableMouseHook = nullptr;
    lib.DisableKeyboardHook = lib.DisableMouseHook = nullptr;
    return false;  // an incomplete library is released silently
  }
  lib.handle = handle;
  // The first successful load starts the count at 1.
  lib.users = 1;
  return true;
}

// Each successful LoadHookLibrary needs exactly one matching call. Example: two components load,
// so users is 2; the first destructor leaves 1 and the library stays; the second reaches 0 and
// dlclose runs.
void UnloadHookLibrary() {
  auto& lib = Library();
  std::lock_guard guard(lib.lock);
  // With no handle loaded the count is left alone.
  if (!lib.handle || --lib.users > 0) return;
  dlclose(lib.handle);
  lib.handle = nullptr;
  lib.EnableKeyboardHook = lib.EnableMouseHook = nullptr;
  lib.DisableKeyboardHook = lib.DisableMouseHook = nullptr;
}

// The context is the component pointer passed to Enable*Hook, so each callback runs against the
// component that enabled it.
TuiHook* Self(void* context) { return static_cast<TuiHook*>(context); }
const TKBDLLHOOKSTRUCT& KeyRecord(void* record) { return *static_cast<const TKBDLLHOOKSTRUCT*>(record); }
const TMSLLHOOKSTRUCT& MouseRecord(void* record) { return *static_cast<const TMSLLHOOKSTRUCT*>(record); }

// 1 when the record's extended flag is set, else 0.
std::uint16_t Extended(const TKBDLLHOOKSTRUCT& k) { return (k.flags & kLLKHF_EXTENDED) ? 1 : 0; }
// 1 for a press, 0 for a release; DownUp turns these into "Down" and "Up".
std::uint16_t KeyState(const TKBDLLHOOKSTRUCT& k) { return (k.flags & kLLKHF_UP) ? 0 : 1; }
std::string Describe(std::uint32_t vk, std::uint16_t extended) { return KeyCodeToDescription(vk, extended); }
const char* DownUp(std::uint16_t state) { return state ? "Down" : "Up"; }

// Key items carry nKeyType 1; the delay items built below are default TMACROKEYHOOKs with only
// nKeyValue set, to the delay.
TMACROKEYHOOK KeyItem(const TKBDLLHOOKSTRUCT& k) {
  TMACROKEYHOOK key;
  key.nKeyType = 1;
  key.nKeyState = KeyState(k);
  key.nKeyValue = static_cast<std::uint16_t>(k.vkCode);
  key.nKeyValueExtended = Extended(k);
  return key;
}

// Combo capture ignores the codes listed here as keys of their own; modifiers enter a combination
// only through heldModifiers.
bool IsModifierKey(std::uint32_t vk) { return vk == 91 || vk == 92 || (vk >= 160 && vk <= 165); }

// The upper 16 bits, read as signed: 0xFF880000 gives -120.
std::int16_t HighWord(std::uint32_t value) { return static_cast<std::int16_t>(value >> 16); }

struct TDetected {
  TMouseButtons button;
  std::uint16_t state;
  std::int16_t extra;
};

// State is 0 only for the four message codes listed in the first test, and 1 for every other
// message, including the wheel and unknown codes. For the extra-button messages, a high word of 1
// or 2 picks XCLICK4 or XCLICK5 and any other value gives BUTTON_NONE. For the wheel, the sign of
// the high word picks the direction and 0 gives BUTTON_NONE. extra carries the raw high word.
TDetected DetectButton(std::uint32_t message, const TMSLLHOOKSTRUCT& m) {
  const std::uint16_t state =
      (message == 0x202 || message == 0x205 || message == 0x208 || message == 0x20C) ? 0 : 1;
  switch (message) {
    case 0x201: case 0x202: return {LCLICK, state, 0};
    case 0x204: case 0x205: return {RCLICK, state, 0};
    case 0x207: case 0x208: return {MCLICK, state, 0};
    case 0x20B: case 0x20C: {
      const std::int16_t x = HighWord(m.mouseData);
      return {x == 1 ? XCLICK4 : x == 2 ? XCLICK5 : BUTTON_NONE, state, x};
    }
    case 0x20A: {
      const std::int16_t delta = HighWord(m.mouseData);
      return {delta > 0 ? WHEELUP : delta < 0 ? WHEELDOWN : BUTTON_NONE, state, delta};
    }
    default: return {BUTTON_NONE, state, 0};
  }
}

// Recorded positions are unsigned 16-bit: a pointer left of or above the primary screen
// is stored as 0, one beyond 65535 as 65535.
std::uint16_t ClampPosition(std::int32_t v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }

}  // namespace

// Codes 1 to 7 index the table, so 4 gives "Backward(Mouse) " with its trailing space; any other
// code gives "".
std::string GetMouseButtonString(std::int32_t code) {
  static const char* const kTexts[] = {"Mouse Click",     "Mouse Right Click", "Mouse Middle Click",
                                       "Backward(Mouse) ", "Forward(Mouse)",    "Wheel up(Mouse)",
                                       "Wheel Down(Mouse)"};
  return code >= 1 && code <= 7 ? kTexts[code - 1] : "";
}

// Takes effect only at the next load that actually opens the library, that is while no component
// holds a count.
void TuiHook::SetLibraryPath(const std::string& path) {
  std::lock_guard guard(Library().lock);
  Library().path = path;
}

// The path a load would use now, with the same default as LoadHookLibrary.
std::string TuiHook::LibraryPath() {
  std::lock_guard guard(Library().lock);
  return Library().path.empty() ? (platform::ProgramFolder() / kLibraryFileName).string() : Library().path;
}

std::string TuiHook::MissingLibraryText() { return std::string(kLibraryFileName) + " can not be found!"; }

std::string TuiHook::MissingLibraryCaption() { return "Error"; }

void TuiHook::SetErrorReporter(std::function<void(const std::string&, const std::string&)> reporter) {
  std::lock_guard guard(Library().lock);
  Library().reportError = std::move(reporter);
}

// FDLLLoaded records whether this component holds a library count. The waiting thread starts even
// when the load failed.
TuiHook::TuiHook() : FMainThreadReceiver(std::make_unique<QObject>()) {
  FDLLLoaded = LoadHookLibrary();
  FIdThreadComponentDataEvent = std::thread([this] { DataEventThreadExecute(); });
}

TuiHook::~TuiHook() {
  // Our own hooks go first, so the library never calls back into a component that is gone;
  // another component's hooks stay as they are.
  DisableKeyboard();
  DisableMouse();
  // Releases this component's count only if it took one.
  if (FDLLLoaded) UnloadHookLibrary();
  {
    std::lock_guard guard(FQueueLock);
    // Set under the queue lock, so the waiting thread cannot miss the stop between its predicate
    // check and its wait.
    FGlobalEvent = true;
  }
  FQueueSignal.notify_all();
  // Joined before the receiver is freed, so the thread can no longer post to it.
  FIdThreadComponentDataEvent.join();
  FMainThreadReceiver.reset();  // drops a drain still queued for the main thread
}

// Does nothing without a loaded library. The slot holds one callback, so enabling takes it from
// any other component; that component stays flagged as enabled, but its later Disable leaves the
// slot alone because it no longer owns it.
void TuiHook::EnableKeyboard(TUiHookCallback callback, std::int32_t mode) {
  if (!FDLLLoaded) return;
  auto& lib = Library();
  lib.DisableKeyboardHook();
  lib.EnableKeyboardHook(callback, this, mode);
  lib.keyboardOwner = this;
  FKeyboardEnabled = true;
}

void TuiHook::EnableMouse(TUiHookCallback callback) {
  if (!FDLLLoaded) return;
  auto& lib = Library();
  lib.DisableMouseHook();
  lib.EnableMouseHook(callback, this, 0);
  lib.mouseOwner = this;
  FMouseEnabled = true;
}

// The flag is cleared even when another component owns the slot.
void TuiHook::DisableKeyboard() {
  auto& lib = Library();
  if (FDLLLoaded && FKeyboardEnabled && lib.keyboardOwner == this) {
    lib.DisableKeyboardHook();
    lib.keyboardOwner = nullptr;
  }
  FKeyboardEnabled = false;
}

void TuiHook::DisableMouse() {
  auto& lib = Library();
  if (FDLLLoaded && FMouseEnabled && lib.mouseOwner == this) {
    lib.DisableMouseHook();
    lib.mouseOwner = nullptr;
  }
  FMouseEnabled = false;
}

// Observing and single-key capture pass kHookObserveKeys, so the library does not withhold the
// keys.
void TuiHook::StartHookKeyboard() { EnableKeyboard(DoHookKeyboard, kHookObserveKeys); }
void TuiHook::StopHookKeyboard() { DisableKeyboard(); }
void TuiHook::RecordKeyboardSingleKey() { EnableKeyboard(DoRecordKeyboardSingleKey, kHookObserveKeys); }
void TuiHook::StopRecordKeyboardSingleKey() { DisableKeyboard(); }

// Combination capture and both macro recordings swallow every key they take: the library
// withholds the keyboard from every other window while one of them runs.
void TuiHook::RecordKeyboardComboKey() {
  EnableKeyboard(DoRecordKeyboardComboKey, kHookSwallowKeys);
  // With the last time at 0, the first key is seen as more than 100 ms after it and always starts
  // a new combination.
  FLastTimeKeyboardCombo = 0;
}

void TuiHook::StopRecordKeyboardComboKey() {
  DisableKeyboard();
  FLastTimeKeyboardCombo = 0;
}

void TuiHook::RecordKeyboardMacroKey() {
  FMacroKeyList.clear();
  EnableKeyboard(DoRecordKeyboardMacroKey, kHookSwallowKeys);
}

// Clears the held-key table and last key, so the first event of a recording counts as a first key.
void TuiHook::RecordKeyboardMacroKeyEx() {
  FLastMacroKey = {};
  FTotalMacroTime = 0;
  std::fill(std::begin(FAllKeyState), std::end(FAllKeyState), 0);
  FMacroKeyList.clear();
  EnableKeyboard(DoRecordKeyboardMacroKeyEx, kHookSwallowKeys);
}

// Hands the recorded list to the handler, then empties it.
void TuiHook::StopRecordKeyboardMacroKey() {
  DisableKeyboard();
  if (OnStopRecordKeyboardMacroKey) OnStopRecordKeyboardMacroKey(FMacroKeyList);
  FMacroKeyList.clear();
}

void TuiHook::StartHookMouse() { EnableMouse(DoHookMouse); }
void TuiHook::StopHookMouse() { DisableMouse(); }

void TuiHook::RecordMouseMacro() {
  FMouseMacroKeyList.clear();
  EnableMouse(DoRecordMouseMacro);
  FLastTimeMouseMacro = 0;
}

// The list is kept after the handler runs and is cleared at the next RecordMouseMacro.
void TuiHook::StopRecordMouseMacro() {
  DisableMouse();
  if (OnStopRecordMouseMacroKey) OnStopRecordMouseMacroKey(FMouseMacroKeyList);
}

// Entries are keyed by the rule's virtual-key code as text; AddMacroItem and AddMouseItem key
// theirs by list index: 0, 1, 2, and so on.
void TuiHook::AddKeyboardHookObject(const TKeyBoardHookDetail& rule) {
  FKeyboardHookObjectList.push_back({std::to_string(rule.KeyboardVKKey), rule});
}

void TuiHook::RemoveAllKeyboardHookObject() { FKeyboardHookObjectList.clear(); }

void TuiHook::AddMouseHookObject(const TMouseHookDetail& rule) {
  FMouseHookObjectList.push_back({std::to_string(static_cast<int>(rule.MouseButton)), rule});
}

void TuiHook::RemoveAllMouseHookObject() { FMouseHookObjectList.clear(); }

void TuiHook::AddMacroItem(const TMACROKEYHOOK& item) {
  FMacroKeyList.push_back({std::to_string(FMacroKeyList.size()), item});
}

void TuiHook::AddMouseItem(const TMOUSEMACROKEY& item) {
  FMouseMacroKeyList.push_back({std::to_string(FMouseMacroKeyList.size()), item});
}

// --- keyboard callbacks ---

void TuiHook::DoHookKeyboard(void* context, std::int32_t code, std::uint32_t, void* record, std::uint8_t* blocked) {
  // Only events with code 0 are handled.
  if (code != 0) return;
  TuiHook* self = Self(context);
  const auto& k = KeyRecord(record);
  const std::uint16_t vk = static_cast<std::uint16_t>(k.vkCode);
  // The catch-all handler sees every event before any rule is tested.
  if (self->OnHookKeyboardAllKey) self->OnHookKeyboardAllKey(vk, KeyState(k), Extended(k), *blocked, k.scanCode);
  if (!self->OnHookKeyboardKey) return;
  for (const auto& entry : self->FKeyboardHookObjectList) {
    const TKeyBoardHookDetail& rule = entry.Item;
    // A rule with key -1 ends the scan, so no rule after it ever matches.
    if (rule.KeyboardVKKey == -1) return;
    // A rule matches on virtual-key code or on scan code, a zero field turns that test off, and
    // the extended flag must also be equal.
    const bool byCode = rule.KeyboardVKKey != 0 && static_cast<std::uint32_t>(rule.KeyboardVKKey) == k.vkCode;
    const bool byScan = rule.KeyboardSCANKey != 0 && static_cast<std::uint32_t>(rule.KeyboardSCANKey) == k.scanCode;
    if ((byCode || byScan) && rule.KeyExtended == Extended(k)) {
      // The first matching rule decides; its block setting is applied before the handler is told
      // the blocked state.
      if (rule.block == 1) *blocked = 1;
      self->OnHookKeyboardKey(vk, KeyState(k), Extended(k), *blocked, k.scanCode);
      return;
    }
  }
}

void TuiHook::DoRecordKeyboardSingleKey(void* context, std::int32_t, std::uint32_t, void* record,
                                        std::uint8_t* blocked) {
  TuiHook* self = Self(context);
  // Single-key capture passes the blocked value the library supplied and never changes it.
  if (!self->OnRecordKeyboardSingleKey) return;
  const auto& k = KeyRecord(record);
  self->OnRecordKeyboardSingleKey(static_cast<std::uint16_t>(k.vkCode), k.scanCode, KeyState(k), Extended(k),
                                  Describe(k.vkCode, Extended(k)), *blocked);
}

void TuiHook::DoRecordKeyboardComboKey(void* context, std::int32_t, std::uint32_t, void* record,
                                       std::uint8_t* blocked) {
  Self(context)->HandleComboKey(KeyRecord(record), blocked);
}

void TuiHook::HandleComboKey(const TKBDLLHOOKSTRUCT& k, std::uint8_t* blocked) {
  if (!OnRecordKeyboardComboKey && !OnRecordKeyboardComboKey2) return;
  // Releases and modifier keys are ignored, so a combination records only non-modifier presses.
  if (KeyState(k) == 0 || IsModifierKey(k.vkCode)) return;
  TCOMBOKEY& c = FComboKeyInfo;
  FComboKeyString.clear();
  c.nModifier = 0;
  // Once both slots are filled, the next key begins a new combination.
  if (c.nKeyValue1 != 0 && c.nKeyValue2 != 0) {
    c.nKeyValue1 = c.nKeyValue2 = 0;
    c.nKeyValue1Extended = c.nKeyValue2Extended = 0;
    c.nScanKey1 = c.nScanKey2 = 0;
  }
  const std::uint32_t held = k.heldModifiers;
  std::string modifiers;
  // Modifier bits are Ctrl 2, Alt 1, Win 8 and Shift 4; the text always lists them in the order
  // Ctrl, Alt, Win, Shift.
  if (held & (kHeldLeftCtrl | kHeldRightCtrl)) { c.nModifier |= 2; modifiers += "Ctrl+"; }
  if (held & (kHeldLeftAlt | kHeldRightAlt)) { c.nModifier |= 1; modifiers += "Alt+"; }
  if (held & (kHeldLeftWin | kHeldRightWin)) { c.nModifier |= 8; modifiers += "Win+"; }
  if (held & (kHeldLeftShift | kHeldRightShift)) { c.nModifier |= 4; modifiers += "Shift+"; }

  const std::uint16_t vk = static_cast<std::uint16_t>(k.vkCode);
  const std::int64_t gap = static_cast<std::int64_t>(k.time) - FLastTimeKeyboardCombo;
  // Keys within 100 ms of each other, in either direction, join. Example: A at 1000 and B at 1050
  // give A+B; B at 1200 instead starts over with B. Pressing the same key again also starts over.
  const bool joins = (gap < 0 ? -gap : gap) <= 100;
  auto restart = [&] {
    c.nKeyValue1 = vk;
    c.nKeyValue1Extended = Extended(k);
    c.nScanKey1 = k.scanCode;
    c.nKeyValue2 = c.nKeyValue2Extended = 0;
    c.nScanKey2 = 0;
  };
  if (!joins || c.nKeyValue1 == 0 || c.nKeyValue1 == vk) {
    restart();
  } else if (c.nKeyValue2 == 0) {
    c.nKeyValue2 = vk;
    c.nKeyValue2Extended = Extended(k);
    c.nScanKey2 = k.scanCode;
  }
  FLastTimeKeyboardCombo = k.time;

  std::string text = Describe(c.nKeyValue1, c.nKeyValue1Extended);
  if (c.nKeyValue2 != 0) text += "+" + Describe(c.nKeyValue2, c.nKeyValue2Extended);
  // Nothing is reported when the first key has no description.
  if (c.nKeyValue1 != 0 && !text.empty()) {
    FComboKeyString = modifiers + text;
    // When both handlers are set only the first is called; the second form adds the scan codes.
    if (OnRecordKeyboardComboKey) {
      OnRecordKeyboardComboKey(c.nKeyValue1, c.nKeyValue1Extended, c.nKeyValue2, c.nKeyValue2Extended, c.nModifier,
                               FComboKeyString);
    } else {
      OnRecordKeyboardComboKey2(c.nKeyValue1, c.nScanKey1, c.nKeyValue1Extended, c.nKeyValue2, c.nScanKey2,
                                c.nKeyValue2Extended, c.nModifier, FComboKeyString);
    }
  }
  *blocked = 1;
}

void TuiHook::DoRecordKeyboardMacroKey(void* context, std::int32_t, std::uint32_t, void* record,
                                       std::uint8_t* blocked) {
  Self(context)->HandleMacroKey(KeyRecord(record), blocked);
}

// The first key of a recording gets no delay item. After that, only gaps strictly between 10 and
// 2000 ms become delay items: a gap of 5 gives none, 250 gives a 250 ms item, and 3000 gives none.
// The handler's first argument is 0 for a delay and 1 for a key.
void TuiHook::HandleMacroKey(const TKBDLLHOOKSTRUCT& k, std::uint8_t* blocked) {
  if (!OnRecordKeyboardMacroKey) return;
  if (FLastTimeKeyboardMacro != 0) {
    const std::int64_t gap = static_cast<std::int64_t>(k.time) - FLastTimeKeyboardMacro;
    if (gap > 10 && gap < 2000) {
      TMACROKEYHOOK delay;
      delay.nKeyValue = static_cast<std::uint16_t>(gap);
      AddMacroItem(delay);
      OnRecordKeyboardMacroKey(0, delay.nKeyValue, 0, 0, k.time, std::to_string(gap), "ms", FMacroKeyList);
    }
  }
  FLastTimeKeyboardMacro = k.time;
  const TMACROKEYHOOK key = KeyItem(k);
  AddMacroItem(key);
  OnRecordKeyboardMacroKey(1, key.nKeyValue, key.nKeyState, key.nKeyValueExtended, k.time,
                           Describe(k.vkCode, Extended(k)), DownUp(key.nKeyState), FMacroKeyList);
  *blocked = 1;
}

void TuiHook::DoRecordKeyboardMacroKeyEx(void* context, std::int32_t, std::uint32_t, void* record,
                                         std::uint8_t* blocked) {
  Self(context)->HandleMacroKeyEx(KeyRecord(record), blocked);
}

void TuiHook::HandleMacroKeyEx(const TKBDLLHOOKSTRUCT& k, std::uint8_t* blocked) {
  constexpr std::size_t kMaxRecordedItems = 500;
  // Stops adding items once the list holds more than 500; one event may still add two items, so
  // the list can reach 502.
  if (!OnRecordKeyboardMacroKeyEx || FMacroKeyList.size() > kMaxRecordedItems) return;
  // The held-key table has 256 entries: a code outside it is not a key we can pair up.
  if (k.vkCode == 0 || k.vkCode > 255) return;
  const bool released = (k.flags & kLLKHF_UP) != 0;
  const bool sameKeyAndState = FLastMacroKey.vkCode == k.vkCode &&
                               (FLastMacroKey.flags & kLLKHF_EXTENDED) == (k.flags & kLLKHF_EXTENDED) &&
                               (FLastMacroKey.flags & kLLKHF_UP) == (k.flags & kLLKHF_UP);
  // A clock that went backwards (the millisecond counter wrapped) gives no delay.
  const std::int64_t elapsed = static_cast<std::int64_t>(k.time) - FLastMacroKey.time;
  // Elapsed time is clamped into 32 bits; zero or a negative span gives 0.
  const std::uint32_t sinceLast = elapsed > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(elapsed, 0xFFFFFFFF)) : 0;
  bool delayDue = false;
  // First key of the recording: no delay, and it becomes the reference event.
  if (FLastMacroKey.vkCode == 0) {
    FLastMacroKey = k;
    FTotalMacroTime = 0;
  } else if (sameKeyAndState && !released) {
    FTotalMacroTime = sinceLast;  // auto-repeat: keep counting from the first press
  } else {
    FTotalMacroTime = sinceLast;
    FLastMacroKey = k;
    delayDue = true;
    // A release clears the key's held flag before the test below, so the release is always
    // recorded.
    if (released) FAllKeyState[k.vkCode] = 0;
  }
  if (delayDue && FTotalMacroTime > 0) {
    // Delays are stored as 16 bits; anything longer is recorded as 65535 ms.
    FTotalMacroTime = std::min<std::uint32_t>(FTotalMacroTime, 0xFFFF);
    TMACROKEYHOOK delay;
    delay.nKeyValue = static_cast<std::uint16_t>(FTotalMacroTime);
    AddMacroItem(delay);
  }
  // A press of a key already marked as held adds no key item, so repeats never appear as presses.
  if (FAllKeyState[k.vkCode] == 0) {
    if (!released) FAllKeyState[k.vkCode] = 1;
    const TMACROKEYHOOK key = KeyItem(k);
    AddMacroItem(key);
    OnRecordKeyboardMacroKeyEx(1, key.nKeyValue, key.nKeyState, key.nKeyValueExtended, k.time, FTotalMacroTime,
                               Describe(k.vkCode, Extended(k)), DownUp(key.nKeyState), FMacroKeyList);
  }
  *blocked = 1;
}

// --- mouse callbacks ---

void TuiHook::DoHookMouse(void* context, std::int32_t, std::uint32_t message, void* record, std::uint8_t* blocked) {
  Self(context)->HandleHookMouse(message, MouseRecord(record), blocked);
}

void TuiHook::HandleHookMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& m, std::uint8_t* blocked) {
  // Flag bit 1 marks events the handlers skip: moves with it reach no handler, and button events
  // with it reach neither button handler.
  const bool injected = (m.flags & 1) != 0;
  // A move goes only to the move handler and sets blocked to 0 once that handler has run; no rule
  // is tested for it.
  if (message == 0x200) {
    if (OnHookMouseMove && !injected) {
      OnHookMouseMove(m.pt.x, m.pt.y, m.time);
      *blocked = 0;
    }
    return;
  }
  if (injected) return;
  const TDetected d = DetectButton(message, m);
  if (OnHookMouseAllButton) OnHookMouseAllButton(d.button, d.state, d.extra, *blocked);
  if (!OnHookMouseButton) return;
  // The message's offset from the move code picks a bit of MouseStateSet; offsets above 15 match
  // no rule.
  const std::uint32_t stateIndex = message - 0x200;
  for (const auto& entry : FMouseHookObjectList) {
    const TMouseHookDetail& rule = entry.Item;
    // A rule is skipped when its button is below the detected one in TMouseButtons order.
    if (stateIndex > 15 || !(rule.MouseStateSet & (1u << stateIndex)) || rule.MouseButton < d.button) continue;
    // The first rule that passes ends the scan; the handler runs only when that rule's
    // ModifiedFunction differs from the detected button.
    if (rule.ModifiedFunction != d.button) OnHookMouseButton(d.button, d.state, *blocked);
    return;
  }
}

void TuiHook::DoRecordMouseMacro(void* context, std::int32_t, std::uint32_t message, void* record, std::uint8_t*) {
  Self(context)->HandleMouseMacro(message, MouseRecord(record));
}

// Every event after the first, moves included, adds a delay item carrying the time since the
// previous event and the current position. Example: events at 1000 and 1040 add a 40 ms item with
// the second event's coordinates.
void TuiHook::HandleMouseMacro(std::uint32_t message, const TMSLLHOOKSTRUCT& m) {
  if ((m.flags & 1) != 0 || !OnRecordMouseMacroKey) return;
  const TDetected d = DetectButton(message, m);
  const std::uint16_t x = ClampPosition(m.pt.x);
  const std::uint16_t y = ClampPosition(m.pt.y);
  if (FLastTimeMouseMacro == 0) {
    FLastTimeMouseMacro = m.time;
  } else if (FLastTimeMouseMacro > m.time) {
    FLastTimeMouseMacro = m.time;
    return;
  } else {
    const std::uint32_t gap = m.time - FLastTimeMouseMacro;
    TMOUSEMACROKEY delay;
    delay.X = x;
    delay.Y = y;
    delay.TimeValue = static_cast<std::uint16_t>(std::min<std::uint32_t>(gap, 0xFFFF));
    AddMouseItem(delay);
    OnRecordMouseMacroKey(0, BUTTON_NONE, 0, x, y, m.time, std::to_string(delay.TimeValue), "ms",
                          FMouseMacroKeyList);
    FLastTimeMouseMacro = m.time;
  }
  // Moves and undetected messages add only the delay item.
  if (d.button == BUTTON_NONE) return;
  TMOUSEMACROKEY item;
  item.nKeyType = 1;
  item.nKeyState = d.state;
  item.MouseButton = d.button;
  item.X = x;
  item.Y = y;
  AddMouseItem(item);
  OnRecordMouseMacroKey(1, d.button, d.state, x, y, m.time, GetMouseButtonString(d.button), DownUp(d.state),
                        FMouseMacroKeyList);
}

// --- the waiting thread ---

void TuiHook::DataEventThreadExecute() {
  // Holds the queue lock except while waiting, so the flags are always read under it.
  std::unique_lock guard(FQueueLock);
  for (;;) {
    FQueueSignal.wait(guard, [this] { return FGlobalEvent || FGlobalDataEvent; });
    // A stop request wins over a pending data signal.
    if (FGlobalEvent) return;
    // Cleared before posting, so several signals raised before the thread wakes lead to a single
    // drain. The receiver was created by the constructing thread, so ProcessDataEvent runs there.
    FGlobalDataEvent = false;
    QMetaObject::invokeMethod(FMainThreadReceiver.get(), [this] { ProcessDataEvent(); }, Qt::QueuedConnection);
  }
}

void TuiHook::ProcessDataEvent() {
  // Taken by swap under the lock, so the handlers run without holding it and producers can queue
  // meanwhile.
  std::deque<TQueuedRecord> items;
  {
    std::lock_guard guard(FQueueLock);
    items.swap(FRecordDataToProcessList);
  }
  for (const TQueuedRecord& item : items) {
    // Kind 1 items go to the keyboard macro handler and kind 0 items to the mouse one; other
    // kinds, and items whose handler is unset, are dropped.
    if (item.Kind == 1 && OnRecordKeyboardMacroKey) {
      const TMACROKEYHOOK& k = item.Key;
      OnRecordKeyboardMacroKey(k.nKeyType, k.nKeyValue, k.nKeyState, k.nKeyValueExtended, k.Time, k.MacroKeyString,
                               k.MacroKeyStateString, FMacroKeyList);
    } else if (item.Kind == 0 && OnRecordMouseMacroKey) {
      const TMOUSEMACROKEY& m = item.Mouse;
      OnRecordMouseMacroKey(m.nKeyType, m.MouseButton, m.nKeyState, m.X, m.Y, m.Time, m.MacroKeyString,
                            m.MacroKeyStateString, FMouseMacroKeyList);
    }
  }
}

}  // namespace quorv
