#include "ui/language/language_text_source.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/atomic_file.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// The meaningful lines of a UTF-8 text file, with their line numbers.
std::optional<std::vector<std::pair<int, std::u16string>>> ReadTextLines(const std::filesystem::path& path,
                                                                          std::string* error) {
  auto bytes = platform::ReadWholeFile(path, error);
  if (!bytes) return std::nullopt;
  const std::string text(bytes->begin(), bytes->end());
  std::vector<std::pair<int, std::u16string>> lines;
  int number = 0;
  for (const auto& line : SplitLanguageLines(platform::Utf8ToUtf16(platform::DecodeTextFile(text)))) {
    ++number;
    if (line.empty() || line.front() == u'#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

std::string Where(const std::filesystem::path& path, int line) {
  return path.filename().string() + ":" + std::to_string(line) + ": ";
}

}  // namespace

std::optional<TLanguageStreamData> BuildLanguageStreamFromFolder(const std::filesystem::path& folder,
                                                                  std::string* error) {
  TLanguageStreamData data;
  const auto sourcesPath = folder / "sources.txt";
  auto sources = ReadTextLines(sourcesPath, error);
  if (!sources) return std::nullopt;
  std::set<std::u16string> known;
  for (const auto& [number, text] : *sources) {
    if (text.find(u'=') != std::u16string::npos) {
      Fail(error, Where(sourcesPath, number) + "a source text holding \"=\" can never be translated");
      return std::nullopt;
    }
    if (!known.insert(text).second) {
      Fail(error, Where(sourcesPath, number) + "source text listed twice");
      return std::nullopt;
    }
    data.Sources.push_back(text);
  }
  SortLanguageLines(data.Sources);

  auto names = ReadTextLines(folder / "languages.txt", error);
  if (!names) return std::nullopt;
  for (const auto& [unused, name] : *names) {
    const auto tablePath = folder / (platform::Utf16ToUtf8(name) + ".txt");
    auto lines = ReadTextLines(tablePath, error);
    if (!lines) return std::nullopt;
    TLanguageTable table{name, {}};
    std::set<std::u16string> keys;
    for (const auto& [number, line] : *lines) {
      const auto eq = line.find(u'=');
      const std::u16string key = eq == std::u16string::npos ? line : line.substr(0, eq);
      if (eq == std::u16string::npos || eq + 1 == line.size()) {
        Fail(error, Where(tablePath, number) + "expected source=translation");
        return std::nullopt;
      }
      if (!known.contains(key)) {
        Fail(error, Where(tablePath, number) + "\"" + platform::Utf16ToUtf8(key) + "\" is not a source text");
        return std::nullopt;
      }
      if (!keys.insert(key).second) {
        Fail(error, Where(tablePath, number) + "\"" + platform::Utf16ToUtf8(key) + "\" translated twice");
        return std::nullopt;
      }
      table.Lines.push_back(line);
    }
    SortLanguageLines(table.Lines);
    data.Languages.push_back(std::move(table));
  }
  return data;
}

std::string LanguageStreamAsCppSource(const std::vector<std::uint8_t>& bytes, const std::string& symbol,
                                      const std::string& headerInclude) {
  std::string out = "// Made by tools/language-pack from resources/language; do not edit by hand.\n";
  out += "#include \"" + headerInclude + "\"\n\nnamespace quorv {\n\n";
  out += "const unsigned char " + symbol + "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
    out += (i % 16 == 0) ? "\n    " : " ";
    out += hex;
  }
  out += "\n};\nconst unsigned long " + symbol + "Size = " + std::to_string(bytes.size()) + ";\n\n}  // namespace quorv\n";
  return out;
}

}  // namespace quorv
