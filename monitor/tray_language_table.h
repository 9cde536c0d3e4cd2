#pragma once
// The tray window's own language table, carried inside QUORVMON (a language stream in the
// layout of "ui.local"). The window's language component reads it after "ui.local", so its
// languages, "CH" and "US", follow those of the file. Made from resources/language/monitor
// by tools/language-pack.
#include <cstdint>
#include <span>

namespace quorv {

extern const unsigned char kTrayLanguageTable[];
extern const unsigned long kTrayLanguageTableSize;

inline std::span<const std::uint8_t> TrayLanguageTable() {
  return {reinterpret_cast<const std::uint8_t*>(kTrayLanguageTable), kTrayLanguageTableSize};
}

}  // namespace quorv
