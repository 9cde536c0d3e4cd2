#pragma once
// The scripted hook library (tests/hook_script) in place of libuiHook.so for as long as
// the object lives: hook components load it, a missing-library report is recorded instead
// of shown, and the test plays keyboard and mouse events straight into the enabled
// callbacks.
#include <string>
#include <vector>

#include "hooklib/ui_hook_api.h"

namespace quorv::test {

class ScriptedHookLibrary {
 public:
  // Throws std::runtime_error when the library cannot be loaded.
  ScriptedHookLibrary();
  ~ScriptedHookLibrary();
  ScriptedHookLibrary(const ScriptedHookLibrary&) = delete;
  ScriptedHookLibrary& operator=(const ScriptedHookLibrary&) = delete;

  static const char* Path();

  // Each returns the blocked flag the callback left, or -1 when no hook of that kind is enabled.
  int PlayKey(std::int32_t code, std::uint32_t message, const TKBDLLHOOKSTRUCT& record) const;
  int PlayMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& record) const;
  bool KeyboardHooked() const;
  // The third argument the enabled keyboard hook was given, -1 when none is enabled.
  int KeyboardMode() const;
  // How many times a hook was enabled (keyboard and mouse alike) since the library was loaded.
  int EnableCalls() const;

  // "caption: text" of every report a hook component made while this object lived.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void* library_ = nullptr;
  int (*playKey_)(std::int32_t, std::uint32_t, TKBDLLHOOKSTRUCT) = nullptr;
  int (*playMouse_)(std::uint32_t, TMSLLHOOKSTRUCT) = nullptr;
  int (*keyboardHooked_)() = nullptr;
  int (*keyboardMode_)() = nullptr;
  int (*enableCalls_)() = nullptr;
  std::vector<std::string> errors_;
};

}  // namespace quorv::test
