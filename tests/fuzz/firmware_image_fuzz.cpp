// The firmware image file is chosen by the user from anywhere. Whatever its bytes, loading
// gives an error and leaves the record as it was, or an image whose announced size fits
// the record and whose block plan covers exactly that size within FBIN.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "core/firmware_bin_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  auto info = std::make_unique<TFIRMWARE_BIN_INFO>();
  std::memset(info.get(), 0xA5, sizeof *info);
  auto before = std::make_unique<TFIRMWARE_BIN_INFO>(*info);
  const TFirmwareFileError error = LoadFirmwareImage(std::span(data, size), *info);
  (void)FirmwareFileErrorText(error);
  if (error != TFirmwareFileError::None) {
    if (std::memcmp(info.get(), before.get(), sizeof *info) != 0) std::abort();
    return 0;
  }
  if (info->FFLAG != kFirmwareFlag || info->FBINSIZE == 0 || info->FBINSIZE > sizeof info->FBIN) std::abort();
  std::size_t covered = 0;
  for (const TFirmwareBlock& block : FirmwareBlockPlan(info->FBINSIZE)) {
    if (block.Offset != covered || block.Offset + block.Length > sizeof info->FBIN) std::abort();
    covered += block.Length;
  }
  if (covered != info->FBINSIZE || FirmwareCompareLength(info->FBINSIZE) > info->FBINSIZE) std::abort();
  return 0;
}
