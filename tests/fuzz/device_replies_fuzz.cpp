// The replies of the mouse and of its boot loader come from the device, or from anything
// that claims to be it. Every request the programs make of them (a CPI level, a block of
// device memory, a firmware block read back, the boot loader's status reports) is answered
// here with the fuzzer's bytes, short or long, failed or not. What is read stays within its
// buffer, a level read fits its word, and an update is never reported completed when the
// boot loader said its erase failed or the image does not suit the mouse.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "config/firmware_updater.h"
#include "core/device_commands.h"
#include "core/firmware_bin_info.h"
#include "core/ui_hid_data.h"
#include "platform/hid_backend.h"
#include "tests/fuzz/fuzz_fields.h"

namespace {

using namespace quorv;
using namespace quorv::platform;

// The replies of the current input, taken in order by every feature transfer.
quorv::fuzz::TFields* gReplies = nullptr;

// What the boot loader was given, by word address, so that an input that leaves a reply
// out gets what a sound boot loader answers: the block back as it was written.
std::map<std::uint16_t, std::vector<std::uint8_t>> gFlash;
std::vector<std::uint8_t> gLastRequest;

// Report layout: id, command, address (2), length (2), FA FA, payload.
std::uint16_t Word(std::span<const std::uint8_t> report, std::size_t at) {
  return static_cast<std::uint16_t>(report[at] | report[at + 1] << 8);
}

class TReplyingDevice final : public HidDevice {
 public:
  WinError SetFeature(std::span<const std::uint8_t> report) override {
    gLastRequest.assign(report.begin(), report.end());
    if (report.size() > 8 && report[1] == 2) {
      const std::size_t length = std::min<std::size_t>(Word(report, 4), report.size() - 8);
      gFlash[Word(report, 2)].assign(report.begin() + 8, report.begin() + 8 + static_cast<std::ptrdiff_t>(length));
    }
    return Result();
  }
  WinError GetFeature(std::span<std::uint8_t> report) override {
    const WinError result = Result();
    const auto bytes = gReplies ? gReplies->Next() : std::span<const std::uint8_t>{};
    if (bytes.empty() && gLastRequest.size() > 5 && gLastRequest[1] == 3 && report.size() > 8) {
      const auto& block = gFlash[Word(gLastRequest, 2)];
      std::copy_n(block.begin(), std::min(block.size(), report.size() - 8), report.begin() + 8);
      return result;
    }
    // A device that sends less leaves the rest as it was; never more than the report.
    std::copy_n(bytes.begin(), std::min(bytes.size(), report.size()), report.begin());
    return result;
  }
  WinError WriteOutput(std::span<const std::uint8_t>) override { return Result(); }
  WinError ReadInput(std::vector<std::uint8_t>&, int) override { return ERROR_DEVICE_NOT_CONNECTED; }
  std::size_t MaxButtonUsages() const override { return 0; }
  std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t>) const override { return {}; }

 private:
  // Mostly success: a failed transfer now and then.
  static WinError Result() {
    const std::uint8_t b = gReplies ? gReplies->Byte() : 0;
    return b >= 0xF0 ? static_cast<WinError>(b - 0xEF) : ERROR_SUCCESS;
  }
};

class TReplyingBackend final : public HidBackend {
 public:
  std::vector<HidInterfaceInfo> Enumerate() override {
    return {{"fuzz:mouse", {"HID\\VID_04D9&PID_FA50&REV_0100", "HID\\VID_04D9&PID_FA50"}, {1, 0xFFA0, 8, 0, 2049}},
            {"fuzz:boot", {"HID\\VID_04D9&PID_B0D2"}, {1, 0xFFA1, 8, 0, 2049}}};
  }
  bool Owns(const std::string& path) const override { return path.rfind("fuzz:", 0) == 0; }
  std::unique_ptr<HidDevice> Open(const std::string&, WinError& error) override {
    error = ERROR_SUCCESS;
    return std::make_unique<TReplyingDevice>();
  }
  std::unique_ptr<HidChangeMonitor> CreateChangeMonitor() override { return nullptr; }
};

struct TDevices {
  TDevices() {
    AddHidBackend(std::make_shared<TReplyingBackend>());
    mouse.SetUsageAndPage({1, 0xFFA0});
    boot.SetUsageAndPage({1, 0xFFA1});
  }
  TuiHIDData mouse;
  TuiHIDData boot;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TDevices* devices = new TDevices;  // lives for the whole run
  quorv::fuzz::TFields replies(data, size);
  gReplies = &replies;
  gFlash.clear();
  gLastRequest.clear();

  std::int32_t level = -1;
  if (ReadCurrentCPIIndex(devices->mouse, replies.Byte() % 5, level) == ERROR_SUCCESS && (level < 0 || level > 0xFFFF))
    std::abort();
  std::array<std::uint8_t, 180> memory{};
  (void)ReadDeviceMemory(devices->mouse, memory, 1144);
  TCommandPacket packet{};
  (void)RequestCommandPacket(devices->mouse, packet);

  // A firmware update of a small image. The boot loader's status reports come in during
  // the update's waits, as the readers hand them over; some before it, which must not count.
  THidFirmwareDevices firmware(devices->mouse, devices->boot);
  TFirmwareUpdater* running = nullptr;
  int reportsLeft = replies.Byte() % 8;
  const auto report = [&] {
    if (!running || reportsLeft == 0) return;
    --reportsLeft;
    const auto bytes = replies.NextBytes();
    running->BootReport(replies.Byte() % 2 ? 7 : 8, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  };
  TFirmwareUpdater updater(firmware, [&](int) { report(); });
  running = &updater;
  updater.Timing = {0, 1, 0, 1, 0, 0};
  report();
  auto image = std::make_unique<TFIRMWARE_BIN_INFO>();
  image->FBINSIZE = 4000;
  for (std::size_t i = 0; i < 4000; ++i) image->FBIN[i] = static_cast<std::uint8_t>(i * 7);
  const TFirmwareOutcome outcome = updater.Run(*image);
  const bool failed = updater.FBootSystemStatus == kBootEraseFailed || updater.FBootSystemStatus == kBootIncompatible;
  if (outcome == TFirmwareOutcome::Completed && failed) std::abort();
  gReplies = nullptr;
  return 0;
}
