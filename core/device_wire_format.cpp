/*
 * Builds command packets and converts them to and from the feature-report bytes. MakeCommandPacket
 * fills the header and payload. CommandReport sizes the report: PayloadLength gives the length,
 * CheckedReportTotal adds 8 and checks it, ReportIdForLength picks the report id and
 * ReportSizeForId gives the report size, and the id is shifted in at the front. A request sends
 * RequestHeaderReport first, and StoreReply puts the reply back into the packet and shifts the id
 * out. All functions are pure and share no state.
 */
#include "core/device_wire_format.h"

#include <algorithm>
#include <string>

#include "core/range_error.h"

namespace quorv {

bool CommandHasMarkers(std::uint8_t code) {
  return code == dcWriteFirmware || code == dcReadFirmware || code == dcWriteMemory || code == dcReadMemory;
}

TCommandPacket MakeCommandPacket(std::uint8_t code, std::uint16_t address, std::int64_t length,
                                 std::span<const std::uint8_t> payload) {
  // The length field can differ from the payload size: a read asks for `length` bytes and sends an
  // empty payload.
  const auto checkedLength = CheckedNarrow<std::uint16_t>(length, "command length");
  if (payload.size() > kCommandPayloadSize) {
    throw ERangeError("Range check error: a command payload of " + std::to_string(payload.size()) +
                      " bytes is larger than " + std::to_string(kCommandPayloadSize));
  }
  TCommandPacket packet;
  // Header bytes 5..7 carry 0xFA; the third marker is pushed out when the report id is inserted,
  // so a report carries two.
  const std::uint8_t marker = CommandHasMarkers(code) ? kCommandMarker : 0;
  packet.Header = {code,
                   static_cast<std::uint8_t>(address & 0xFF),
                   static_cast<std::uint8_t>(address >> 8),
                   static_cast<std::uint8_t>(checkedLength & 0xFF),
                   static_cast<std::uint8_t>(checkedLength >> 8),
                   marker,
                   marker,
                   marker};
  std::copy(payload.begin(), payload.end(), packet.Payload.begin());
  return packet;
}

std::size_t PayloadLength(const std::array<std::uint8_t, kCommandHeaderSize>& header) {
  // A code with its top bit set is sized like the same code without it; code 0 takes its length
  // from byte 2, the address's high byte.
  switch (header[0] & 0x7F) {
    case dcWriteFirmware:
    case dcReadFirmware:
    case dcWriteMemory:
    case dcReadMemory:
      return static_cast<std::size_t>(header[3] | (header[4] << 8));
    case 0:
      return header[2];
    default:
      return 0;
  }
}

std::uint8_t ReportIdForLength(std::size_t total) {
  // An 8-byte payload gives a total of 16, which is id 2 (16 bytes); a 100-byte payload gives 108,
  // which is id 4 (256 bytes).
  if (total <= 16) return 2;
  if (total <= 64) return 3;
  if (total <= 256) return 4;
  if (total <= 1024) return 5;
  if (total <= 2048) return 6;
  // This fallback cannot be reached through CheckedReportTotal, which caps the total at 2048.
  return 2;
}

std::size_t ReportSizeForId(std::uint8_t id) {
  switch (id) {
    case 3: return 64;
    case 4: return 256;
    case 5: return 1024;
    case 6: return 2048;
    default: return 16;
  }
}

std::size_t CheckedReportTotal(std::size_t payloadLength) {
  if (payloadLength > kMaxReportPayload) {
    throw ERangeError("Range check error: a command payload of " + std::to_string(payloadLength) +
                      " bytes does not fit one report (at most " + std::to_string(kMaxReportPayload) + ")");
  }
  // The largest accepted payload, 2040, gives exactly 2048.
  return payloadLength + kCommandHeaderSize;
}

void InsertReportId(std::span<std::uint8_t, kCommandHeaderSize> header, std::uint8_t id) {
  // Each byte moves one place right and the last byte drops out, which frees byte 0 for the id.
  std::copy_backward(header.begin(), header.end() - 1, header.end());
  header[0] = id;
}

void RemoveReportId(std::span<std::uint8_t, kCommandHeaderSize> header) {
  std::copy(header.begin() + 1, header.end(), header.begin());
  // After the shift left, the last header byte is 0, not the marker it once held.
  header[kCommandHeaderSize - 1] = 0;
}

std::vector<std::uint8_t> CommandReport(const TCommandPacket& packet) {
  const std::size_t length = PayloadLength(packet.Header);
  const std::size_t total = CheckedReportTotal(length);
  const std::uint8_t id = ReportIdForLength(total);
  // The report is zero-filled, so the bytes after the payload go out as 0.
  std::vector<std::uint8_t> report(ReportSizeForId(id), 0);
  auto header = packet.Header;
  InsertReportId(header, id);
  std::copy(header.begin(), header.end(), report.begin());
  // Exactly the header's length is copied; the check above keeps this within the 2048-byte
  // payload.
  std::copy_n(packet.Payload.begin(), length, report.begin() + kCommandHeaderSize);
  return report;
}

std::vector<std::uint8_t> RequestHeaderReport(const TCommandPacket& packet, std::size_t size) {
  // The result is discarded, because only the check's refusal matters here.
  CheckedReportTotal(PayloadLength(packet.Header));  // refuse before the first report goes out
  // The report is never shorter than the 8-byte header; the test request's size of 8 is filled by
  // the header alone.
  std::vector<std::uint8_t> report(std::max(size, kCommandHeaderSize), 0);
  auto header = packet.Header;
  InsertReportId(header, 2);
  std::copy(header.begin(), header.end(), report.begin());
  return report;
}

void StoreReply(TCommandPacket& packet, std::span<const std::uint8_t> reply) {
  // A short reply overwrites only the bytes it has, and the rest of the packet keeps its earlier
  // values.
  const std::size_t headerBytes = std::min(reply.size(), kCommandHeaderSize);
  std::copy_n(reply.begin(), headerBytes, packet.Header.begin());
  if (reply.size() > kCommandHeaderSize) {
    // Reply data beyond the 2048-byte payload is dropped.
    const std::size_t dataBytes = std::min(reply.size() - kCommandHeaderSize, kCommandPayloadSize);
    std::copy_n(reply.begin() + kCommandHeaderSize, dataBytes, packet.Payload.begin());
  }
  // The id is removed last, which puts the command code back in header byte 0.
  RemoveReportId(packet.Header);
}

}  // namespace quorv
