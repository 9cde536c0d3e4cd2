// Decoding of the mouse's input reports and the meaning of WM_DEVICE_KEY.
#include <gtest/gtest.h>

#include <vector>

#include "monitor/input_reports.h"

namespace quorv {
namespace {

struct ReportCase {
  const char* name;
  std::uint8_t id;
  std::vector<std::uint8_t> data;
  TDecodedReport expected;
};

// A key report (id 7) carries a bit mask of 24 keys in its first three bytes. Byte 0 bit 0 is key
// 0, byte 1 bit 0 is key 8, and byte 2 bit 7 is key 23; the bytes after those three are not looked
// at. Exactly one set bit is decoded, and a report of any length other than seven data bytes is
// dropped. An event report (id 8) carries a kind byte and then a value. A profile event is posted
// as device key 21 + profile, so profile 4 gives 25 and profile 5 is dropped. The third field is 1
// for key reports and 0 for events.
TEST(InputReports, DecodesKeyAndEventReportsOfExactlySevenDataBytes) {
  const std::vector<ReportCase> cases = {
      {"key 0", 7, {0x01, 0, 0, 0, 0, 0, 0}, {TReportAction::PostDeviceKey, 0, 1}},
      {"key 8 (no button entry, still posted)", 7, {0, 0x01, 0, 0, 0, 0, 0}, {TReportAction::PostDeviceKey, 8, 1}},
      {"key 23", 7, {0, 0, 0x80, 9, 9, 9, 9}, {TReportAction::PostDeviceKey, 23, 1}},
      {"two keys at once", 7, {0x03, 0, 0, 0, 0, 0, 0}, {}},
      {"no key", 7, {0, 0, 0, 0, 0, 0, 0}, {}},
      {"key report of 6 bytes", 7, {0x01, 0, 0, 0, 0, 0}, {}},
      {"key report of 8 bytes", 7, {0x01, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"event report of 8 bytes", 8, {2, 3, 0, 0, 0, 0, 0, 0}, {}},
      {"CPI level 3", 8, {2, 3, 0, 0, 0, 0, 0}, {TReportAction::SetCurrentCpi, 3, 0}},
      {"report rate code 2", 8, {6, 2, 0, 0, 0, 0, 0}, {TReportAction::SetReportRate, 2, 0}},
      {"kind 7 value 9", 8, {7, 9, 0, 0, 0, 0, 0}, {TReportAction::DeviceKind7, 9, 0}},
      {"profile 4 switched", 8, {1, 4, 0, 0, 0, 0, 0}, {TReportAction::PostDeviceKey, 25, 0}},
      {"profile 5 does not exist", 8, {1, 5, 0, 0, 0, 0, 0}, {}},
      {"unknown kind", 8, {3, 1, 0, 0, 0, 0, 0}, {}},
      {"other report id", 9, {2, 3, 0, 0, 0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeInputReport(c.id, c.data.data(), static_cast<std::uint16_t>(c.data.size())), c.expected)
        << c.name;
  }
}

TEST(InputReports, LongReportsAreNotDecoded) {
  std::vector<std::uint8_t> data(100, 0);
  data[0] = 1;
  EXPECT_EQ(DecodeInputReport(7, data.data(), 100).Action, TReportAction::None);
  // A null data pointer decodes to nothing even when it claims seven bytes.
  EXPECT_EQ(DecodeInputReport(7, nullptr, 7).Action, TReportAction::None);
}

TEST(InputReports, DeviceKeyClassification) {
  struct Case {
    platform::WPARAM w;
    platform::LPARAM l;
    TDeviceKeyKind kind;
  };
  // The LPARAM tells the two sources apart. With 1, from the key report, keys 0..6 are button keys
  // and every higher key is ignored. With 0, from the event report, only 21..25 are profile
  // switches.
  const Case cases[] = {
      {0, 1, TDeviceKeyKind::ButtonKey},      {6, 1, TDeviceKeyKind::ButtonKey},
      {7, 1, TDeviceKeyKind::Ignored},        {20, 1, TDeviceKeyKind::Ignored},
      // Keys 21..23 of the key report are keys, never profile switches.
      {21, 1, TDeviceKeyKind::Ignored},       {23, 1, TDeviceKeyKind::Ignored},
      {21, 0, TDeviceKeyKind::ProfileSwitch}, {25, 0, TDeviceKeyKind::ProfileSwitch},
      {26, 0, TDeviceKeyKind::Ignored},       {20, 0, TDeviceKeyKind::Ignored},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyDeviceKey(c.w, c.l), c.kind) << c.w << "/" << c.l;
}

}  // namespace
}  // namespace quorv
