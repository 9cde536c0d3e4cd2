/*
 * Checks feature reports written to the vendor collection byte by byte and maps between report ids
 * and report sizes. ParseSetFeature tests the parts in a fixed order: the id, whether the report
 * length fits that id, the little-endian address and length fields, the marker bytes, whether the
 * smallest fitting report was chosen, and whether the padding is zero. The first failure it meets
 * leaves its reason in why. HexBytes formats bytes for the log and for command output.
 */
#include "tools/virtual-mouse/feature_wire.h"

#include <cstdio>

namespace quorv::vmouse {
namespace {

constexpr std::size_t kHeaderBytes = 8;

// Only codes 2 and 7 are followed by Length bytes of payload; for every other code the payload
// counts as empty.
bool CarriesPayload(std::uint8_t code) { return code == 2 || code == 7; }

}  // namespace

std::size_t ReportSizeForId(std::uint8_t id) {
  switch (id) {
    case 2: return 16;
    case 3: return 64;
    case 4: return 256;
    case 5: return 1024;
    case 6: return 2048;
    default: return 0;
  }
}

// Picks the smallest report that fits: a total of 8 gives id 2, 17 gives id 3, and 2049 gives 0.
std::uint8_t ReportIdForTotal(std::size_t total) {
  for (std::uint8_t id = 2; id <= 6; ++id) {
    if (total <= ReportSizeForId(id)) return id;
  }
  return 0;
}

bool CommandIsMarked(std::uint8_t code) { return code == 2 || code == 3 || code == 7 || code == 8; }

std::optional<FeatureCommand> ParseSetFeature(std::span<const std::uint8_t> report, std::string& why) {
  if (report.empty()) {
    why = "empty report";
    return std::nullopt;
  }
  const std::uint8_t id = report[0];
  const std::size_t size = ReportSizeForId(id);
  if (size == 0) {
    why = "unknown report id " + std::to_string(id);
    return std::nullopt;
  }
  if (report.size() != size) {
    why = "report " + std::to_string(id) + " of " + std::to_string(report.size()) + " bytes, expected " +
          std::to_string(size);
    return std::nullopt;
  }
  FeatureCommand command;
  command.ReportId = id;
  command.Code = report[1];
  command.Address = static_cast<std::uint16_t>(report[2] | report[3] << 8);
  command.Length = static_cast<std::uint16_t>(report[4] | report[5] << 8);
  // Marked commands need 0xFA in both bytes 6 and 7; unmarked ones need zeros there.
  const std::uint8_t marker = CommandIsMarked(command.Code) ? 0xFA : 0x00;
  if (report[6] != marker || report[7] != marker) {
    why = "bytes 6 and 7 of command " + std::to_string(command.Code) + " are not the marker";
    return std::nullopt;
  }
  const std::size_t payload = CarriesPayload(command.Code) ? command.Length : 0;
  // An unmarked command must have a zero length field, because it never carries a payload.
  if (!CommandIsMarked(command.Code) && command.Length != 0) {
    why = "command " + std::to_string(command.Code) + " with a length field";
    return std::nullopt;
  }
  // Worked example: command 7 with Length 100 needs 108 bytes, so only report 4 (256 bytes) is
  // accepted; sent as report 5, it is refused here.
  const std::uint8_t expectedId = ReportIdForTotal(payload + kHeaderBytes);
  if (expectedId != id) {
    why = "report id " + std::to_string(id) + " for " + std::to_string(payload + kHeaderBytes) +
          " bytes, expected " + std::to_string(expectedId);
    return std::nullopt;
  }
  // Padding from the end of the payload to the end of the report must be zero; for the example
  // above, bytes 108 to 255.
  for (std::size_t i = kHeaderBytes + payload; i < size; ++i) {
    if (report[i] != 0) {
      why = "byte " + std::to_string(i) + " after the content is not zero";
      return std::nullopt;
    }
  }
  // Payload is a view into the caller's buffer and is valid only while that buffer lives.
  command.Payload = report.subspan(kHeaderBytes, payload);
  return command;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  // Two hex digits plus the terminating null.
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    if (i) text += ' ';
    text += digits;
  }
  return text;
}

}  // namespace quorv::vmouse
