#pragma once
// The firmware update without its window: finds the mouse or its boot loader, switches the
// mouse over, writes the image in blocks, reads it back, compares and lets the boot loader
// finish. The device calls and the waits are injected, so the sequence runs the same
// against the real devices, the virtual mouse or a recording stand-in in a test.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/firmware_bin_info.h"
#include "platform/win_error.h"

namespace quorv {

using platform::WinError;

class TuiHIDData;

// What the update does to the devices.
class TFirmwareDeviceAccess {
 public:
  virtual ~TFirmwareDeviceAccess() = default;
  virtual bool MousePresent() = 0;
  virtual bool BootLoaderPresent() = 0;
  virtual WinError SwitchToBootLoader() = 0;                                          // command 6 (1, 0)
  virtual WinError StartBoot() = 0;                                                   // command 4
  virtual WinError WriteBlock(std::span<const std::uint8_t> data, std::uint16_t wordAddress) = 0;  // command 2
  virtual WinError ReadBlock(std::span<std::uint8_t> buffer, std::uint16_t wordAddress) = 0;       // command 3
  virtual WinError ConfirmImage() = 0;                                                // command 5 (A0 00)
  virtual WinError FinishBoot() = 0;                                                  // command 1
  // The stretch of one update: the devices found may be kept open from its start to its
  // end instead of being found and opened for every block. They always pair.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The devices through the two HID components of the update window and the command layer.
class THidFirmwareDevices : public TFirmwareDeviceAccess {
 public:
  static constexpr const char* kBootLoaderId = "hid\\vid_04d9&pid_b0d2";

  THidFirmwareDevices(TuiHIDData& device, TuiHIDData& boot) : device_(device), boot_(boot) {}
  bool MousePresent() override;
  bool BootLoaderPresent() override;
  WinError SwitchToBootLoader() override;
  WinError StartBoot() override;
  WinError WriteBlock(std::span<const std::uint8_t> data, std::uint16_t wordAddress) override;
  WinError ReadBlock(std::span<std::uint8_t> buffer, std::uint16_t wordAddress) override;
  WinError ConfirmImage() override;
  WinError FinishBoot() override;
  // Both components keep what they find open for the update: the mouse for its presence
  // test and the switch, the boot loader for its presence test and every block.
  void BeginUpdate() override;
  void EndUpdate() override;

 private:
  TuiHIDData& device_;
  TuiHIDData& boot_;
};

// The waits of the sequence, in milliseconds.
struct TFirmwareTiming {
  int SwitchWait = 5000;   // after command 6, for the mouse to restart as its boot loader
  int SwitchStep = 200;    // ... in steps of this
  int FindWindow = 5000;   // then the boot loader is looked for during this long
  int FindRetry = 1000;    // ... this long apart
  int BlockPause = 1;      // after every block written or read
  int FinishPause = 50;    // between commands 5 and 1
};

enum class TFirmwareOutcome {
  Completed,
  NotFound,     // neither the mouse nor its boot loader, or the boot loader never came
  CheckError,   // a block could not be written or read, or the read-back differs
  BootFailed,   // the boot loader reported a failed erase or an incompatible image
};

// The boot loader's status as its input report 7 tells it: 1 erase failed, 0 erase done,
// 241 image not compatible, 240 image compatible.
inline constexpr std::uint32_t kBootEraseFailed = 1;
inline constexpr std::uint32_t kBootIncompatible = 241;
inline constexpr std::uint32_t kBootCompatible = 240;

class TFirmwareUpdater {
 public:
  // `pause` waits that many milliseconds while the program keeps handling its events
  // (the boot loader's status reports among them).
  TFirmwareUpdater(TFirmwareDeviceAccess& devices, std::function<void(int ms)> pause);

  TFirmwareTiming Timing;
  // Status label 1 (prepare), 2 (download) or 3 (check) gets the untranslated text.
  std::function<void(int label, const std::string& text)> OnStatus;

  // The boot loader's debug line for each status report, as its makers' tools word it
  // (written to the error output too). Default: nothing more.
  std::function<void(const std::string& text)> OnDebugText;

  // One input report of the boot loader (report id and the data after it).
  void BootReport(std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size);
  std::uint32_t FBootSystemStatus = 0;

  // Runs the whole update of `image` (FBINSIZE already checked by LoadFirmwareImage).
  TFirmwareOutcome Run(const TFIRMWARE_BIN_INFO& image);

 private:
  bool FindBootLoader();
  bool WaitForBootLoader();
  bool BootReportedFailure() const;
  static void NoteUnanswered(const char* command, WinError result);
  void Status(int label, const std::string& text);
  void DebugText(const char* text);

  TFirmwareDeviceAccess& devices_;
  std::function<void(int ms)> pause_;
};

}  // namespace quorv
