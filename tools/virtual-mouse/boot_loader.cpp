/*
 * Simulates the mouse's boot loader over a 65536-byte flash held in memory. SetFeature parses each
 * feature report into a command and Execute applies it: 4 erases, 2 writes a block, 3 announces a
 * read that the next GetFeature answers, 5 checks the image and 1 ends the session. Status answers
 * queue as input reports. Finishing, unplugging and going unanswered are one-shot flags taken by
 * the Take methods, and Faults bends single steps.
 */
#include "tools/virtual-mouse/boot_loader.h"

#include <algorithm>
#include <cstdio>

#include "tools/virtual-mouse/feature_wire.h"

namespace quorv::vmouse {
namespace {

using namespace platform;

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kInputReportBytes = 8;

}  // namespace

std::vector<CollectionSpec> BootLoader::Collections(long pid) {
  CollectionSpec boot;
  boot.Name = "quorv-bootloader";
  boot.Description.Pid = pid;
  boot.Description.Caps = {0, 0, kInputReportBytes, 0, 2048};
  boot.Description.Caps.UsagePage = 0xFFA1;
  boot.Description.Caps.Usage = 0x0001;
  boot.Description.HardwareIds = {"HID\\VID_04D9&PID_B0D2&REV_0100", "HID\\VID_04D9&PID_B0D2",
                                  "HID\\VID_04D9&UP:FFA1_U:0001", "HID_DEVICE_UP:FFA1_U:0001", "HID_DEVICE"};
  boot.Vendor = true;
  boot.BootLoader = true;
  return {boot};
}

void BootLoader::Enter() {
  // Only the session is reset: the flash, the erase, the counts and updates_ carry over from an
  // earlier session.
  confirmed_ = false;
  finished_ = false;
  unanswered_ = false;
  pendingRead_.reset();
  input_.clear();
}

WinError BootLoader::Refuse(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "virtual-mouse: boot loader refused %s: %s\n", what.c_str(), why.c_str());
  return ERROR_GEN_FAILURE;
}

void BootLoader::Status(std::uint8_t kind, std::uint8_t value) {
  std::vector<std::uint8_t> report(kInputReportBytes, 0);
  report[0] = 7;
  report[1] = kind;
  report[2] = value;
  input_.push_back(std::move(report));
}

WinError BootLoader::SetFeature(std::span<const std::uint8_t> report) {
  log_("boot-set " + HexBytes(report));
  std::string why;
  const auto command = ParseSetFeature(report, why);
  if (!command) return Refuse("feature report", why);
  return Execute(*command);
}

WinError BootLoader::Execute(const FeatureCommand& c) {
  // Addresses count 16-bit words: address 0x0100 is byte 512.
  const std::size_t byteAddress = std::size_t{c.Address} * 2;
  switch (c.Code) {
    case 4:
      // The flash is blanked even under EraseFails. erased_ then stays false, and every write
      // until the next erase is refused.
      std::fill(flash_.begin(), flash_.end(), 0xFF);
      erased_ = !Faults.EraseFails;
      confirmed_ = false;
      written_ = 0;
      readCount_ = 0;
      writeCount_ = 0;
      Status(0xF0, erased_ ? 2 : 1);
      return ERROR_SUCCESS;
    case 2:
      if (!erased_) return Refuse("command 2", "the flash is not erased");
      if (c.Length == 0) return Refuse("command 2", "write of 0 bytes");
      if (byteAddress + c.Length > flash_.size()) return Refuse("command 2", "write beyond the flash");
      std::copy(c.Payload.begin(), c.Payload.end(), flash_.begin() + static_cast<std::ptrdiff_t>(byteAddress));
      // written_ is a high-water mark: 64-byte writes at bytes 0 and 512 leave it at 576.
      written_ = std::max(written_, byteAddress + c.Length);
      // writeCount_ only counts while UnplugAfter is set. With a value of 3, the third write
      // succeeds and then raises the unplug flag.
      if (Faults.UnplugAfter && ++writeCount_ == *Faults.UnplugAfter) unplug_ = true;
      return ERROR_SUCCESS;
    case 3:
      if (c.Length == 0) return Refuse("command 3", "read of 0 bytes");
      // A read plus its 8-byte header must fit in 2048 bytes, so 2040 bytes is the longest read.
      if (c.Length + kHeaderBytes > 2048) return Refuse("command 3", "read longer than the largest report");
      if (byteAddress + c.Length > flash_.size()) return Refuse("command 3", "read beyond the flash");
      pendingRead_ = {byteAddress, c.Length};
      // readCount_ is compared before it grows, and it only counts while FailRead is set. FailRead
      // 0 fails the first such read after the erase and withdraws it.
      if (Faults.FailRead && *Faults.FailRead == readCount_++) {
        pendingRead_.reset();
        return Refuse("command 3", "the read fails (fault switch)");
      }
      return ERROR_SUCCESS;
    case 5:
      if (c.Address != 0x00A0) return Refuse("command 5", "argument is not A0 00");
      // Acceptance needs only a successful erase and no Incompatible switch; what was written is
      // not checked.
      confirmed_ = erased_ && !Faults.Incompatible;
      Status(0xF1, confirmed_ ? 2 : 1);
      unanswered_ = Faults.ConfirmUnanswered;
      return ERROR_SUCCESS;
    case 1:
      if (c.Address != 0) return Refuse("command 1", "with an argument");
      // Only a finish after an accepted image counts as an update, but finishing happens either
      // way.
      if (confirmed_) ++updates_;
      finished_ = true;
      unanswered_ = Faults.FinishUnanswered;
      return ERROR_SUCCESS;
    default:
      return Refuse("feature report", "command " + std::to_string(c.Code) + " is not one of the boot loader's");
  }
}

WinError BootLoader::GetFeature(std::span<std::uint8_t> report) {
  const std::uint8_t id = report.empty() ? 0 : report[0];
  // All bytes after the report ID are zeroed first, so a refused read returns zeros.
  std::fill(report.begin() + (report.empty() ? 0 : 1), report.end(), 0);
  std::string why;
  // Each refusal also drops the announced read. The refusals are a wrong size for the ID, no
  // announced read, or an ID that ReportIdForTotal would not pick for the length plus header.
  if (ReportSizeForId(id) == 0 || report.size() != ReportSizeForId(id)) {
    why = "report " + std::to_string(id) + " of " + std::to_string(report.size()) + " bytes";
  } else if (!pendingRead_) {
    why = "no read was announced";
  } else if (ReportIdForTotal(pendingRead_->second + kHeaderBytes) != id) {
    why = "report " + std::to_string(id) + " for a read of " + std::to_string(pendingRead_->second) + " bytes";
  }
  WinError result = ERROR_SUCCESS;
  if (why.empty()) {
    const auto [address, length] = *pendingRead_;
    pendingRead_.reset();
    // For a 64-byte read at byte 512, the header is ID, 03, 00 01, 40 00, FA FA, and the flash
    // bytes follow.
    const std::uint16_t word = static_cast<std::uint16_t>(address / 2);
    const std::uint8_t header[kHeaderBytes] = {id, 3, std::uint8_t(word), std::uint8_t(word >> 8),
                                               std::uint8_t(length), std::uint8_t(length >> 8), 0xFA, 0xFA};
    std::copy(std::begin(header), std::end(header), report.begin());
    std::copy_n(flash_.begin() + static_cast<std::ptrdiff_t>(address), length, report.begin() + kHeaderBytes);
    // CorruptOffset counts from the start of the flash: at 600, a 128-byte read from byte 512
    // inverts report byte 8 + 88.
    if (Faults.CorruptOffset && *Faults.CorruptOffset >= address && *Faults.CorruptOffset < address + length) {
      report[kHeaderBytes + (*Faults.CorruptOffset - address)] ^= 0xFF;
    }
  } else {
    pendingRead_.reset();
    result = Refuse("feature read", why);
  }
  log_("boot-get " + HexBytes(report));
  return result;
}

std::vector<std::vector<std::uint8_t>> BootLoader::TakeInputReports() {
  std::vector<std::vector<std::uint8_t>> taken;
  taken.swap(input_);
  return taken;
}

bool BootLoader::TakeFinished() {
  const bool finished = finished_;
  finished_ = false;
  return finished;
}

bool BootLoader::TakeUnplug() {
  const bool unplug = unplug_;
  unplug_ = false;
  return unplug;
}

bool BootLoader::TakeUnanswered() {
  const bool unanswered = unanswered_;
  unanswered_ = false;
  return unanswered;
}

std::string BootLoader::Describe() const {
  std::string text = std::string("erased ") + (erased_ ? "yes" : "no") + "\n";
  text += "written " + std::to_string(written_) + "\n";
  text += std::string("confirmed ") + (confirmed_ ? "yes" : "no") + "\n";
  text += "updates " + std::to_string(updates_) + "\n";
  return text;
}

}  // namespace quorv::vmouse
