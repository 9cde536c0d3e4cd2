#pragma once
// The feature-report format the mouse's vendor collection speaks, read with the device's
// own eyes: everything the programs send is checked byte by byte, so a fault of the
// programs' encoder shows up here as a refused report instead of being shared.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorv::vmouse {

// Report ids 2..6 and their sizes (16, 64, 256, 1024, 2048, report id byte included);
// 0 for any other id.
std::size_t ReportSizeForId(std::uint8_t id);
// The id whose report holds `total` bytes of header and payload; 0 above 2048.
std::uint8_t ReportIdForTotal(std::size_t total);

// Whether bytes 6 and 7 carry the 0xFA 0xFA marker for this command.
bool CommandIsMarked(std::uint8_t code);

struct FeatureCommand {
  std::uint8_t ReportId = 0;
  std::uint8_t Code = 0;
  std::uint16_t Address = 0;  // or the command's two argument bytes, low first
  std::uint16_t Length = 0;   // the length field (payload written, or bytes asked for)
  std::span<const std::uint8_t> Payload;
};

// Parses one feature report written to the device. Commands 2 and 7 carry a payload of
// the length field; every other command is a bare 8-byte header in a 16-byte report 2.
// nullopt, with the reason in `why`, for anything else.
std::optional<FeatureCommand> ParseSetFeature(std::span<const std::uint8_t> report, std::string& why);

// Bytes as two-digit upper-case hex separated by single spaces.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace quorv::vmouse
