#pragma once
// Texts inside stored records are fixed arrays of UTF-16 code units (char16[n]).
// Readers take the units up to the first zero or, without one, all n; writers store at
// most n-1 characters and a zero, except the few fields that are written full.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace quorv {

template <std::size_t N>
std::u16string ReadText16(const char16_t (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return std::u16string(field, length);
}

// Stores at most N-1 units followed by a zero; the units after the zero are cleared too,
// so a shorter text never leaves pieces of the previous one behind.
template <std::size_t N>
void WriteText16(char16_t (&field)[N], std::u16string_view text) {
  const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  for (std::size_t i = 0; i < N; ++i) field[i] = i < length ? text[i] : 0;
}

// For the fields written full: up to N units, with a terminator only when there is room.
template <std::size_t N>
void WriteText16Full(char16_t (&field)[N], std::u16string_view text) {
  const std::size_t length = text.size() < N ? text.size() : N;
  for (std::size_t i = 0; i < N; ++i) field[i] = i < length ? text[i] : 0;
}

template <std::size_t N>
std::string ReadText(const char16_t (&field)[N]) {
  return platform::Utf16ToUtf8(ReadText16(field));
}

template <std::size_t N>
void WriteText(char16_t (&field)[N], std::string_view utf8) {
  WriteText16(field, platform::Utf8ToUtf16(utf8));
}

}  // namespace quorv
