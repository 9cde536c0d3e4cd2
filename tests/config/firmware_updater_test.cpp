// The update sequence against a recording stand-in for the two devices: which commands go
// out, in what order, with which waits, and what each fault ends in; and against the real
// virtual mouse, how often the devices are looked for and opened.
#include "config/firmware_updater.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

#include "core/ui_hid_data.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

class RecordingDevices : public TFirmwareDeviceAccess {
 public:
  bool Mouse = true;
  bool Boot = false;
  int BootAppearsAfterTests = 1;  // boot loader tests after the switch that still miss
  std::vector<std::uint8_t> Flash = std::vector<std::uint8_t>(65536, 0xFF);
  std::optional<std::size_t> CorruptOffset;
  std::optional<std::size_t> FailReadBlock;
  std::function<void()> OnStartBoot;  // e.g. a status report arriving
  WinError ConfirmResult = 0, FinishResult = 0;
  std::vector<std::string> Calls;
  std::size_t reads = 0;

  bool MousePresent() override {
    Calls.push_back("mouse?");
    return Mouse;
  }
  bool BootLoaderPresent() override {
    Calls.push_back("boot?");
    if (!Boot && switched && BootAppearsAfterTests-- <= 0) Boot = true;
    return Boot;
  }
  WinError SwitchToBootLoader() override {
    Calls.push_back("6");
    switched = true;
    Mouse = false;
    return 0;
  }
  WinError StartBoot() override {
    Calls.push_back("4");
    if (OnStartBoot) OnStartBoot();
    return 0;
  }
  WinError WriteBlock(std::span<const std::uint8_t> data, std::uint16_t word) override {
    Calls.push_back("2@" + std::to_string(word) + "+" + std::to_string(data.size()));
    std::memcpy(Flash.data() + word * 2, data.data(), data.size());
    return 0;
  }
  WinError ReadBlock(std::span<std::uint8_t> buffer, std::uint16_t word) override {
    Calls.push_back("3@" + std::to_string(word) + "+" + std::to_string(buffer.size()));
    if (FailReadBlock && *FailReadBlock == reads++) return platform::ERROR_DEVICE_NOT_CONNECTED;
    std::memcpy(buffer.data(), Flash.data() + word * 2, buffer.size());
    if (CorruptOffset && *CorruptOffset >= word * 2u && *CorruptOffset < word * 2u + buffer.size()) {
      buffer[*CorruptOffset - word * 2] ^= 0xFF;
    }
    return 0;
  }
  WinError ConfirmImage() override {
    Calls.push_back("5");
    return ConfirmResult;
  }
  WinError FinishBoot() override {
    Calls.push_back("1");
    return FinishResult;
  }
  // Where in the calls the update's stretch began and ended.
  std::vector<std::size_t> Begins, Ends;
  void BeginUpdate() override { Begins.push_back(Calls.size()); }
  void EndUpdate() override { Ends.push_back(Calls.size()); }

 private:
  bool switched = false;
};

std::unique_ptr<TFIRMWARE_BIN_INFO> Image(std::uint32_t binSize) {
  auto image = std::make_unique<TFIRMWARE_BIN_INFO>();
  std::memset(image.get(), 0, sizeof(TFIRMWARE_BIN_INFO));
  image->FFLAG = kFirmwareFlag;
  image->FBINSIZE = binSize;
  for (std::size_t i = 0; i < binSize; ++i) image->FBIN[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

struct UpdateRun {
  RecordingDevices devices;
  std::vector<int> pauses;
  std::vector<std::string> statuses;
  std::unique_ptr<TFirmwareUpdater> updater;

  UpdateRun() {
    updater = std::make_unique<TFirmwareUpdater>(devices, [this](int ms) {
      pauses.push_back(ms);
      devices.Calls.push_back("wait " + std::to_string(ms));
    });
    updater->OnStatus = [this](int label, const std::string& text) {
      statuses.push_back(std::to_string(label) + " " + text);
    };
  }
  // The device calls only, without the presence tests and the block pauses.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& call : devices.Calls) {
      if (call == "mouse?" || call == "boot?" || call == "wait 1" || call == "wait 200" || call == "wait 1000") continue;
      out.push_back(call);
    }
    return out;
  }
  int Waited() const {
    int total = 0;
    for (int ms : pauses) total += ms;
    return total;
  }
};

TEST(FirmwareUpdater, TheMouseIsSwitchedAndTheImageWrittenReadBackAndFinishedInOrder) {
  UpdateRun run;
  const auto image = Image(4500);
  EXPECT_EQ(run.updater->Run(*image), TFirmwareOutcome::Completed);
  EXPECT_EQ(run.Commands(), (std::vector<std::string>{"6", "4", "2@0+2000", "2@1000+2000", "2@2000+500", "3@0+2000",
                                                      "3@1000+2000", "3@2000+500", "5", "wait 50", "1"}));
  EXPECT_EQ(run.statuses, (std::vector<std::string>{"1 OK!", "2 OK!", "3 OK!"}));
  // 5000 ms in 200 ms steps after the switch, one missed test and its 1000 ms, one pause
  // per block each way, 50 ms before the last command.
  EXPECT_EQ(std::count(run.pauses.begin(), run.pauses.end(), 200), 25);
  EXPECT_EQ(run.Waited(), 5000 + 1000 + 6 + 50);
  EXPECT_EQ(std::memcmp(run.devices.Flash.data(), image->FBIN, 4500), 0);
}

TEST(FirmwareUpdater, ABootLoaderAlreadyThereStartsAtOnce) {
  UpdateRun run;
  run.devices.Mouse = false;
  run.devices.Boot = true;
  EXPECT_EQ(run.updater->Run(*Image(4000)), TFirmwareOutcome::Completed);
  EXPECT_EQ(run.Commands(), (std::vector<std::string>{"4", "2@0+2000", "2@1000+2000", "3@0+2000", "3@1000+2000", "5",
                                                      "wait 50", "1"}));
  EXPECT_EQ(run.Waited(), 4 + 50);
}

TEST(FirmwareUpdater, ABootLoaderThatNeverComesFailsAfterTheWaitsWithNothingWritten) {
  UpdateRun run;
  run.devices.BootAppearsAfterTests = 1000;
  EXPECT_EQ(run.updater->Run(*Image(4000)), TFirmwareOutcome::NotFound);
  EXPECT_EQ(run.Commands(), std::vector<std::string>{"6"});
  EXPECT_EQ(run.Waited(), 5000 + 5000);
  EXPECT_EQ(run.statuses, (std::vector<std::string>{"1 Failed!", "2 Failed!", "3 Failed!"}));

  UpdateRun none;
  none.devices.Mouse = false;
  EXPECT_EQ(none.updater->Run(*Image(4000)), TFirmwareOutcome::NotFound);
  EXPECT_TRUE(none.Commands().empty());
  EXPECT_EQ(none.Waited(), 0);
}

TEST(FirmwareUpdater, OnlyTheFirst29183BytesOfTheReadBackCount) {
  for (const auto& [offset, outcome] : {std::pair{std::size_t{29182}, TFirmwareOutcome::CheckError},
                                        std::pair{std::size_t{29183}, TFirmwareOutcome::Completed},
                                        std::pair{std::size_t{0}, TFirmwareOutcome::CheckError}}) {
    UpdateRun run;
    run.devices.CorruptOffset = offset;
    EXPECT_EQ(run.updater->Run(*Image(30000)), outcome) << offset;
    const auto commands = run.Commands();
    const bool finished = std::find(commands.begin(), commands.end(), "5") != commands.end();
    EXPECT_EQ(finished, outcome == TFirmwareOutcome::Completed) << offset;
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "1") != commands.end(), finished) << offset;
  }
}

TEST(FirmwareUpdater, AReadThatFailsIsAMismatchAndTheBootLoaderIsNotFinished) {
  UpdateRun run;
  run.devices.FailReadBlock = 1;
  EXPECT_EQ(run.updater->Run(*Image(4500)), TFirmwareOutcome::CheckError);
  const auto commands = run.Commands();
  EXPECT_EQ(commands.back(), "3@2000+500");  // every block is still read
  EXPECT_EQ(run.statuses, (std::vector<std::string>{"1 OK!", "2 OK!"}));
}

TEST(FirmwareUpdater, ABootLoaderThatReportsAFailureIsNotFinishedAndAnEarlierStatusDoesNotCount) {
  const std::uint8_t eraseFailed[7] = {0xF0, 1}, incompatible[7] = {0xF1, 1}, compatible[7] = {0xF1, 2};
  for (const auto* report : {eraseFailed, incompatible}) {
    UpdateRun run;
    run.devices.OnStartBoot = [&] { run.updater->BootReport(7, report, 7); };
    EXPECT_EQ(run.updater->Run(*Image(2000)), TFirmwareOutcome::BootFailed);
    const auto commands = run.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "5"), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "1"), 0);
  }
  UpdateRun stale;
  stale.updater->BootReport(7, incompatible, 7);
  EXPECT_EQ(stale.updater->FBootSystemStatus, kBootIncompatible);
  stale.devices.OnStartBoot = [&] { stale.updater->BootReport(7, compatible, 7); };
  EXPECT_EQ(stale.updater->Run(*Image(2000)), TFirmwareOutcome::Completed);
  EXPECT_EQ(stale.updater->FBootSystemStatus, kBootCompatible);
}

// Once the read-back has confirmed the flash, a finishing command whose transfer fails (a
// boot loader may restart before it answers) does not undo the update: both are still sent
// and the update completes.
TEST(FirmwareUpdater, FinishingCommandsThatGetNoAnswerStillCompleteTheUpdate) {
  constexpr WinError kGone = platform::ERROR_DEVICE_NOT_CONNECTED, kFailed = platform::ERROR_GEN_FAILURE;
  for (const auto& [confirm, finish] : {std::pair{kGone, WinError{0}}, std::pair{WinError{0}, kGone},
                                        std::pair{kFailed, kGone}}) {
    UpdateRun run;
    run.devices.ConfirmResult = confirm;
    run.devices.FinishResult = finish;
    EXPECT_EQ(run.updater->Run(*Image(4000)), TFirmwareOutcome::Completed) << confirm << " " << finish;
    const auto commands = run.Commands();
    EXPECT_EQ(std::vector<std::string>(commands.end() - 3, commands.end()),
              (std::vector<std::string>{"5", "wait 50", "1"}));
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"1 OK!", "2 OK!", "3 OK!"}));
  }
}

// The devices may be kept open for one update: the stretch holds every device call of the
// run and ends however the run ends.
TEST(FirmwareUpdater, EveryOutcomeEndsTheStretchThatHoldsItsDeviceCalls) {
  const std::uint8_t incompatible[7] = {0xF1, 1};
  struct Case {
    const char* name;
    std::function<void(UpdateRun&)> prepare;
    TFirmwareOutcome outcome;
  };
  const Case cases[] = {
      {"completed", [](UpdateRun&) {}, TFirmwareOutcome::Completed},
      {"no device", [](UpdateRun& r) { r.devices.Mouse = false; }, TFirmwareOutcome::NotFound},
      {"mismatch", [](UpdateRun& r) { r.devices.CorruptOffset = 0; }, TFirmwareOutcome::CheckError},
      {"boot failure",
       [&](UpdateRun& r) { r.devices.OnStartBoot = [&r, &incompatible] { r.updater->BootReport(7, incompatible, 7); }; },
       TFirmwareOutcome::BootFailed},
  };
  for (const auto& c : cases) {
    UpdateRun run;
    c.prepare(run);
    EXPECT_EQ(run.updater->Run(*Image(4000)), c.outcome) << c.name;
    EXPECT_EQ(run.devices.Begins, std::vector<std::size_t>{0}) << c.name;
    EXPECT_EQ(run.devices.Ends, std::vector<std::size_t>{run.devices.Calls.size()}) << c.name;
  }
}

TEST(FirmwareUpdater, OnlyReportSevenOfSevenBytesChangesTheStatus) {
  UpdateRun run;
  const std::uint8_t erased[8] = {0xF0, 2}, failed[8] = {0xF0, 1}, other[8] = {0xF2, 1};
  run.updater->BootReport(7, failed, 6);
  run.updater->BootReport(7, failed, 8);
  run.updater->BootReport(8, failed, 7);
  run.updater->BootReport(7, other, 7);
  EXPECT_EQ(run.updater->FBootSystemStatus, 0u);
  run.updater->BootReport(7, failed, 7);
  EXPECT_EQ(run.updater->FBootSystemStatus, kBootEraseFailed);
  run.updater->BootReport(7, erased, 7);
  EXPECT_EQ(run.updater->FBootSystemStatus, 0u);
}

TEST(FirmwareUpdater, EachStatusReportWritesTheBootLoadersOwnDebugLine) {
  UpdateRun run;
  std::vector<std::string> lines;
  run.updater->OnDebugText = [&](const std::string& text) { lines.push_back(text); };
  const std::uint8_t reports[][7] = {{0xF0, 1}, {0xF0, 2}, {0xF1, 1}, {0xF1, 2}, {0xF1, 3}};
  for (const auto& report : reports) run.updater->BootReport(7, report, 7);
  EXPECT_EQ(lines, (std::vector<std::string>{" 擦除ROM出错!", "擦除ROM OKKKKKK!", "FIRMWARE 不兼容!", "FIRMWARE 兼容!"}));
}

// ---------------------------------------------------------------- against the virtual mouse

class FirmwareUpdaterOnTheVirtualMouse : public ::testing::Test {
 protected:
  FirmwareUpdaterOnTheVirtualMouse() {
    platform::InstallDefaultHidBackends();
    updater.Timing = {0, 200, 3000, 50, 1, 50};  // the boot loader is looked for at once
  }

  // Runs the update of `image`; the devices opened and the device searches made meanwhile.
  TFirmwareOutcome Run(const TFIRMWARE_BIN_INFO& image, platform::HidAccessCounters& cost) {
    const auto before = platform::GetHidAccessCounters();
    const TFirmwareOutcome outcome = updater.Run(image);
    cost = platform::GetHidAccessCounters() - before;
    return outcome;
  }

  static std::string Must(const std::vector<std::string>& args) {
    const auto result = test::VirtualMouseProcess::Run(args);
    EXPECT_EQ(result.ExitCode, 0) << args[0] << ": " << result.Err;
    return result.Out;
  }

  test::VirtualMouseProcess mouse;
  TuiHIDData device, boot;
  THidFirmwareDevices devices{device, boot};
  TFirmwareUpdater updater{devices, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};

  void SetUp() override {
    device.SetUsageAndPage({1, 0xFFA0});
    boot.SetUsageAndPage({1, 0xFFA1});
    boot.SetDeviceID(THidFirmwareDevices::kBootLoaderId);
  }
};

// Each device is found and opened once for the update, not once per block: the mouse for
// its presence test and for the switch (two ways of naming it), the boot loader for all of
// its commands. Nothing stays open afterwards.
TEST_F(FirmwareUpdaterOnTheVirtualMouse, EachDeviceIsOpenedOnceForTheWholeUpdate) {
  Must({"boot-delay", "0"});
  const auto image = Image(10000);
  platform::HidAccessCounters cost;
  ASSERT_EQ(Run(*image, cost), TFirmwareOutcome::Completed);
  EXPECT_EQ(cost.Opens, 3u);
  EXPECT_EQ(device.KeptOpenCount() + boot.KeptOpenCount(), 0u);
  EXPECT_EQ(Must({"firmware"}), "mode mouse\nerased yes\nwritten 10000\nconfirmed yes\nupdates 1\n");
}

// A boot loader pulled in the middle: the block that meets the dead handle fails, the
// handle is dropped, and the blocks after it find no device, so the update ends in a check
// error as before. Back again, the next update finds it, opens it once and goes through.
TEST_F(FirmwareUpdaterOnTheVirtualMouse, ABootLoaderPulledHalfwayFailsAndIsFoundAgainByTheNextUpdate) {
  Must({"boot-loader"});
  Must({"boot-fault", "unplug-after", "2"});
  const auto image = Image(10000);
  platform::HidAccessCounters cost;
  EXPECT_EQ(Run(*image, cost), TFirmwareOutcome::CheckError);
  EXPECT_EQ(cost.Opens, 1u);
  EXPECT_GT(cost.Enumerations, 5u);  // every block after the pull looked for the boot loader
  EXPECT_NE(Must({"firmware"}).find("updates 0"), std::string::npos);

  Must({"boot-fault", "none"});
  mouse.Plug();
  EXPECT_EQ(Run(*image, cost), TFirmwareOutcome::Completed);
  EXPECT_EQ(cost.Opens, 1u);
  EXPECT_NE(Must({"firmware"}).find("updates 1"), std::string::npos);
  const auto flash = test::ParseHexBytes(Must({"firmware", "0", "10000"}));
  ASSERT_EQ(flash.size(), 10000u);
  EXPECT_EQ(std::memcmp(flash.data(), image->FBIN, 10000), 0);
}

// A boot loader that restarts before it answers command 5 or 1 still took it: the update
// completes and the mouse comes back with the new image.
TEST_F(FirmwareUpdaterOnTheVirtualMouse, AFinishingCommandLeftUnansweredStillCompletesTheUpdate) {
  const auto image = Image(6000);
  for (const char* command : {"5", "1"}) {
    Must({"boot-fault", "none"});
    Must({"boot-loader"});
    Must({"boot-fault", "unanswered", command});
    platform::HidAccessCounters cost;
    EXPECT_EQ(Run(*image, cost), TFirmwareOutcome::Completed) << command;
    EXPECT_EQ(device.KeptOpenCount() + boot.KeptOpenCount(), 0u);
    const std::string state = Must({"firmware"});
    EXPECT_EQ(state.substr(0, state.find("updates")), "mode mouse\nerased yes\nwritten 6000\nconfirmed yes\n") << command;
    EXPECT_TRUE(devices.MousePresent()) << command;
  }
  EXPECT_NE(Must({"firmware"}).find("updates 2"), std::string::npos);
  const auto flash = test::ParseHexBytes(Must({"firmware", "0", "6000"}));
  ASSERT_EQ(flash.size(), 6000u);
  EXPECT_EQ(std::memcmp(flash.data(), image->FBIN, 6000), 0);
}

}  // namespace
}  // namespace quorv
