// Scripted hook library for tests: remembers the enabled callbacks and calls them when the
// test plays an event, returning the blocked flag the callback left.
#include "hooklib/ui_hook_api.h"

namespace {
struct TSlot {
  TUiHookCallback callback = nullptr;
  void* context = nullptr;
};
TSlot keyboard, mouse;
int enableCalls = 0;
std::int32_t keyboardMode = -1;  // the third argument of the last keyboard enable
}  // namespace

extern "C" {
__attribute__((visibility("default"))) std::int32_t EnableKeyboardHook(TUiHookCallback cb, void* ctx,
                                                                      std::int32_t mode) {
  keyboard = {cb, ctx};
  keyboardMode = mode;
  ++enableCalls;
  return 1;
}
__attribute__((visibility("default"))) void DisableKeyboardHook() { keyboard = {}; }
__attribute__((visibility("default"))) std::int32_t EnableMouseHook(TUiHookCallback cb, void* ctx, std::int32_t) {
  mouse = {cb, ctx};
  ++enableCalls;
  return 1;
}
#ifndef QUORV_HOOK_SCRIPT_WITHOUT_DISABLE_MOUSE
__attribute__((visibility("default"))) void DisableMouseHook() { mouse = {}; }
#endif

// Returns the blocked flag, or -1 when no hook of that kind is enabled.
__attribute__((visibility("default"))) int ScriptKeyboard(std::int32_t code, std::uint32_t message,
                                                          TKBDLLHOOKSTRUCT record) {
  if (!keyboard.callback) return -1;
  std::uint8_t blocked = 0;
  keyboard.callback(keyboard.context, code, message, &record, &blocked);
  return blocked;
}
__attribute__((visibility("default"))) int ScriptMouse(std::uint32_t message, TMSLLHOOKSTRUCT record) {
  if (!mouse.callback) return -1;
  std::uint8_t blocked = 0;
  mouse.callback(mouse.context, 0, message, &record, &blocked);
  return blocked;
}
__attribute__((visibility("default"))) int ScriptEnableCalls() { return enableCalls; }
// 1 while a keyboard hook is enabled; lets a test look without playing an event.
__attribute__((visibility("default"))) int ScriptKeyboardHooked() { return keyboard.callback ? 1 : 0; }
// How the enabled keyboard hook takes the keys (kHookObserveKeys, kHookSwallowKeys), -1 when none is.
__attribute__((visibility("default"))) int ScriptKeyboardMode() { return keyboard.callback ? keyboardMode : -1; }
}
