/*
 * Checks ParseHidReportDescriptor against recorded device descriptors and hand-built byte
 * sequences. Each parse yields collections with a usage page, a usage, byte lengths for input,
 * output and feature reports, the report ids each collection owns, and the button usages set in a
 * given report. ExpectCollections compares those lengths and usages collection by collection in
 * order. Malformed or truncated input must end in a HidDescriptorError rather than a partial
 * result.
 */
#include <gtest/gtest.h>

#include "platform/hid_report_descriptor.h"
#include "tests/platform/hid_descriptor_fixtures.h"

namespace quorv::platform {
namespace {

using test::Bytes;
using test::DescriptorFixture;

// Lengths here are byte lengths as reported, counting the leading report-id byte.
struct ExpectedCollection {
  std::uint16_t page, usage, input, output, feature;
};

void ExpectCollections(const HidReportDescriptor& parsed, const std::vector<ExpectedCollection>& expected) {
  // ASSERT rather than EXPECT, so a count mismatch stops before the loop indexes past the parsed
  // collections.
  ASSERT_EQ(parsed.Collections.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("collection " + std::to_string(i));
    const auto& c = parsed.Collections[i];
    EXPECT_EQ(c.UsagePage, expected[i].page);
    EXPECT_EQ(c.Usage, expected[i].usage);
    EXPECT_EQ(c.ReportByteLength(HidReportKind::Input), expected[i].input);
    EXPECT_EQ(c.ReportByteLength(HidReportKind::Output), expected[i].output);
    EXPECT_EQ(c.ReportByteLength(HidReportKind::Feature), expected[i].feature);
  }
}

TEST(HidReportDescriptor, RealDevicesGiveWindowsCollectionsAndLengths) {
  struct Case {
    const char* fixture;
    bool usesIds;
    std::vector<ExpectedCollection> collections;
  };
  const Case cases[] = {
      {"MIDongleMIWirelessMouse", true, {{0x01, 0x02, 4, 0, 0}, {0x0C, 0x01, 2, 0, 0}}},
      {"uhid_test_3m_0596_0500", true, {{0x01, 0x01, 64, 0, 0}, {0x0D, 0x0E, 0, 0, 3}, {0x0D, 0x04, 62, 0, 72}}},
      // No report ids: the lengths still count the id byte, as Windows gives them.
      {"WheelMouse", false, {{0x01, 0x02, 5, 0, 0}}},
      {"LEDKeyboard", false, {{0x01, 0x06, 9, 2, 0}}},
      // Five collections, a vendor one with input and output, and a Push/Pop pair.
      {"uhid_test_egalax_capacitive_0eef_7224", true,
       {{0x0D, 0x04, 6, 0, 2}, {0x01, 0x01, 6, 0, 0}, {0xFF00, 0x01, 64, 64, 0}, {0x0D, 0x04, 6, 0, 0},
        {0x0D, 0x0E, 0, 0, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto parsed = ParseHidReportDescriptor(DescriptorFixture(c.fixture));
    EXPECT_EQ(parsed.UsesReportIds, c.usesIds);
    ExpectCollections(parsed, c.collections);
  }
}

TEST(HidReportDescriptor, ReportIdsBelongToTheirCollection) {
  const auto parsed = ParseHidReportDescriptor(DescriptorFixture("MIDongleMIWirelessMouse"));
  const auto& mouse = parsed.Collections[0];
  const auto& consumer = parsed.Collections[1];
  // Report ids 1 and 2 are declared inside the mouse collection and id 3 inside the consumer one,
  // so each HasReport answers only for its own collection.
  EXPECT_TRUE(mouse.HasReport(HidReportKind::Input, 1));
  EXPECT_TRUE(mouse.HasReport(HidReportKind::Input, 2));
  EXPECT_FALSE(mouse.HasReport(HidReportKind::Input, 3));
  EXPECT_TRUE(consumer.HasReport(HidReportKind::Input, 3));
  EXPECT_FALSE(consumer.HasReport(HidReportKind::Input, 1));
  const auto vendor = ParseHidReportDescriptor(test::MouseVendorDescriptor());
  ExpectCollections(vendor, {{0xFFA0, 0x01, 8, 0, 2048}, {0x0C, 0x01, 3, 0, 0}});
  for (int id = 2; id <= 6; ++id) EXPECT_TRUE(vendor.Collections[0].HasReport(HidReportKind::Feature, id));
}

TEST(HidReportDescriptor, ButtonUsagesOfRealMice) {
  const auto dongle = ParseHidReportDescriptor(DescriptorFixture("MIDongleMIWirelessMouse"));
  const auto& mouse = dongle.Collections[0];
  EXPECT_EQ(mouse.MaxButtonUsages(), 5u);
  // The byte after id 1 is 0x12, which has bits 1 and 4 set, so buttons 2 and 5 are pressed.
  EXPECT_EQ(mouse.ButtonUsages(Bytes({1, 0x12, 0, 0})), (std::vector<std::uint16_t>{2, 5}));
  EXPECT_TRUE(mouse.ButtonUsages(Bytes({2, 0xFF, 0xFF, 0xFF})).empty());  // report 2 carries no buttons
  EXPECT_EQ(dongle.Collections[1].MaxButtonUsages(), 0u);

  const auto wheel = ParseHidReportDescriptor(DescriptorFixture("WheelMouse"));
  // The low byte 0x05 sets bits 0 and 2, giving buttons 1 and 3. The high bits from 0xF8 fall in
  // padding, so they add nothing.
  EXPECT_EQ(wheel.Collections[0].ButtonUsages(Bytes({0, 0x05 | 0xF8, 0x10, 0x20, 0})),
            (std::vector<std::uint16_t>{1, 3}));  // the padding bits above button 3 are no buttons
  EXPECT_TRUE(wheel.Collections[0].ButtonUsages(Bytes({0})).empty());  // short report: nothing read past it
}

TEST(HidReportDescriptor, PushPopLongItemsExtendedUsagesAndArrays) {
  // Push saves size 8 x 2; the 16 x 3 field between Push and Pop must not leak past Pop.
  const auto pushPop = ParseHidReportDescriptor(Bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x02,
                                                       0x81, 0x02, 0xA4, 0x75, 0x10, 0x95, 0x03, 0x81, 0x02, 0xB4,
                                                       0x81, 0x02, 0xC0}));
  // One id byte, then 8 x 2 bits = 2 bytes, then 16 x 3 bits = 6 bytes. After Pop the restored 8 x
  // 2 gives 2 more bytes: 1 + 2 + 6 + 2 = 11.
  EXPECT_EQ(pushPop.Collections[0].ReportByteLength(HidReportKind::Input), 1 + 2 + 6 + 2);

  const auto longItem = ParseHidReportDescriptor(
      Bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0xFE, 0x00, 0x11, 0x75, 0x08, 0x95,
             0x01, 0x81, 0x02, 0xC0}));
  // The long items are stepped over whole and declare no field, so only the one 8-bit input
  // remains: 1 id byte + 1 = 2.
  ExpectCollections(longItem, {{0x01, 0x02, 2, 0, 0}});

  // A 4-byte usage names its own page; the global usage page is never set here.
  const auto extended =
      ParseHidReportDescriptor(Bytes({0x0B, 0x01, 0x00, 0xA0, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02,
                                      0xC0}));
  ExpectCollections(extended, {{0xFFA0, 0x01, 0, 0, 2}});

  // Array of two 1-byte slots holding button numbers 1..8; out-of-range values are "none".
  const auto array = ParseHidReportDescriptor(Bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01,
                                                     0x29, 0x08, 0x15, 0x01, 0x25, 0x08, 0x75, 0x08, 0x95, 0x02,
                                                     0x81, 0x00, 0xC0}));
  const auto& arrayMouse = array.Collections[0];
  EXPECT_EQ(arrayMouse.MaxButtonUsages(), 2u);
  // Slot values 3 and 0, where 0 is below the logical minimum 1 and counts as no button. In the
  // next report 9 is above the maximum 8 and is dropped, leaving 5.
  EXPECT_EQ(arrayMouse.ButtonUsages(Bytes({0, 3, 0})), (std::vector<std::uint16_t>{3}));
  EXPECT_EQ(arrayMouse.ButtonUsages(Bytes({0, 9, 5})), (std::vector<std::uint16_t>{5}));

  // Variable field with more fields than usages: the last usage repeats.
  const auto repeat = ParseHidReportDescriptor(Bytes({0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0x09, 0x02,
                                                      0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0xC0}));
  EXPECT_EQ(repeat.Collections[0].MaxButtonUsages(), 4u);
  // Four 1-bit fields with usages 1 and 2. The byte 0x08 sets the fourth field, which takes the
  // repeated last usage, 2.
  EXPECT_EQ(repeat.Collections[0].ButtonUsages(Bytes({0, 0x08})), (std::vector<std::uint16_t>{2}));
}

TEST(HidReportDescriptor, MalformedDescriptorsAreRejected) {
  // 33 Push items in a row and 65 nested collections each go past the depth the parser accepts.
  std::vector<std::uint8_t> deepPush(33, 0xA4);
  std::vector<std::uint8_t> deepNesting;
  for (int i = 0; i < 65; ++i) deepNesting.insert(deepNesting.end(), {0xA1, 0x00});
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"empty", {}},
      {"short item truncated", Bytes({0x05})},
      {"4-byte item truncated", Bytes({0x07, 0x01, 0x00})},
      {"long item header truncated", Bytes({0xFE, 0x05})},
      {"long item data truncated", Bytes({0xFE, 0x05, 0x10, 0x01, 0x02})},
      {"end collection without collection", Bytes({0xC0})},
      {"collection not closed", Bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA1, 0x00, 0xC0})},
      {"pop without push", Bytes({0xA1, 0x01, 0xB4, 0xC0})},
      {"report id 0", Bytes({0xA1, 0x01, 0x85, 0x00, 0xC0})},
      {"report id above 255", Bytes({0xA1, 0x01, 0x86, 0x00, 0x01, 0xC0})},
      {"report size 300 bits", Bytes({0xA1, 0x01, 0x76, 0x2C, 0x01, 0xC0})},
      {"field too long", Bytes({0xA1, 0x01, 0x76, 0x00, 0x01, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0})},
      {"report grows too long", Bytes({0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0xFF, 0x81, 0x02, 0x81, 0x02, 0xC0})},
      {"report outside any collection", Bytes({0x75, 0x08, 0x95, 0x01, 0x81, 0x02})},
      {"push stack overflow", deepPush},
      {"collections nested too deep", deepNesting},
      {"usage page above 16 bits", Bytes({0x07, 0x00, 0x00, 0x01, 0x00, 0x09, 0x01, 0xA1, 0x01, 0xC0})},
      {"usage minimum above maximum",
       Bytes({0x05, 0x09, 0xA1, 0x01, 0x19, 0x05, 0x29, 0x01, 0x75, 0x01, 0x95, 0x05, 0x81, 0x02, 0xC0})},
  };
  // Every case must throw exactly HidDescriptorError; a parse that returns, or any other
  // exception, fails the case.
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ParseHidReportDescriptor(bytes), HidDescriptorError);
  }
}

TEST(HidReportDescriptor, EveryTruncationOfARealDescriptorIsRejectedCleanly) {
  const auto full = DescriptorFixture("uhid_test_egalax_capacitive_0eef_7224");
  // Cuts at every length from empty to one byte short. Each must either throw HidDescriptorError,
  // which the empty catch accepts, or parse into fewer than the full five collections. Any other
  // exception escapes and fails the test.
  for (std::size_t length = 0; length < full.size(); ++length) {
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + length);
    try {
      const auto parsed = ParseHidReportDescriptor(cut);
      // A cut right after a closed collection is a valid, shorter descriptor.
      EXPECT_LT(parsed.Collections.size(), 5u) << length;
    } catch (const HidDescriptorError&) {
    }
  }
}

}  // namespace
}  // namespace quorv::platform
