#pragma once
// The mouse's command wire format. A command (code, 16-bit address, 16-bit length,
// payload) travels as one vendor feature report:
//
//   byte 0      report id 2..6, chosen by 8 + payload length (16/64/256/1024/2048 bytes)
//   byte 1      command code
//   bytes 2-3   address, low byte first (or the command's one or two argument bytes)
//   bytes 4-5   payload length, low byte first
//   bytes 6-7   FA FA for commands 2, 3, 7 and 8, else 0 0
//   bytes 8..   payload, then zeros up to the report size
//
// A request first sends its bare header as a 16-byte report id 2, then reads the report
// that belongs to its length; the reply's data starts at byte 8.
//
// These are the pure parts: packets, reports and replies as bytes, with no transport.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorv {

constexpr std::uint16_t kCommandProtocolWord = 0x1499;
constexpr std::size_t kCommandHeaderSize = 8;
constexpr std::size_t kCommandPayloadSize = 2048;
// The largest feature report is 2048 bytes with the header inside it.
constexpr std::size_t kMaxReportPayload = 2040;
constexpr std::size_t kRequestHeaderReportSize = 16;
constexpr std::size_t kTestRequestHeaderReportSize = 8;
constexpr std::uint8_t kCommandMarker = 0xFA;

// Command codes.
enum TDeviceCommand : std::uint8_t {
  dcBoot1 = 1,
  dcWriteFirmware = 2,
  dcReadFirmware = 3,
  dcBoot4 = 4,
  dcBoot5 = 5,
  dcControl = 6,
  dcWriteMemory = 7,
  dcReadMemory = 8,
  dcSession = 11,
  dcTest = 0xFF,
};

// One command as it is built in memory for a single call. The protocol word and the zero
// byte never leave the host; Header is [code, address lo, address hi, length lo,
// length hi, marker, marker, marker].
struct TCommandPacket {
  std::uint16_t Protocol = kCommandProtocolWord;
  std::uint8_t Zero = 0;
  std::array<std::uint8_t, kCommandHeaderSize> Header{};
  std::array<std::uint8_t, kCommandPayloadSize> Payload{};
};

// Builds a packet. `address` carries the argument bytes of commands without an address
// (first byte low). Range error when `length` is above 65535 or the payload is longer than
// the packet's 2048 bytes; the payload is copied as given (its size may differ from
// `length`, as for reads, whose payload is empty).
TCommandPacket MakeCommandPacket(std::uint8_t code, std::uint16_t address, std::int64_t length,
                                 std::span<const std::uint8_t> payload = {});

// Whether the code carries the FA markers (commands 2, 3, 7, 8).
bool CommandHasMarkers(std::uint8_t code);

// Payload length by the code's low 7 bits: 2, 3, 7, 8 the length field; 0 the address's
// high byte; any other code none.
std::size_t PayloadLength(const std::array<std::uint8_t, kCommandHeaderSize>& header);

// The report table: total content (8 + payload) to report id, report id to report size
// (any id but 3..6 is 16). The table's last row sends a total above 2048 to id 2; the
// report builders below refuse such a total instead (see CheckedReportTotal).
std::uint8_t ReportIdForLength(std::size_t total);
std::size_t ReportSizeForId(std::uint8_t id);

// 8 + payload length, or a range error when the payload is above 2040 bytes: such a
// command does not fit any report, and cutting it to 16 bytes would send a different one.
std::size_t CheckedReportTotal(std::size_t payloadLength);

// [code, a lo, a hi, l lo, l hi, m, m, m] <-> [id, code, a lo, a hi, l lo, l hi, m, m].
void InsertReportId(std::span<std::uint8_t, kCommandHeaderSize> header, std::uint8_t id);
void RemoveReportId(std::span<std::uint8_t, kCommandHeaderSize> header);

// The feature report of a command: id, header, payload, zeros to the report size. Also
// the buffer a request's reply is read into.
std::vector<std::uint8_t> CommandReport(const TCommandPacket& packet);

// The bare header a request sends first, as a report id 2 of `size` bytes (16; 8 for the
// test request). Refuses a request whose reply would not fit a report.
std::vector<std::uint8_t> RequestHeaderReport(const TCommandPacket& packet,
                                              std::size_t size = kRequestHeaderReportSize);

// Copies a reply over the packet from its header on and shifts the id out of the header,
// so that the reply's byte 8 onward lies at the payload.
void StoreReply(TCommandPacket& packet, std::span<const std::uint8_t> reply);

// The Windows CTL_CODE rule for I/O control codes.
constexpr std::uint32_t CtlCode(std::uint32_t deviceType, std::uint32_t function, std::uint32_t method,
                                std::uint32_t access) {
  return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

}  // namespace quorv
