// libuiHook.so: system-wide keyboard and mouse capture for the hook component. Events are
// observed through X11 RECORD on a thread of the library's own and handed to the thread that
// enabled the hook through its Qt event loop, so callbacks run where the component lives.
// A callback never runs after the matching disable export has returned: pending deliveries
// are bound to a receiver object that the disable deletes.
//
// A keyboard hook enabled to swallow keys holds an active keyboard grab (on the recorder's
// own connection) from the enable until the disable, so the keys reach no other window
// while a capture runs. Since the events reach the callback only after the X server has
// routed them, the grab decides beforehand; the callback's blocked flag still counts in
// one way: a key press (not a modifier) that the callback lets pass ends the grab, as the
// capture has stopped swallowing (a full macro recording, say).
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <array>
#include <mutex>
#include <type_traits>

#include "hooklib/ui_hook_api.h"
#include "hooklib/x11_input_recorder.h"
#include "hooklib/x11_key_map.h"

namespace quorv::hook {
namespace {

struct THookSlot {
  TUiHookCallback callback = nullptr;
  void* context = nullptr;
  QObject* receiver = nullptr;  // lives on the enabling thread
  bool swallow = false;          // keyboard: the keyboard is grabbed
};

// X keycode of a pending release, kept back until we know it is not half of an auto-repeat
// release/press pair; Windows reports auto-repeat as repeated presses only.
struct TPendingRelease {
  bool valid = false;
  TRawInputEvent event{};
};

struct TLibraryState {
  std::mutex lock;
  THookSlot keyboard;
  THookSlot mouse;
  X11InputRecorder recorder;
  std::uint32_t heldModifiers = 0;
  TPendingRelease pending;
  // What each held key was reported as when it went down, by X keycode: its repeats and its
  // release say the same, even when NumLock changed meanwhile.
  std::array<TWindowsKey, 256> heldAs{};
};

TLibraryState& State() {
  static TLibraryState state;
  return state;
}

std::uint32_t ModifierBit(std::uint8_t vk) {
  switch (vk) {
    case 0xA2: return kHeldLeftCtrl;
    case 0xA3: return kHeldRightCtrl;
    case 0xA0: return kHeldLeftShift;
    case 0xA1: return kHeldRightShift;
    case 0xA4: return kHeldLeftAlt;
    case 0xA5: return kHeldRightAlt;
    case 0x5B: return kHeldLeftWin;
    case 0x5C: return kHeldRightWin;
    default: return 0;
  }
}

void LetKeysPassAgain();

template <typename TRecord>
void Deliver(const THookSlot& slot, std::uint32_t message, const TRecord& record) {
  if (!slot.callback || !slot.receiver) return;
  const TUiHookCallback callback = slot.callback;
  void* context = slot.context;
  const bool swallowing = slot.swallow;
  QMetaObject::invokeMethod(
      slot.receiver,
      [callback, context, message, record, swallowing] {
        TRecord copy = record;
        std::uint8_t blocked = 0;
        callback(context, 0, message, &copy, &blocked);
        if constexpr (std::is_same_v<TRecord, TKBDLLHOOKSTRUCT>) {
          if (swallowing && !blocked && !(copy.flags & kLLKHF_UP) && !ModifierBit(static_cast<std::uint8_t>(copy.vkCode)))
            LetKeysPassAgain();
        }
      },
      Qt::QueuedConnection);
}

// The key as it is reported: by its meaning at its press, kept until its release.
TWindowsKey KeyOf(TLibraryState& s, const TRawInputEvent& e) {
  if (e.detail >= s.heldAs.size()) return WindowsKeyFromXKeycode(e.detail);
  TWindowsKey& held = s.heldAs[e.detail];
  const TWindowsKey key = held.vkCode ? held : WindowsKeyFromXKeycode(e.detail, e.keysym);
  held = e.type == 3 ? TWindowsKey{} : key;
  return key;
}

// Called with the state locked.
void DeliverKey(TLibraryState& s, const TRawInputEvent& e) {
  const TWindowsKey key = KeyOf(s, e);
  if (key.vkCode == 0) return;
  const bool released = e.type == 3;
  const std::uint32_t bit = ModifierBit(key.vkCode);
  if (released) s.heldModifiers &= ~bit;
  else s.heldModifiers |= bit;
  TKBDLLHOOKSTRUCT record{};
  record.vkCode = key.vkCode;
  record.scanCode = key.scanCode;
  record.flags = (key.extended ? std::uint32_t{kLLKHF_EXTENDED} : 0u) | (released ? std::uint32_t{kLLKHF_UP} : 0u);
  record.time = e.time;
  record.heldModifiers = s.heldModifiers;
  Deliver(s.keyboard, released ? 0x101u : 0x100u, record);
}

void DeliverPointer(TLibraryState& s, const TRawInputEvent& e) {
  TMSLLHOOKSTRUCT record{};
  record.pt = {e.rootX, e.rootY};
  record.time = e.time;
  std::uint32_t message = 0;
  std::int16_t high = 0;
  const bool press = e.type == 4;
  if (e.type == 6) {
    message = kWM_MOUSEMOVE;
  } else {
    switch (e.detail) {
      case 1: message = press ? kWM_LBUTTONDOWN : kWM_LBUTTONUP; break;
      case 2: message = press ? kWM_MBUTTONDOWN : kWM_MBUTTONUP; break;
      case 3: message = press ? kWM_RBUTTONDOWN : kWM_RBUTTONUP; break;
      case 4: case 5: case 6: case 7:
        if (!press) return;  // a wheel step arrives as a press/release pair: report it once
        message = e.detail <= 5 ? kWM_MOUSEWHEEL : kWM_MOUSEHWHEEL;
        high = (e.detail == 4 || e.detail == 7) ? 120 : -120;
        break;
      case 8: case 9:
        message = press ? kWM_XBUTTONDOWN : kWM_XBUTTONUP;
        high = e.detail == 8 ? 1 : 2;
        break;
      default: return;
    }
  }
  record.mouseData = static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
  Deliver(s.mouse, message, record);
}

void FlushPendingRelease(TLibraryState& s) {
  if (!s.pending.valid) return;
  s.pending.valid = false;
  DeliverKey(s, s.pending.event);
}

// Record thread.
void OnRawEvent(const TRawInputEvent& e) {
  TLibraryState& s = State();
  std::lock_guard guard(s.lock);
  if (e.type == 2 || e.type == 3) {
    if (s.pending.valid && e.type == 2 && e.detail == s.pending.event.detail && e.time == s.pending.event.time) {
      s.pending.valid = false;  // auto-repeat: drop the release, report the press as a repeat
    } else {
      FlushPendingRelease(s);
    }
    if (e.type == 3) {
      s.pending = {true, e};
      return;
    }
    DeliverKey(s, e);
    return;
  }
  FlushPendingRelease(s);
  DeliverPointer(s, e);
}

void OnInitialKeys(const std::uint8_t (&keymap)[32]) {
  TLibraryState& s = State();
  std::lock_guard guard(s.lock);
  s.heldModifiers = 0;
  for (unsigned keycode = 8; keycode < 256; ++keycode) {
    if (keymap[keycode / 8] & (1u << (keycode % 8))) s.heldModifiers |= ModifierBit(WindowsKeyFromXKeycode(keycode).vkCode);
  }
}

// A release that no press followed within this time is a real release.
constexpr int kRepeatPairWindowMs = 25;

int PendingTimeout() {
  TLibraryState& s = State();
  std::lock_guard guard(s.lock);
  return s.pending.valid ? kRepeatPairWindowMs : -1;
}

void OnIdle() {
  TLibraryState& s = State();
  std::lock_guard guard(s.lock);
  FlushPendingRelease(s);
}

void LetKeysPassAgain() {
  TLibraryState& s = State();
  {
    std::lock_guard guard(s.lock);
    if (!s.keyboard.swallow) return;
    s.keyboard.swallow = false;
  }
  s.recorder.ReleaseKeyboardGrabLater();
}

std::int32_t Enable(THookSlot TLibraryState::*which, TUiHookCallback callback, void* context, bool swallow) {
  TLibraryState& s = State();
  QObject* old = nullptr;
  {
    std::lock_guard guard(s.lock);
    old = (s.*which).receiver;
    s.*which = THookSlot{callback, context, new QObject, swallow};
  }
  delete old;
  // Started outside the lock: the initial-keys callback takes it.
  if (!s.recorder.Running() && !s.recorder.Start(OnRawEvent, OnInitialKeys, PendingTimeout, OnIdle)) {
    std::lock_guard guard(s.lock);
    delete (s.*which).receiver;
    s.*which = THookSlot{};
    return 0;
  }
  if (which == &TLibraryState::keyboard) s.recorder.SetKeyboardGrab(swallow);
  return 1;
}

void Disable(THookSlot TLibraryState::*which) {
  TLibraryState& s = State();
  QObject* receiver = nullptr;
  bool idle = false;
  {
    std::lock_guard guard(s.lock);
    receiver = (s.*which).receiver;
    s.*which = THookSlot{};
    idle = !s.keyboard.callback && !s.mouse.callback;
    if (idle) {
      s.pending.valid = false;
      s.heldAs = {};  // the recorder stops: a release it does not see cannot clear its key
    }
  }
  delete receiver;  // drops every delivery still queued for it
  if (which == &TLibraryState::keyboard) s.recorder.SetKeyboardGrab(false);
  if (idle) s.recorder.Stop();
}

}  // namespace
}  // namespace quorv::hook

using quorv::hook::TLibraryState;

extern "C" {

__attribute__((visibility("default"))) std::int32_t EnableKeyboardHook(TUiHookCallback callback, void* context,
                                                                      std::int32_t mode) {
  return quorv::hook::Enable(&TLibraryState::keyboard, callback, context, mode == kHookSwallowKeys);
}

__attribute__((visibility("default"))) void DisableKeyboardHook() {
  quorv::hook::Disable(&TLibraryState::keyboard);
}

__attribute__((visibility("default"))) std::int32_t EnableMouseHook(TUiHookCallback callback, void* context,
                                                                   std::int32_t) {
  return quorv::hook::Enable(&TLibraryState::mouse, callback, context, false);
}

__attribute__((visibility("default"))) void DisableMouseHook() { quorv::hook::Disable(&TLibraryState::mouse); }
}
