#pragma once
// The firmware image file: one raw TFIRMWARE_BIN_INFO record from its first byte (a file
// may stop before the record's end), and the plan of blocks that the boot loader takes it
// in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorv {

struct TFIRMWARE_BIN_INFO {
  std::uint32_t FFLAG;             // the protocol word 0x1499 in a usable image
  std::uint8_t FFAKE[256];
  std::uint8_t FBIN[32770];        // the image bytes sent to the boot loader
  char16_t FSOURCENAME[101];
  std::uint32_t FSOURCESIZE;
  std::uint32_t FSOURCECS;
  char16_t FVENDORNAME[11];
  char16_t FMODEL[21];
  char16_t FVERSION[12];
  std::uint32_t FSIZE;
  std::uint32_t FBINSIZE;          // how many bytes of FBIN make the image
  std::uint32_t FBINCHECKSUM;
  std::uint8_t FPASSWORDKEY;
  std::uint8_t FReserved;
  char16_t FPASSWORD[8];
  std::uint8_t FFAKE2[1026];
};

static_assert(sizeof(TFIRMWARE_BIN_INFO) == 34384);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FFLAG) == 0);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FFAKE) == 4);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FBIN) == 260);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FSOURCENAME) == 33030);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FSOURCESIZE) == 33232);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FSOURCECS) == 33236);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FVENDORNAME) == 33240);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FMODEL) == 33262);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FVERSION) == 33304);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FSIZE) == 33328);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FBINSIZE) == 33332);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FBINCHECKSUM) == 33336);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FPASSWORDKEY) == 33340);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FPASSWORD) == 33342);
static_assert(offsetof(TFIRMWARE_BIN_INFO, FFAKE2) == 33358);

inline constexpr std::uint32_t kFirmwareFlag = 0x1499;
inline constexpr std::size_t kFirmwareBlockBytes = 2000;
// The read-back is compared over this many bytes at most: the boot loader keeps the rest
// of its flash for itself, so what it answers there need not be the image.
inline constexpr std::size_t kFirmwareCompareBytes = 29183;

enum class TFirmwareFileError {
  None,
  TooLarge,         // more bytes than the record
  TooShort,         // ends before FBINSIZE or before the image it announces
  BadFlag,          // FFLAG is not the protocol word
  BadImageSize,     // FBINSIZE 0 or beyond FBIN
};

// Reads an image file's bytes into `info`. The record is cleared first, so a short file
// never mixes with the image opened before it; on any error `info` is left as it was.
TFirmwareFileError LoadFirmwareImage(std::span<const std::uint8_t> file, TFIRMWARE_BIN_INFO& info);
std::string FirmwareFileErrorText(TFirmwareFileError error);

// One block of the transfer: the bytes of FBIN from Offset, and the word address the boot
// loader stores them at (Offset / 2).
struct TFirmwareBlock {
  std::size_t Offset = 0;
  std::size_t Length = 0;
  std::uint16_t WordAddress = 0;
};

// 2000-byte blocks covering `binSize` bytes; the last one shorter when the size asks for it.
std::vector<TFirmwareBlock> FirmwareBlockPlan(std::uint32_t binSize);
// How many leading bytes of the image the read-back must match.
std::size_t FirmwareCompareLength(std::uint32_t binSize);

}  // namespace quorv
