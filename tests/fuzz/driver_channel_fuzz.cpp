// The driver channel's replies come from whatever serves the channel's socket. Whatever
// frames come back (none, short, long, several), a request ends with a result and never
// hands back more output than was asked for.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/driver_channel.h"
#include "platform/runtime_folder.h"
#include "tests/fuzz/fuzz_fields.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/scripted_peer.h"

namespace {

constexpr const char* kDevice = "usbkvtd00001";

quorv::fuzz::TScriptedPeer& Driver() {
  static auto* peer = [] {
    (void)quorv::fuzz::Sandbox();
    const auto path = quorv::platform::DriverChannelPath(kDevice);
    if (!path) std::abort();
    return new quorv::fuzz::TScriptedPeer(*path);  // lives for the whole run
  }();
  return *peer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorv::fuzz::TScriptedPeer& driver = Driver();
  quorv::fuzz::TFields fields(data, size);
  const std::uint32_t outputLength = fields.Byte() | fields.Byte() << 8;
  const auto input = fields.NextBytes();
  // The frames the driver sends back after the request; an input may give none.
  std::vector<quorv::fuzz::TFrame> replies;
  while (!fields.Empty() && replies.size() < 4) replies.push_back(fields.NextBytes());
  driver.Start({replies});
  std::vector<std::uint8_t> output;
  (void)quorv::platform::DriverIoControl(kDevice, 0x80008004, input, outputLength, output);
  driver.Finish();
  if (output.size() > outputLength) std::abort();
  return 0;
}
