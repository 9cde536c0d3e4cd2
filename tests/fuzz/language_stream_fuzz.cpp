// Fuzz target for the language stream reader ("ui.local" comes from the program folder,
// which a user can replace). A stream that reads must write back to a stream that reads
// to the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/language/language_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = quorv::ReadLanguageStream(std::span<const std::uint8_t>(data, size));
  if (!parsed) return 0;
  const auto written = quorv::WriteLanguageStream(*parsed);
  const auto again = quorv::ReadLanguageStream(written);
  if (!again || !(*again == *parsed)) std::abort();
  return 0;
}
