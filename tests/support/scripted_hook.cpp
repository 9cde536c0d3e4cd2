/*
 * Loads the scripted hook library with dlopen, resolves its five entry points, and points TuiHook
 * at the same library and at a reporter that collects error lines, so the code under test and the
 * test share one loaded copy. The Play and query methods forward straight to the resolved
 * functions. The destructor clears TuiHook's settings before closing the library.
 */
#include "tests/support/scripted_hook.h"

#include <dlfcn.h>
#include <stdexcept>

#include "core/ui_hook.h"

namespace quorv::test {

// The macro and the file name are adjacent string literals, joined at compile time.
const char* ScriptedHookLibrary::Path() { return QUORV_TEST_PROGRAM_DIR "/libuiHookScript.so"; }

ScriptedHookLibrary::ScriptedHookLibrary() {
  // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than at
  // the first call.
  library_ = dlopen(Path(), RTLD_NOW);
  if (!library_) throw std::runtime_error(std::string("cannot load the scripted hook library: ") + dlerror());
  playKey_ = reinterpret_cast<decltype(playKey_)>(dlsym(library_, "ScriptKeyboard"));
  playMouse_ = reinterpret_cast<decltype(playMouse_)>(dlsym(library_, "ScriptMouse"));
  keyboardHooked_ = reinterpret_cast<decltype(keyboardHooked_)>(dlsym(library_, "ScriptKeyboardHooked"));
  keyboardMode_ = reinterpret_cast<decltype(keyboardMode_)>(dlsym(library_, "ScriptKeyboardMode"));
  enableCalls_ = reinterpret_cast<decltype(enableCalls_)>(dlsym(library_, "ScriptEnableCalls"));
  if (!playKey_ || !playMouse_ || !keyboardHooked_ || !keyboardMode_ || !enableCalls_) throw std::runtime_error("the scripted hook library lacks an entry");
  // TuiHook is set up only after all entry points were found, so a throw above leaves its settings
  // unchanged.
  TuiHook::SetLibraryPath(Path());
  // The reporter captures this, which is why the destructor clears it before the object goes.
  TuiHook::SetErrorReporter([this](const std::string& text, const std::string& caption) {
    errors_.push_back(caption + ": " + text);
  });
}

ScriptedHookLibrary::~ScriptedHookLibrary() {
  TuiHook::SetErrorReporter(nullptr);
  TuiHook::SetLibraryPath("");
  dlclose(library_);
}

int ScriptedHookLibrary::PlayKey(std::int32_t code, std::uint32_t message, const TKBDLLHOOKSTRUCT& record) const {
  return playKey_(code, message, record);
}

int ScriptedHookLibrary::PlayMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& record) const {
  return playMouse_(message, record);
}

// Only a return value of 1 counts as hooked.
bool ScriptedHookLibrary::KeyboardHooked() const { return keyboardHooked_() == 1; }
int ScriptedHookLibrary::KeyboardMode() const { return keyboardMode_(); }
int ScriptedHookLibrary::EnableCalls() const { return enableCalls_(); }

}  // namespace quorv::test
