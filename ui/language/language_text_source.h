#pragma once
// The readable sources from which the shipped language streams are made ("ui.local" and the
// monitor's embedded table), so that translators edit text files and the binary files are
// always made the same way. A source folder holds, all in UTF-8:
//   sources.txt      one source text per line
//   languages.txt    the language names, one per line, in the order of the stream
//   <name>.txt       per language, lines "source=translation"
// Empty lines and lines starting with "#" are comments. Every translated text must be a
// source text, and a source text may not hold "=" (it could never be looked up).
#include <filesystem>
#include <optional>
#include <string>

#include "ui/language/language_stream.h"

namespace quorv {

std::optional<TLanguageStreamData> BuildLanguageStreamFromFolder(const std::filesystem::path& folder,
                                                                  std::string* error = nullptr);

// The stream as C++ source: a header-less unit defining `symbol` as a byte array and
// `symbol`Size, for tables that a program carries inside itself.
std::string LanguageStreamAsCppSource(const std::vector<std::uint8_t>& bytes, const std::string& symbol,
                                      const std::string& headerInclude);

}  // namespace quorv
