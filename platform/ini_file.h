#pragma once
// "config.ini"-style files read with the rules of the Windows profile-string functions the
// programs were written against: sections and keys ignore case, the first of a repeated
// key wins, a missing file, section or key gives the caller's default, integers are
// decimal texts (anything else gives the default). Files in UTF-8 (with or without BOM)
// and UTF-16LE with BOM read the same. Saving rewrites the file from its sections and
// keys; comment lines are not kept, and a value that reading would change (spaces at its
// ends, surrounding quotes) is written in quotes, so it reads back as it was.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorv::platform {

class IniFile {
 public:
  IniFile() = default;
  // A missing or unreadable file reads as an empty one. `error`, when given, gets the
  // reason when something is there but cannot be read (a pipe, a folder, no permission);
  // it stays empty for a readable or a missing file.
  static IniFile Load(const std::filesystem::path& path, std::string* error = nullptr);
  static IniFile Parse(std::string_view text);

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Keys of a section in file order (each once), and key=value pairs in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
  // Every key=value line of a section in file order, repeats included.
  std::vector<std::pair<std::string, std::string>> ReadSectionLines(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Writes the file atomically in UTF-8.
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;
  std::string ToText() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);

  std::vector<Section> sections_;
};

// Case-insensitive comparison of ASCII names, as the profile-string functions compare.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quorv::platform
