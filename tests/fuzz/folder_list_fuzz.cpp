// The folder list (user-dirs.dirs) is the user's file, written by desktop tools or by hand.
// Whatever it holds, the documents folder found in it is an absolute path or none.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto folder = quorv::platform::DocumentsFolderInUserDirs(text, "/home/someone");
  if (folder && !folder->is_absolute()) std::abort();
  return 0;
}
