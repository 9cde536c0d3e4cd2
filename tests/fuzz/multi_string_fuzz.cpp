// A multi-string value (a list of UTF-16 strings, each ended by a zero, the list by an
// empty one) is read back from the per-user store, where anything may have been written
// over it. Decoding any bytes must stay within them, give no empty string, and come back
// the same after it is encoded and decoded again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/driver_install_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv::platform;
  // The bytes in a buffer of exactly their length, so a read past them is seen.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::vector<std::string> strings = DecodeMultiString(bytes);
  for (const std::string& text : strings) {
    if (text.empty()) std::abort();
  }
  if (DecodeMultiString(EncodeMultiString(strings)) != strings) std::abort();
  return 0;
}
