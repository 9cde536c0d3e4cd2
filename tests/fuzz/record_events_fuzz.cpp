// Events recorded from the X server come as the server sends them, of any length. Decoding
// one reads only the bytes there are, and takes a type of the core protocol's range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hooklib/x11_record_event.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the given length, so a read past it is caught.
  const std::vector<unsigned char> bytes(data, data + size);
  const auto event = quorv::hook::DecodeRecordedEvent(bytes.data(), bytes.size());
  if (size < 24) {
    if (event) std::abort();
    return 0;
  }
  if (!event || event->type < 0 || event->type > 0x7F || event->detail != bytes[1]) std::abort();
  std::int16_t rootX = 0;
  std::memcpy(&rootX, bytes.data() + 20, 2);
  if (event->rootX != rootX || (size < 30 && event->state != 0)) std::abort();
  return 0;
}
