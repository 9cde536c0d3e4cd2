/*
 * Checks a firmware image file against the TFIRMWARE_BIN_INFO layout and derives the block list
 * and compare length used by the boot-loader transfer.
 */
#include "core/firmware_bin_info.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/range_error.h"

namespace quorv {
namespace {

// 33336, the first byte after FBINSIZE: the shortest file whose image size can be read.
constexpr std::size_t kBinSizeEnd = offsetof(TFIRMWARE_BIN_INFO, FBINSIZE) + sizeof(std::uint32_t);

}  // namespace

TFirmwareFileError LoadFirmwareImage(std::span<const std::uint8_t> file, TFIRMWARE_BIN_INFO& info) {
  if (file.size() > sizeof(TFIRMWARE_BIN_INFO)) return TFirmwareFileError::TooLarge;
  if (file.size() < kBinSizeEnd) return TFirmwareFileError::TooShort;
  auto loaded = std::make_unique<TFIRMWARE_BIN_INFO>();
  // The zeroed copy gives a file that stops early zeros in its missing tail. It also leaves info
  // untouched until every check has passed.
  std::memset(loaded.get(), 0, sizeof(TFIRMWARE_BIN_INFO));
  std::memcpy(loaded.get(), file.data(), file.size());
  if (loaded->FFLAG != kFirmwareFlag) return TFirmwareFileError::BadFlag;
  // FBINSIZE may be at most 32770, the size of FBIN.
  if (loaded->FBINSIZE == 0 || loaded->FBINSIZE > sizeof loaded->FBIN) return TFirmwareFileError::BadImageSize;
  // FBINSIZE lies past FBIN, so a file that holds it holds the whole image too; kept as a
  // check of its own should the record ever change.
  if (file.size() < offsetof(TFIRMWARE_BIN_INFO, FBIN) + loaded->FBINSIZE) return TFirmwareFileError::TooShort;
  std::memcpy(&info, loaded.get(), sizeof(TFIRMWARE_BIN_INFO));
  return TFirmwareFileError::None;
}

std::string FirmwareFileErrorText(TFirmwareFileError error) {
  switch (error) {
    case TFirmwareFileError::None: return "";
    case TFirmwareFileError::TooLarge: return "the file is larger than an image record";
    case TFirmwareFileError::TooShort: return "the file ends before its image";
    case TFirmwareFileError::BadFlag: return "the file is not a firmware image";
    case TFirmwareFileError::BadImageSize: return "the image size is outside the record";
  }
  return "";
}

std::vector<TFirmwareBlock> FirmwareBlockPlan(std::uint32_t binSize) {
  std::vector<TFirmwareBlock> plan;
  for (std::size_t offset = 0; offset < binSize; offset += kFirmwareBlockBytes) {
    TFirmwareBlock block;
    block.Offset = offset;
    // Example: binSize 4500 gives blocks at 0, 2000 and 4000, of lengths 2000, 2000 and 500, with
    // word addresses 0, 1000 and 2000. binSize 0 gives no blocks.
    block.Length = std::min<std::size_t>(kFirmwareBlockBytes, binSize - offset);
    block.WordAddress = CheckedNarrow<std::uint16_t>(offset / 2, "firmware word address");
    plan.push_back(block);
  }
  return plan;
}

std::size_t FirmwareCompareLength(std::uint32_t binSize) {
  return std::min<std::size_t>(binSize, kFirmwareCompareBytes);
}

}  // namespace quorv
