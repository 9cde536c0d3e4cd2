/*
 * Tests reading a firmware image file into a TFIRMWARE_BIN_INFO record, splitting the image into
 * upload blocks, and capping how much of it is compared on read-back. A table of file byte
 * vectors, each with its expected TFirmwareFileError, runs through LoadFirmwareImage on a record
 * pre-filled with 0xEE. An accepted file must then match the record byte for byte, and a refused
 * one must leave the record untouched. A second test loads a short file after a full one to show
 * that the tail of the record is cleared, and the block tests trace FirmwareBlockPlan and
 * FirmwareCompareLength over chosen sizes.
 */
#include "core/firmware_bin_info.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "core/text16.h"

namespace quorv {
namespace {

// The bytes of an image file: a full record with the given flag and image size, cut to `size`.
std::vector<std::uint8_t> ImageFile(std::size_t size, std::uint32_t flag = kFirmwareFlag, std::uint32_t binSize = 4500,
                                    std::uint8_t fill = 0x5A) {
  // The record is over 33 KB, so it is built on the heap; every byte not set below carries `fill`,
  // which lets later checks tell file bytes from leftovers.
  auto record = std::make_unique<TFIRMWARE_BIN_INFO>();
  std::memset(record.get(), fill, sizeof(TFIRMWARE_BIN_INFO));
  record->FFLAG = flag;
  record->FBINSIZE = binSize;
  WriteText(record->FMODEL, "QM-1");
  // Only the first `size` bytes are kept, so `size` must not exceed the record; callers pass at
  // most sizeof(TFIRMWARE_BIN_INFO).
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.get());
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

TEST(FirmwareImageFile, FilesAreTakenOrRefusedWithTheRecordKept) {
  constexpr std::size_t kFull = sizeof(TFIRMWARE_BIN_INFO);
  // The file length at which FBINSIZE ends: 33336 bytes is accepted, and 33335 ("ends inside
  // FBINSIZE") is TooShort.
  constexpr std::size_t kThroughBinSize = 33336;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    TFirmwareFileError expected;
  };
  // Sizes 32770 and 32771 bracket the largest accepted FBINSIZE, and 0 and 0xFFFFFFFF are also
  // refused, so the check is a range and not just nonzero.
  const Case cases[] = {
      {"whole record", ImageFile(kFull), TFirmwareFileError::None},
      {"ends right after FBINSIZE", ImageFile(kThroughBinSize), TFirmwareFileError::None},
      {"largest image", ImageFile(kFull, kFirmwareFlag, 32770), TFirmwareFileError::None},
      {"one byte too many", [] { auto f = ImageFile(kFull); f.push_back(0); return f; }(), TFirmwareFileError::TooLarge},
      {"ends inside FBINSIZE", ImageFile(kThroughBinSize - 1), TFirmwareFileError::TooShort},
      {"empty", {}, TFirmwareFileError::TooShort},
      {"other flag", ImageFile(kFull, 0x1498), TFirmwareFileError::BadFlag},
      {"image size 0", ImageFile(kFull, kFirmwareFlag, 0), TFirmwareFileError::BadImageSize},
      {"image size past FBIN", ImageFile(kFull, kFirmwareFlag, 32771), TFirmwareFileError::BadImageSize},
      {"image size huge", ImageFile(kFull, kFirmwareFlag, 0xFFFFFFFF), TFirmwareFileError::BadImageSize},
  };
  for (const auto& c : cases) {
    auto info = std::make_unique<TFIRMWARE_BIN_INFO>();
    // The 0xEE fill marks every byte, so any write by a refused load shows up in FFLAG or deep in
    // FFAKE2.
    std::memset(info.get(), 0xEE, sizeof(TFIRMWARE_BIN_INFO));
    EXPECT_EQ(LoadFirmwareImage(c.file, *info), c.expected) << c.name;
    if (c.expected == TFirmwareFileError::None) {
      // Only the first file.size() bytes are compared, because a short file leaves the rest of the
      // record to the loader.
      EXPECT_EQ(std::memcmp(info.get(), c.file.data(), c.file.size()), 0) << c.name;
      EXPECT_EQ(ReadText(info->FMODEL), "QM-1") << c.name;
    } else {
      EXPECT_EQ(info->FFLAG, 0xEEEEEEEEu) << c.name << ": a refused file changed the record";
      EXPECT_EQ(info->FFAKE2[1025], 0xEE) << c.name;
      EXPECT_FALSE(FirmwareFileErrorText(c.expected).empty()) << c.name;
    }
  }
}

TEST(FirmwareImageFile, AShortFileAfterAFullOneLeavesNothingOfTheFirst) {
  auto info = std::make_unique<TFIRMWARE_BIN_INFO>();
  // The first load fills the whole record with 0xAB; the second, 33336 bytes of 0x11, must zero
  // everything past its end rather than keep the 0xAB bytes.
  ASSERT_EQ(LoadFirmwareImage(ImageFile(sizeof(TFIRMWARE_BIN_INFO), kFirmwareFlag, 4500, 0xAB), *info),
            TFirmwareFileError::None);
  ASSERT_EQ(info->FFAKE2[0], 0xAB);
  ASSERT_EQ(LoadFirmwareImage(ImageFile(33336, kFirmwareFlag, 2000, 0x11), *info), TFirmwareFileError::None);
  EXPECT_EQ(info->FBINSIZE, 2000u);
  EXPECT_EQ(info->FBIN[0], 0x11);
  for (std::size_t i = 33336; i < sizeof(TFIRMWARE_BIN_INFO); ++i) {
    ASSERT_EQ(reinterpret_cast<const std::uint8_t*>(info.get())[i], 0) << "stale byte at " << i;
  }
}

TEST(FirmwareBlockPlan, TwoThousandByteBlocksAtWordAddresses) {
  struct Expected {
    std::size_t offset, length;
    std::uint16_t word;
  };
  const auto check = [](std::uint32_t size, std::vector<Expected> expected) {
    const auto plan = FirmwareBlockPlan(size);
    ASSERT_EQ(plan.size(), expected.size()) << size;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].Offset, expected[i].offset) << size << " block " << i;
      EXPECT_EQ(plan[i].Length, expected[i].length) << size << " block " << i;
      EXPECT_EQ(plan[i].WordAddress, expected[i].word) << size << " block " << i;
    }
  };
  // The word address is half the byte offset: 2000 → 1000. A size that divides evenly adds no
  // zero-length block.
  check(4000, {{0, 2000, 0}, {2000, 2000, 1000}});  // the empty third block is not sent
  // 4500 = 2000 + 2000 + 500, so the third block starts at 4000, with word 2000 and length 500.
  check(4500, {{0, 2000, 0}, {2000, 2000, 1000}, {4000, 500, 2000}});
  check(2000, {{0, 2000, 0}});
  check(1, {{0, 1, 0}});
  // 32770 = 16 × 2000 + 770 gives 17 blocks, the last at offset 32000 (word 16000).
  const auto largest = FirmwareBlockPlan(32770);
  ASSERT_EQ(largest.size(), 17u);
  EXPECT_EQ(largest.back().Offset, 32000u);
  EXPECT_EQ(largest.back().Length, 770u);
  EXPECT_EQ(largest.back().WordAddress, 16000);
}

TEST(FirmwareBlockPlan, TheReadBackIsComparedOverTheFirst29183BytesAtMost) {
  // The compare length is the image size capped at 29183: 30000 → 29183.
  EXPECT_EQ(FirmwareCompareLength(4500), 4500u);
  EXPECT_EQ(FirmwareCompareLength(29183), 29183u);
  EXPECT_EQ(FirmwareCompareLength(30000), 29183u);
}

}  // namespace
}  // namespace quorv
