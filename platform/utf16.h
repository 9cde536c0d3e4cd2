#pragma once
// UTF-8 <-> UTF-16 conversion. The stored records and the Windows-born files keep their texts
// in UTF-16 code units; the rest of the program works in UTF-8. Unpaired surrogates and
// invalid UTF-8 become U+FFFD rather than failing, since the data comes from files we do not control.
#include <string>
#include <string_view>

namespace quorv::platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes a whole text file held in memory: UTF-16LE with BOM, UTF-8 with or without BOM.
std::string DecodeTextFile(std::string_view bytes);

}  // namespace quorv::platform
