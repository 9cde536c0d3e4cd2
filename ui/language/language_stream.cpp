/*
 * Reads and writes the language stream byte by byte, every integer and code unit low byte first. A
 * StreamCursor holds the only read position and refuses to step past the end. ReadCountedText
 * checks each count against the bytes left before any text is built, and Fail turns a refusal into
 * a message with the offset where the faulty field starts. ReadLanguageStream and
 * WriteLanguageStream mirror each other: line lists are joined with CR LF on writing and split
 * again on reading, so lines that hold no CR or LF come back as they were.
 */
#include "ui/language/language_stream.h"

#include <algorithm>
#include <limits>
#include <utility>  // std::in_range, used by range_error.h

#include "core/range_error.h"

namespace quorv {
namespace {

// A cursor over the stream that never reads past its end.
class StreamCursor {
 public:
  explicit StreamCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return offset_; }
  std::size_t Left() const { return bytes_.size() - offset_; }

  bool ReadInt32(std::int32_t& value) {
    if (Left() < 4) return false;
    // Assembled low byte first: 01 00 00 00 reads as 1, and FF FF FF FF reads as -1 after the
    // cast.
    const std::uint32_t raw = std::uint32_t(bytes_[offset_]) | std::uint32_t(bytes_[offset_ + 1]) << 8 |
                              std::uint32_t(bytes_[offset_ + 2]) << 16 | std::uint32_t(bytes_[offset_ + 3]) << 24;
    value = static_cast<std::int32_t>(raw);
    offset_ += 4;
    return true;
  }

  // Reads `units` UTF-16LE code units; the count was checked by the caller.
  std::u16string ReadText(std::size_t units) {
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) {
      // Each unit is a low byte and then a high byte. The caller's check that units is at most
      // Left() / 2 keeps offset_ + 2 * i + 1 inside the span.
      text[i] = static_cast<char16_t>(bytes_[offset_ + 2 * i] | bytes_[offset_ + 2 * i + 1] << 8);
    }
    offset_ += 2 * units;
    return text;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Always false, so that callers can return its result directly.
bool Fail(std::string* error, const std::string& what, std::size_t offset) {
  if (error) *error = "language stream damaged at byte " + std::to_string(offset) + ": " + what;
  return false;
}

// Reads one count-prefixed text, refusing a count that is negative or longer than what is left.
bool ReadCountedText(StreamCursor& in, const char* what, std::u16string& text, std::string* error) {
  // The offset reported in any message is that of the count, not of the text after it.
  const std::size_t at = in.Offset();
  std::int32_t units = 0;
  if (!in.ReadInt32(units)) return Fail(error, std::string("stream ends inside the length of the ") + what, at);
  if (units < 0) return Fail(error, std::string("negative length of the ") + what, at);
  // Dividing Left() rather than doubling units cannot overflow. With 7 bytes left, 3 units fit and
  // 4 are refused.
  if (static_cast<std::size_t>(units) > in.Left() / 2) {
    return Fail(error, std::string("the ") + what + " (" + std::to_string(units) + " code units) runs past the end", at);
  }
  text = in.ReadText(static_cast<std::size_t>(units));
  return true;
}

void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  // Low byte first, the order ReadInt32 assembles.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(raw >> shift));
}

void AppendCountedText(std::vector<std::uint8_t>& out, std::u16string_view text) {
  // A text too long for an int32 count raises here, before any of its units are appended.
  AppendInt32(out, CheckedNarrow<std::int32_t>(text.size(), "language text length"));
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
}

}  // namespace

std::vector<std::u16string> SplitLanguageLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one ending, so "a\r\nb" gives "a", "b". LF CR counts as two, so "a\n\rb"
    // gives "a", "", "b".
    i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    start = i;
  }
  // A text that closes with a line ending leaves start at its size, so no empty last line is
  // added.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::u16string JoinLanguageLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const auto& line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

void SortLanguageLines(std::vector<std::u16string>& lines) {
  // std::u16string compares by code unit, which is the ordinal order the lists keep.
  std::sort(lines.begin(), lines.end());
  // std::unique drops only neighbouring repeats; the sort has put every repeat next to its twin.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

std::optional<TLanguageStreamData> ReadLanguageStream(std::span<const std::uint8_t> bytes, std::string* error) {
  StreamCursor in(bytes);
  TLanguageStreamData data;
  std::u16string text;
  if (!ReadCountedText(in, "source list", text, error)) return std::nullopt;
  data.Sources = SplitLanguageLines(text);

  // Kept so that a fault in the count is reported at the count's first byte.
  const std::size_t countAt = in.Offset();
  std::int32_t languages = 0;
  if (!in.ReadInt32(languages)) {
    Fail(error, "stream ends inside the number of languages", countAt);
    return std::nullopt;
  }
  // Zero or a negative number means no languages. Each language needs at least its two
  // counts, so a number larger than that is a damaged stream, found before anything is reserved.
  if (languages > 0 && static_cast<std::size_t>(languages) > in.Left() / 8) {
    Fail(error, std::to_string(languages) + " languages cannot fit in the bytes left", countAt);
    return std::nullopt;
  }
  for (std::int32_t i = 0; i < languages; ++i) {
    TLanguageTable table;
    if (!ReadCountedText(in, "language name", table.Name, error)) return std::nullopt;
    if (!ReadCountedText(in, "language table", text, error)) return std::nullopt;
    table.Lines = SplitLanguageLines(text);
    data.Languages.push_back(std::move(table));
  }
  return data;
}

std::vector<std::uint8_t> WriteLanguageStream(const TLanguageStreamData& data) {
  std::vector<std::uint8_t> out;
  AppendCountedText(out, JoinLanguageLines(data.Sources));
  // More languages than an int32 can count raises here, before any table is written.
  AppendInt32(out, CheckedNarrow<std::int32_t>(data.Languages.size(), "number of languages"));
  for (const auto& table : data.Languages) {
    AppendCountedText(out, table.Name);
    AppendCountedText(out, JoinLanguageLines(table.Lines));
  }
  return out;
}

}  // namespace quorv
