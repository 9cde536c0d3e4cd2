#include "config/firmware_updater.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/device_commands.h"
#include "core/ui_hid_data.h"

namespace quorv {
namespace {

constexpr USAGE_AND_PAGE kMouseCollection{1, 0xFFA0};
constexpr USAGE_AND_PAGE kBootCollection{1, 0xFFA1};

bool Exists(TuiHIDData& component, USAGE_AND_PAGE collection, const std::string& deviceId) {
  auto param = std::make_unique<THIDDataParam>();
  param->UsageAndPage = collection;
  param->DeviceID = deviceId;
  return component.IsDeviceExist(*param);
}

}  // namespace

bool THidFirmwareDevices::MousePresent() {
  // The mouse is looked for by the first hardware id of the include list; without one
  // the id stays empty, which takes any mouse collection by the list's rule.
  const auto& list = device_.GetHIDDeviceList();
  return Exists(device_, kMouseCollection, list.empty() ? std::string() : list.front());
}

bool THidFirmwareDevices::BootLoaderPresent() { return Exists(boot_, kBootCollection, kBootLoaderId); }
WinError THidFirmwareDevices::SwitchToBootLoader() { return SendControlCommand(device_, 1, 0); }
WinError THidFirmwareDevices::StartBoot() { return SendBootCommand4(boot_); }
WinError THidFirmwareDevices::WriteBlock(std::span<const std::uint8_t> data, std::uint16_t wordAddress) {
  return WriteFirmwareBlock(boot_, data, wordAddress);
}
WinError THidFirmwareDevices::ReadBlock(std::span<std::uint8_t> buffer, std::uint16_t wordAddress) {
  return ReadFirmwareBlock(boot_, buffer, wordAddress);
}
WinError THidFirmwareDevices::ConfirmImage() { return SendBootCommand5(boot_); }
WinError THidFirmwareDevices::FinishBoot() { return SendBootCommand1(boot_); }

void THidFirmwareDevices::BeginUpdate() {
  device_.BeginKeepOpen();
  boot_.BeginKeepOpen();
}

void THidFirmwareDevices::EndUpdate() {
  boot_.EndKeepOpen();
  device_.EndKeepOpen();
}

TFirmwareUpdater::TFirmwareUpdater(TFirmwareDeviceAccess& devices, std::function<void(int ms)> pause)
    : devices_(devices), pause_(std::move(pause)) {}

void TFirmwareUpdater::BootReport(std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size) {
  if (reportId != 7 || size != 7 || data == nullptr) return;
  // The debug lines are the boot loader makers' own words, kept as they are so that a log
  // can be compared with theirs.
  if (data[0] == 0xF0 && data[1] == 1) {
    FBootSystemStatus = kBootEraseFailed;
    DebugText(" \u64e6\u9664ROM\u51fa\u9519!");  // " 擦除ROM出错!"
  } else if (data[0] == 0xF0 && data[1] == 2) {
    FBootSystemStatus = 0;
    DebugText("\u64e6\u9664ROM OKKKKKK!");  // "擦除ROM OKKKKKK!"
  } else if (data[0] == 0xF1 && data[1] == 1) {
    FBootSystemStatus = kBootIncompatible;
    DebugText("FIRMWARE \u4e0d\u517c\u5bb9!");  // "FIRMWARE 不兼容!"
  } else if (data[0] == 0xF1 && data[1] == 2) {
    FBootSystemStatus = kBootCompatible;
    DebugText("FIRMWARE \u517c\u5bb9!");  // "FIRMWARE 兼容!"
  }
}

void TFirmwareUpdater::DebugText(const char* text) {
  std::fprintf(stderr, "firmware: %s\n", text);
  if (OnDebugText) OnDebugText(text);
}

void TFirmwareUpdater::Status(int label, const std::string& text) {
  if (OnStatus) OnStatus(label, text);
}

void TFirmwareUpdater::NoteUnanswered(const char* command, WinError result) {
  if (result != 0) std::fprintf(stderr, "firmware: command %s got no answer (error %u)\n", command, result);
}

bool TFirmwareUpdater::BootReportedFailure() const {
  return FBootSystemStatus == kBootEraseFailed || FBootSystemStatus == kBootIncompatible;
}

bool TFirmwareUpdater::FindBootLoader() {
  if (devices_.MousePresent()) {
    devices_.SwitchToBootLoader();
    // The mouse drops off the bus and comes back as its boot loader; it takes a while.
    for (int waited = 0; waited < Timing.SwitchWait; waited += Timing.SwitchStep) pause_(Timing.SwitchStep);
    return WaitForBootLoader();
  }
  return devices_.BootLoaderPresent();
}

bool TFirmwareUpdater::WaitForBootLoader() {
  for (int waited = 0;; waited += Timing.FindRetry) {
    if (devices_.BootLoaderPresent()) return true;
    if (waited >= Timing.FindWindow) return false;
    pause_(Timing.FindRetry);
  }
}

TFirmwareOutcome TFirmwareUpdater::Run(const TFIRMWARE_BIN_INFO& image) {
  struct UpdateStretch {
    TFirmwareDeviceAccess& devices;
    explicit UpdateStretch(TFirmwareDeviceAccess& d) : devices(d) { devices.BeginUpdate(); }
    ~UpdateStretch() { devices.EndUpdate(); }
    UpdateStretch(const UpdateStretch&) = delete;
    UpdateStretch& operator=(const UpdateStretch&) = delete;
  } stretch(devices_);
  // A status left from an earlier run or from before this one must not decide this run.
  FBootSystemStatus = 0;
  if (!FindBootLoader()) {
    for (int label = 1; label <= 3; ++label) Status(label, "Failed!");
    return TFirmwareOutcome::NotFound;
  }
  Status(1, "OK!");
  devices_.StartBoot();

  const std::size_t binSize = std::min<std::size_t>(image.FBINSIZE, sizeof image.FBIN);
  const auto plan = FirmwareBlockPlan(static_cast<std::uint32_t>(binSize));
  // A block that fails either way counts as a difference: a read that did not happen must
  // never compare equal.
  bool transferFailed = false;
  for (const auto& block : plan) {
    if (devices_.WriteBlock(std::span(image.FBIN + block.Offset, block.Length), block.WordAddress) != 0) {
      transferFailed = true;
    }
    pause_(Timing.BlockPause);
  }
  auto copy = std::make_unique<TFIRMWARE_BIN_INFO>(image);
  for (const auto& block : plan) {
    if (devices_.ReadBlock(std::span(copy->FBIN + block.Offset, block.Length), block.WordAddress) != 0) {
      transferFailed = true;
    }
    pause_(Timing.BlockPause);
  }
  Status(2, "OK!");
  const std::size_t compared = FirmwareCompareLength(static_cast<std::uint32_t>(binSize));
  if (transferFailed || std::memcmp(image.FBIN, copy->FBIN, compared) != 0) return TFirmwareOutcome::CheckError;
  // A boot loader that said its flash or the image is bad is not told to start it.
  if (BootReportedFailure()) return TFirmwareOutcome::BootFailed;

  // The read-back has confirmed the flash. The finishing commands are sent whatever they
  // return: a boot loader may restart into the mouse before it answers a command that did
  // its work, so a transfer that fails here says nothing about the update.
  NoteUnanswered("5", devices_.ConfirmImage());
  pause_(Timing.FinishPause);
  NoteUnanswered("1", devices_.FinishBoot());
  if (BootReportedFailure()) return TFirmwareOutcome::BootFailed;
  Status(3, "OK!");
  return TFirmwareOutcome::Completed;
}

}  // namespace quorv
