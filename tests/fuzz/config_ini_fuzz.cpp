// "config.ini" sits in the program folder and anyone may edit it. Any bytes must read
// (options, help files, device lists) without harm, and what the ini writer saves must read
// back as the same sections, keys and values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/config_options.h"
#include "platform/ini_file.h"
#include "platform/utf16.h"
#include "tests/fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  const auto file = fuzz::Sandbox() / "bin" / "config.ini";
  fuzz::WriteInput(file, std::span(data, size));
  TOptionsFromConfigFile options;
  TOtherConfig other;
  ReadOptionsFromConfigFile(options, file);
  ReadOtherConfig(other, file);
  for (const auto& [language, help] : other.HelpFile) {
    if (help.empty()) std::abort();  // an empty text removes the language
  }

  const auto ini = platform::IniFile::Parse(
      platform::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size)));
  const auto again = platform::IniFile::Parse(ini.ToText());
  if (again.ReadSections() != ini.ReadSections()) std::abort();
  for (const std::string& section : ini.ReadSections()) {
    if (again.ReadSectionLines(section) != ini.ReadSectionLines(section)) std::abort();
  }
  return 0;
}
