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
}  // namespace

extern "C" {
__attribute__((visibility("default"))) std::int32_t EnableKeyboardHook(TUiHookCallback cb, void* ctx, std::int32_t) {
  keyboard = {cb, ctx};
  ++enableCalls;
  return 1;
}
__attribute__((visibility("default"))) void DisableKeyboardHook() { keyboard = {}; }
__attribute__((visibility("default"))) std::int32_t EnableMouseHook(TUiHookCallback cb, void* ctx, std::int32_t) {
  mouse = {cb, ctx};
  ++enableCalls;
  return 1;
}
__attribute__((visibility("default"))) void DisableMouseHook() { mouse = {}; }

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
}
