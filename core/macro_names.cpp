/*
 * Turns caller UTF-8 names into the UTF-16 units that macro and set records hold, cut to each
 * field's length. It also reads stored names back and supplies the ASCII case folding and
 * file-name cleaning applied to those units.
 */
#include "core/macro_names.h"

#include "platform/utf16.h"

namespace quorv {
namespace {

// Counts UTF-16 units, not characters, and cuts at exactly limit units.
std::u16string Cut(std::u16string units, std::size_t limit) {
  if (units.size() > limit) units.resize(limit);
  return units;
}

}  // namespace

std::u16string StoredMacroName(const TMACROKEYINFO& macro) {
  // Stops at the first zero unit or at the field's end, so a name filling every unit is read
  // without a terminator.
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(kMaxMacroNameLength) && macro.szMacroName[length] != 0) ++length;
  return std::u16string(macro.szMacroName, length);
}

std::u16string MacroNameUnits(std::string_view name) {
  return Cut(platform::Utf8ToUtf16(name), kMaxMacroNameLength);
}

std::u16string MacroSetNameUnits(std::string_view name) {
  return Cut(platform::Utf8ToUtf16(name), kMacroSetNameUnits);
}

std::u16string FoldAsciiCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& unit : folded) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
  }
  return folded;
}

bool SameMacroSetName(std::u16string_view a, std::u16string_view b) {
  // Folding keeps the length, so unequal sizes return false before any folded copy is made.
  return a.size() == b.size() && FoldAsciiCase(a) == FoldAsciiCase(b);
}

std::u16string SafeFileNameUnits(std::u16string_view name) {
  static constexpr std::u16string_view kRefused = u"/\\:*?\"<>|";
  std::u16string safe(name);
  for (char16_t& unit : safe) {
    // Each refused unit becomes one underscore and the length stays the same; for example, "a/b:c"
    // becomes "a_b_c".
    if (unit < 0x20 || unit == 0x7F || kRefused.find(unit) != std::u16string_view::npos) unit = u'_';
  }
  return safe;
}

}  // namespace quorv
