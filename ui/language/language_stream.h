#pragma once
// The language stream: the layout of "ui.local", of files the translation editor writes and
// of the tables that windows carry embedded. No header, version or checksum:
//   int32 N0, N0 UTF-16LE code units of source lines (each ended by CR LF),
//   int32 L, then L times: int32 NL + name, int32 NT + table text ("source=translation" lines).
// All integers are 32-bit signed little-endian; texts have no byte-order mark and no zero.
//
// The reader checks every count against the bytes that are left and builds its result in a
// value of its own, so a damaged or truncated stream is refused whole and callers keep what
// they had. A stream whose counts are right is read as written, whatever its texts hold.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorv {

// One language: its name (a short id such as "0409"; any text is accepted) and its table
// lines, each "source=translation".
struct TLanguageTable {
  std::u16string Name;
  std::vector<std::u16string> Lines;
  bool operator==(const TLanguageTable&) const = default;
};

// What a stream holds: the source list and the languages in stream order.
struct TLanguageStreamData {
  std::vector<std::u16string> Sources;
  std::vector<TLanguageTable> Languages;
  bool operator==(const TLanguageStreamData&) const = default;
};

// Splits a text into lines as the stored lists do: CR LF, a lone CR and a lone LF each end a
// line; a final line without an ending still counts, and an ending at the very end adds no
// empty line.
std::vector<std::u16string> SplitLanguageLines(std::u16string_view text);

// Joins lines, each followed by CR LF.
std::u16string JoinLanguageLines(const std::vector<std::u16string>& lines);

// Sorts lines by UTF-16 code unit (case-sensitive, ordinal) and drops repeated lines, which
// is the order and uniqueness of the lists in memory.
void SortLanguageLines(std::vector<std::u16string>& lines);

// Reads a whole stream. Lines are kept in the order the stream holds them. On any fault
// (a count that is negative or runs past the end, a stream that ends inside a count) the
// result is nullopt and `error` says where.
std::optional<TLanguageStreamData> ReadLanguageStream(std::span<const std::uint8_t> bytes,
                                                      std::string* error = nullptr);

// Writes the stream for `data`, lines in the order given. A text longer than an int32 count
// can describe raises ERangeError.
std::vector<std::uint8_t> WriteLanguageStream(const TLanguageStreamData& data);

}  // namespace quorv
