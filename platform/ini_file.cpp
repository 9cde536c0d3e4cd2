/*
 * Reads, queries, edits and writes INI text kept as an ordered list of sections, each holding
 * key=value entries in file order. Load reads the whole file, decodes it and passes the text to
 * Parse, which trims, drops comment lines and unquotes values. Lookups compare section and key
 * names case-insensitively and use the first match, so later repeats are kept but hidden; only
 * ReadSectionLines shows them. WriteString changes the first matching entry or appends a new one.
 * ToText quotes values so that parsing its output gives back the same values.
 */
#include "platform/ini_file.h"

#include <cctype>
#include <charconv>
#include <climits>

#include "platform/atomic_file.h"
#include "platform/utf16.h"

namespace quorv::platform {
namespace {

// Strips only space, tab and CR, because Parse has already split lines at LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The profile-string functions drop one pair of surrounding quotes from a value.
std::string_view Unquote(std::string_view s) {
  // Both ends must carry the same quote character: "'x'" becomes "x", while "\"x'" and a lone
  // quote stay as they are.
  if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\''))) {
    s = s.substr(1, s.size() - 2);
  }
  return s;
}

// The reader trims a value and drops one pair of surrounding quotes; a value that either
// would change is quoted, so the quotes come off again and the rest stays as it was.
std::string WrittenValue(const std::string& value) {
  // Example: " a" is written as "\" a\"", which the reader trims and unquotes back to " a".
  // "\"q\"" becomes "\"\"q\"\"" and reads back as "\"q\"".
  if (Trim(value) == value && Unquote(value) == value) return value;
  return "\"" + value + "\"";
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps tolower defined for bytes above 127. Under the default C
    // locale, only ASCII letters fold.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

IniFile IniFile::Load(const std::filesystem::path& path, std::string* error) {
  std::string reason;
  const auto bytes = ReadWholeFile(path, &reason);
  if (!bytes) {
    std::error_code ec;
    // symlink_status counts a dangling link as present, so an error is reported for it. A status
    // lookup that fails counts as absent.
    const bool present = std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
    if (error && present) *error = reason;
    return IniFile();
  }
  return Parse(DecodeTextFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Each line runs up to the next LF. A last line without a newline is taken whole and leaves
    // the text empty.
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Only ';' at the start of a trimmed line marks a comment; '#' does not.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name ("[abc" gives "abc"), and text
      // after ']' is ignored.
      const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // A repeated header, in any case, continues the first section of that name instead of
      // starting a new one. current is reassigned after each push_back, so reallocation of
      // sections_ never leaves it dangling.
      current = ini.FindSection(name);
      if (!current) {
        ini.sections_.push_back(Section{std::string(name), {}});
        current = &ini.sections_.back();
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    // Entries before the first header, and lines without '=', are dropped.
    if (!current || eq == std::string_view::npos) continue;
    // The split is at the first '=', so a value may itself contain '='.
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    current->entries.push_back(Entry{std::string(key), std::string(Unquote(Trim(line.substr(eq + 1))))});
  }
  return ini;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_) {
    if (SameNameIgnoringCase(s.name, name)) return &s;
  }
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // Shares the const lookup; the result points into this non-const object.
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  if (const Section* s = FindSection(section)) {
    for (const Entry& e : s->entries) {
      if (SameNameIgnoringCase(e.key, key)) return e.value;
    }
  }
  return std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::string text = ReadString(section, key, "");
  std::string_view digits = text;
  // Accepts "+42" as 42. Because from_chars must consume every character, "0x10", "12abc" and
  // values outside int's range all give the default.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return defaultValue;
  return value;
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  if (const Section* s = FindSection(section)) {
    for (const Entry& e : s->entries) {
      if (SameNameIgnoringCase(e.key, key)) return true;
    }
  }
  return false;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : ReadSectionValues(section)) keys.push_back(key);
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  const Section* s = FindSection(section);
  if (!s) return values;
  for (const Entry& e : s->entries) {
    bool seen = false;
    // Keeps the first occurrence of each key, with its spelling and value, matching what
    // ReadString returns.
    for (const auto& v : values) seen = seen || SameNameIgnoringCase(v.first, e.key);
    if (!seen) values.emplace_back(e.key, e.value);
  }
  return values;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionLines(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> lines;
  if (const Section* s = FindSection(section)) {
    for (const Entry& e : s->entries) lines.emplace_back(e.key, e.value);
  }
  return lines;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  // Only the first matching entry is changed, and its key spelling stays. Later repeats remain in
  // the file but stay hidden behind it.
  for (Entry& e : s->entries) {
    if (SameNameIgnoringCase(e.key, key)) {
      e.value = std::string(value);
      return;
    }
  }
  s->entries.push_back(Entry{std::string(key), std::string(value)});
}

std::string IniFile::ToText() const {
  std::string text;
  for (const Section& s : sections_) {
    // Names are written as stored, and each section ends with a blank line.
    text += "[" + s.name + "]\n";
    for (const Entry& e : s.entries) text += e.key + "=" + WrittenValue(e.value) + "\n";
    text += "\n";
  }
  return text;
}

bool IniFile::Save(const std::filesystem::path& path, std::string* error) const {
  const std::string text = ToText();
  return WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace quorv::platform
