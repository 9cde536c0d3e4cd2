#pragma once
// The mouse's boot loader: the persona the mouse takes after command 6 (1, 0). It has one
// collection (usage page 0xFFA1, usage 1, product 0xB0D2), takes commands 1 to 5 in the
// vendor collection's wire format, keeps a flash of its own, and tells its status in
// input report 7: F0 02 after an erase (F0 01 when it failed), F1 02 when the image was
// accepted by command 5 (F1 01 when it is not compatible). Command 1 ends it: the mouse
// comes back.
//
// Its fault switches let the tests bring about what a real boot loader may do wrong.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win_error.h"
#include "tools/virtual-mouse/mouse_device.h"

namespace quorv::vmouse {

struct BootLoaderFaults {
  bool EraseFails = false;                   // the erase answers F0 01
  bool Incompatible = false;                 // command 5 answers F1 01
  std::optional<std::size_t> CorruptOffset;  // this flash byte is answered inverted
  std::optional<std::size_t> FailRead;       // the read of this block (0 = first after the erase) fails
  std::optional<std::size_t> UnplugAfter;    // the device is pulled after this many block writes
  // Command 5 or 1 does its work, but the boot loader restarts before it answers: the
  // program that sent it never gets its answer.
  bool ConfirmUnanswered = false;
  bool FinishUnanswered = false;
};

class BootLoader {
 public:
  static constexpr std::size_t kFlashBytes = 65536;

  explicit BootLoader(std::function<void(std::string)> log) : log_(std::move(log)) {}

  static std::vector<CollectionSpec> Collections(long pid);

  // Called when the mouse turns into the boot loader.
  void Enter();
  platform::WinError SetFeature(std::span<const std::uint8_t> report);
  platform::WinError GetFeature(std::span<std::uint8_t> report);

  // Input reports it wants sent, taken once.
  std::vector<std::vector<std::uint8_t>> TakeInputReports();
  // True once command 1 asked for the mouse to come back; taken once.
  bool TakeFinished();
  // True once the unplug fault switch has come due; taken once.
  bool TakeUnplug();
  // True when the command just carried out is to go unanswered; taken once.
  bool TakeUnanswered();

  BootLoaderFaults Faults;
  std::span<const std::uint8_t> Flash() const { return flash_; }
  // "erased yes|no", "written N", "confirmed yes|no", "updates N", one per line.
  std::string Describe() const;

 private:
  platform::WinError Refuse(const std::string& what, const std::string& why);
  platform::WinError Execute(const struct FeatureCommand& command);
  void Status(std::uint8_t kind, std::uint8_t value);

  std::function<void(std::string)> log_;
  std::array<std::uint8_t, kFlashBytes> flash_{};
  bool erased_ = false;
  bool confirmed_ = false;
  bool finished_ = false;
  bool unplug_ = false;
  bool unanswered_ = false;
  std::size_t writeCount_ = 0;  // blocks written since the erase
  std::size_t written_ = 0;   // one past the highest byte written since the erase
  std::size_t readCount_ = 0;  // reads announced since the erase
  std::size_t updates_ = 0;    // completed updates (command 1 after an accepted image)
  std::optional<std::pair<std::size_t, std::uint16_t>> pendingRead_;  // byte address, length
  std::vector<std::vector<std::uint8_t>> input_;
};

}  // namespace quorv::vmouse
