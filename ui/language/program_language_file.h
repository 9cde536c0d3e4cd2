#pragma once
// The program's language file ("ui.local" in the program folder), which the language
// component of every window reads when it is made. It is read once and shared while the
// file stays as it was, and a start reads it beside the application's connection to the
// display, before its first window asks for it.
#include <memory>
#include <optional>
#include <string>

#include "ui/language/ui_language.h"

namespace quorv {

struct TProgramLanguageFile {
  bool Found = false;                                  // without a file the windows show their sources
  std::optional<TuiLanguage::TLanguageTables> Tables;  // none when the file could not be read
  std::string Error;                                   // why it could not
};

// The file as it is now; may be called on any thread.
std::shared_ptr<const TProgramLanguageFile> ProgramLanguageFile();

}  // namespace quorv
