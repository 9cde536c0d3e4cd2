// language-pack: turns a folder of readable language sources into a language stream.
//
//   language-pack <source-folder> <output-file>
//       writes the stream itself (resources/language/ui -> resources/files/ui.local)
//   language-pack --cpp <symbol> <header> <source-folder> <output-file>
//       writes it as a C++ byte array, for tables a program carries inside itself
//       (resources/language/monitor -> monitor/tray_language_table.cpp)
#include <cstdio>
#include <string>

#include "ui/language/language_text_source.h"
#include "platform/atomic_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: language-pack <source-folder> <output-file>\n"
               "       language-pack --cpp <symbol> <header> <source-folder> <output-file>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cpp = argc == 6 && std::string(argv[1]) == "--cpp";
  if (!cpp && argc != 3) return Usage();
  const std::string folder = argv[cpp ? 4 : 1];
  const std::string output = argv[cpp ? 5 : 2];

  std::string error;
  const auto data = quorv::BuildLanguageStreamFromFolder(folder, &error);
  if (!data) {
    std::fprintf(stderr, "language-pack: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes = quorv::WriteLanguageStream(*data);
  if (cpp) {
    const std::string text = quorv::LanguageStreamAsCppSource(bytes, argv[2], argv[3]);
    bytes.assign(text.begin(), text.end());
  }
  if (!quorv::platform::WriteFileAtomically(output, bytes, &error)) {
    std::fprintf(stderr, "language-pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu source texts, %zu languages\n", output.c_str(), data->Sources.size(), data->Languages.size());
  return 0;
}
