#pragma once
// How macro and macro set names are stored and compared. Names live in fixed UTF-16
// fields: a macro name holds up to 50 units, a set name up to 30. A given name is cut to
// its field before it is stored or compared, so a name that is too long can neither slip
// past the uniqueness test nor miss the entry that was stored for it.
//
// Macro names compare exactly; set names ignore the case of A to Z and of nothing else,
// so "défaut" and "DÉFAUT" stay two different sets.
#include <string>
#include <string_view>

#include "core/records.h"

namespace quorv {

constexpr std::size_t kMacroSetNameUnits = 30;

// The name of a macro as stored: up to its terminator or 50 units.
std::u16string StoredMacroName(const TMACROKEYINFO& macro);
// A caller's UTF-8 name as it would be stored in a macro (at most 50 units).
std::u16string MacroNameUnits(std::string_view name);
// A caller's UTF-8 name as it would be stored in a set record (at most 30 units).
std::u16string MacroSetNameUnits(std::string_view name);

// Upper-cases a to z only; every other unit stays as it is.
std::u16string FoldAsciiCase(std::u16string_view text);
bool SameMacroSetName(std::u16string_view a, std::u16string_view b);

// A macro name made safe as a single file name component: path separators, control
// characters and the characters other systems refuse in file names become "_".
std::u16string SafeFileNameUnits(std::u16string_view name);

}  // namespace quorv
