/*
 * Checks how command packets become device reports: an 8-byte header with a report id in front,
 * then the payload, padded with zeros to a size picked from the report table by
 * header-plus-payload length. Report ids and sizes pair 2/16, 3/64, 4/256, 5/1024 and 6/2048, and
 * any larger total falls back to 2/16, so oversized packets must raise instead. Read requests send
 * a header-only report and get a reply buffer sized for the answer, and StoreReply splits that
 * answer back into header and payload. Header id shifts, the payload-length rule and control-code
 * packing are checked on their own.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/device_wire_format.h"
#include "core/range_error.h"

namespace quorv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills n bytes with first, first+1, …; the uint8_t values wrap past 255, so a 2000-byte block
// still has distinct neighbours.
Bytes Counting(std::size_t n, std::uint8_t first = 1) {
  Bytes data(n);
  std::iota(data.begin(), data.end(), first);
  return data;
}

// head, then `data`, then zeros up to `size`.
Bytes Report(Bytes head, const Bytes& data, std::size_t size) {
  // Padding comes from the resize below; a head plus data longer than size would be cut to size.
  head.insert(head.end(), data.begin(), data.end());
  head.resize(size, 0);
  return head;
}

// Header layout in each report: id, code, address low/high, length low/high, then two bytes that
// are 0xFA 0xFA for memory and firmware transfers and zero otherwise. For example, 38 bytes at 128
// gives address 80 00, length 26 00, and a total of 8 + 38 = 46, which falls in id 3 and pads to
// 64.
TEST(DeviceWireFormat, CommandReports) {
  const Bytes table = Counting(38);
  const Bytes firmware = Counting(2000, 7);
  const Bytes lights = Counting(6, 0x40);
  const struct {
    const char* name;
    TCommandPacket packet;
    Bytes report;
  } cases[] = {
      {"38-byte memory write at 128", MakeCommandPacket(dcWriteMemory, 128, 38, table),
       Report({0x03, 0x07, 0x80, 0x00, 0x26, 0x00, 0xFA, 0xFA}, table, 64)},
      {"session end", MakeCommandPacket(dcSession, 1, 0), Report({0x02, 0x0B, 0x01, 0, 0, 0, 0, 0}, {}, 16)},
      {"take over after a full apply", MakeCommandPacket(dcControl, 2 | (128 << 8), 0),
       Report({0x02, 0x06, 0x02, 0x80, 0, 0, 0, 0}, {}, 16)},
      {"2000-byte firmware block at word 1000", MakeCommandPacket(dcWriteFirmware, 1000, 2000, firmware),
       Report({0x06, 0x02, 0xE8, 0x03, 0xD0, 0x07, 0xFA, 0xFA}, firmware, 2048)},
      {"boot command 5", MakeCommandPacket(dcBoot5, 0xA0, 0), Report({0x02, 0x05, 0xA0, 0, 0, 0, 0, 0}, {}, 16)},
      {"light write fits report 2", MakeCommandPacket(dcWriteMemory, 1104, 6, lights),
       Report({0x02, 0x07, 0x50, 0x04, 0x06, 0x00, 0xFA, 0xFA}, lights, 16)},
      {"payload beyond the length is not sent", MakeCommandPacket(dcWriteMemory, 44, 1, Bytes{9, 9, 9}),
       Report({0x02, 0x07, 44, 0, 1, 0, 0xFA, 0xFA}, {9}, 16)},
      {"code 0 takes its length from the address high byte", MakeCommandPacket(0, 0x0300, 0, Bytes{1, 2, 3, 4}),
       Report({0x02, 0x00, 0x00, 0x03, 0, 0, 0, 0}, {1, 2, 3}, 16)},
      {"other codes carry no payload", MakeCommandPacket(dcBoot4, 0, 5, Bytes{1, 2, 3, 4, 5}),
       Report({0x02, 0x04, 0, 0, 5, 0, 0, 0}, {}, 16)},
      {"2040 bytes is the largest report", MakeCommandPacket(dcWriteMemory, 0, 2040, Counting(2040)),
       Report({0x06, 0x07, 0, 0, 0xF8, 0x07, 0xFA, 0xFA}, Counting(2040), 2048)},
  };
  // The case name labels each mismatch.
  for (const auto& c : cases) EXPECT_EQ(CommandReport(c.packet), c.report) << c.name;
}

// Reading 272 = 0x110 for 44 bytes: the request itself is a header-only id-2 report, but the reply
// buffer is sized for 8 + 44 = 52 bytes, hence id 3 and 64 bytes.
TEST(DeviceWireFormat, RequestHeaderAndReply) {
  // The CPI block of profile 1: address 64 + 208, 44 bytes.
  TCommandPacket packet = MakeCommandPacket(dcReadMemory, 272, 44);
  EXPECT_EQ(RequestHeaderReport(packet), Report({0x02, 0x08, 0x10, 0x01, 0x2C, 0x00, 0xFA, 0xFA}, {}, 16));
  // CommandReport of a read packet gives the buffer that the reply is received into.
  const Bytes replyBuffer = CommandReport(packet);
  ASSERT_EQ(replyBuffer.size(), 64u);
  EXPECT_EQ(replyBuffer[0], 3);

  const Bytes block = Counting(44, 100);
  const Bytes reply = Report({3, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}, block, 64);
  // StoreReply drops the reply's report id, keeps the next 7 bytes as the header with its last
  // byte zeroed, and takes the payload from byte 8 on.
  StoreReply(packet, reply);
  EXPECT_EQ(Bytes(packet.Payload.begin(), packet.Payload.begin() + 44), block);
  EXPECT_EQ(Bytes(packet.Header.begin(), packet.Header.end()), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0}));

  // With the test report size, the header is cut to its 8 bytes instead of being padded to 16.
  const TCommandPacket test = MakeCommandPacket(dcTest, 0xFFFF, 0);
  EXPECT_EQ(RequestHeaderReport(test, kTestRequestHeaderReportSize), (Bytes{0x02, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

// Each id covers totals up to its own size, so each size is tested at both of its edges; 2049 is
// past id 6 and drops back to id 2.
TEST(DeviceWireFormat, ReportTable) {
  const struct {
    std::size_t total;
    std::uint8_t id;
    std::size_t size;
  } rows[] = {{8, 2, 16},     {16, 2, 16},    {17, 3, 64},     {64, 3, 64},     {65, 4, 256},
              {256, 4, 256},  {257, 5, 1024}, {1024, 5, 1024}, {1025, 6, 2048}, {2048, 6, 2048}, {2049, 2, 16}};
  for (const auto& r : rows) {
    EXPECT_EQ(ReportIdForLength(r.total), r.id) << r.total;
    EXPECT_EQ(ReportSizeForId(r.id), r.size) << r.total;
  }
  // Ids outside 2–6 also read as the 16-byte size.
  EXPECT_EQ(ReportSizeForId(0), 16u);
  EXPECT_EQ(ReportSizeForId(7), 16u);
}

// Both the request header and the reply buffer of an oversized read raise. MakeCommandPacket also
// rejects lengths that do not fit 0–65535 and payloads over 2048 bytes.
TEST(DeviceWireFormat, OversizedCommandsRaiseInsteadOfBeingCut) {
  // Above 2040 payload bytes the table would fall back to a 16-byte report id 2.
  const TCommandPacket write = MakeCommandPacket(dcWriteMemory, 0, 2041, Counting(2041));
  EXPECT_THROW(CommandReport(write), ERangeError);
  const TCommandPacket read = MakeCommandPacket(dcReadMemory, 0, 2041);
  EXPECT_THROW(RequestHeaderReport(read), ERangeError);
  EXPECT_THROW(CommandReport(read), ERangeError);
  EXPECT_THROW(MakeCommandPacket(dcWriteMemory, 0, 65536), ERangeError);
  EXPECT_THROW(MakeCommandPacket(dcWriteMemory, 0, -1), ERangeError);
  EXPECT_THROW(MakeCommandPacket(dcWriteMemory, 0, 10, Bytes(2049)), ERangeError);
}

// InsertReportId shifts the header right and loses its last byte. RemoveReportId shifts it left
// and zero-fills the end, so a round trip does not restore byte 8.
TEST(DeviceWireFormat, HeaderIdShifts) {
  std::array<std::uint8_t, kCommandHeaderSize> header = {1, 2, 3, 4, 5, 6, 7, 8};
  InsertReportId(header, 9);
  EXPECT_EQ(header, (std::array<std::uint8_t, 8>{9, 1, 2, 3, 4, 5, 6, 7}));
  RemoveReportId(header);
  EXPECT_EQ(header, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 0}));

  // Without an id the code is byte 0 and the length sits in bytes 3–4. 0x87 masks to code 7, a
  // memory write, whose length 0x0010 is 16, while code 11 carries none.
  header = {0x87, 0, 0, 0x10, 0x00, 0, 0, 0};  // the length rule looks at the low 7 bits
  EXPECT_EQ(PayloadLength(header), 16u);
  header = {11, 1, 0, 0x10, 0x00, 0, 0, 0};
  EXPECT_EQ(PayloadLength(header), 0u);
}

// Device type goes to bits 16 and up and the function to bits 2 and up: 0x8000 << 16 | 0x2001 << 2
// = 0x80008004. The two 3s fill bits 14–15 and 0–1, giving 0x0022E003.
TEST(DeviceWireFormat, CtlCode) {
  EXPECT_EQ(CtlCode(0x8000, 0x2001, 0, 0), 0x80008004u);
  EXPECT_EQ(CtlCode(0x8000, 0x2003, 0, 0), 0x8000800Cu);
  EXPECT_EQ(CtlCode(0x22, 0x800, 3, 3), 0x0022E003u);
  // The static_assert checks that CtlCode can be evaluated at compile time.
  static_assert(CtlCode(1, 0, 0, 0) == 0x10000);
}

}  // namespace
}  // namespace quorv
