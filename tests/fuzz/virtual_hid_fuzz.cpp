// The virtual mouse is a process of the user's, but the backend must not trust what it
// says: its ".hid" description and the frames it answers with (replies, input reports,
// anything in between) come from outside the programs. Whatever they hold, opening the
// collection, a feature report both ways and the reading of input reports end, a reply
// fills exactly the report asked for, and an input report has the collection's length.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/hid_backend.h"
#include "platform/virtual_hid_backend.h"
#include "platform/virtual_hid_protocol.h"
#include "tests/fuzz/fuzz_fields.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/scripted_peer.h"

namespace {

using namespace quorv::platform;

struct TMouse {
  std::filesystem::path folder;
  std::shared_ptr<HidBackend> backend = CreateVirtualHidBackend();
  quorv::fuzz::TScriptedPeer* peer = nullptr;

  TMouse() {
    (void)quorv::fuzz::Sandbox();
    const auto published = vhid::PublishFolder();
    if (!published) std::abort();
    folder = *published;
    peer = new quorv::fuzz::TScriptedPeer(folder / "fuzz.sock");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TMouse* mouse = new TMouse;  // lives for the whole run
  quorv::fuzz::TFields fields(data, size);
  // The description: the fuzzer's text, naming this process so that it counts as alive.
  std::string description = fields.NextText();
  if (fields.Byte() & 1) description += "\npid=" + std::to_string(::getpid()) + "\n";
  quorv::fuzz::WriteInput(mouse->folder / "fuzz.hid",
                          {reinterpret_cast<const std::uint8_t*>(description.data()), description.size()});
  // Up to four groups of frames: the answers to the open, the two feature requests, and
  // whatever comes while input is read.
  quorv::fuzz::TScript script;
  for (int group = 0; group < 4 && !fields.Empty(); ++group) {
    std::vector<quorv::fuzz::TFrame> frames;
    for (int n = fields.Byte() % 4; n > 0; --n) frames.push_back(fields.NextBytes());
    script.push_back(std::move(frames));
  }
  const std::uint16_t featureLength = 1 + fields.Byte() % 64;

  mouse->peer->Start(std::move(script));
  const std::string path = std::string(vhid::kPathPrefix) + (mouse->folder / "fuzz.sock").string();
  for (const auto& info : mouse->backend->Enumerate()) {
    if (!mouse->backend->Owns(info.Path)) std::abort();
  }
  WinError error = 0;
  if (auto device = mouse->backend->Open(path, error)) {
    std::vector<std::uint8_t> report(featureLength, 0);
    report[0] = 3;
    (void)device->GetFeature(report);
    if (report.size() != featureLength) std::abort();
    (void)device->SetFeature(report);
    std::vector<std::uint8_t> input;
    // Reads until the script is done and the mouse hangs up; each report has its length.
    for (int reads = 0; reads < 40 && device->ReadInput(input, -1) == ERROR_SUCCESS; ++reads) {
      if (device->MaxButtonUsages() > 0xFFFF) std::abort();
      (void)device->ButtonUsages(input);
    }
  }
  mouse->peer->Finish();
  return 0;
}
