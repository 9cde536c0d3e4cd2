/*
 * Tests stored record layout and its helpers. Random-byte profiles round-trip through the registry
 * and an atomic file unchanged, and fields sit at fixed offsets. Also covered are the macro delay
 * bytes, UTF-16 text helpers, date encoding, checked narrowing and indexing, and the button
 * function tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/date_time.h"
#include "core/function_tables.h"
#include "core/range_error.h"
#include "core/records.h"
#include "core/text16.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

// Every byte, padding included, comes from a seeded mt19937, so a seed always gives the same
// record; each draw is cut to its low 8 bits.
template <typename T>
T RandomRecord(unsigned seed) {
  std::mt19937 rng(seed);
  T record;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
  return record;
}

TEST(Records, RandomProfileSurvivesRegistryAndFileUnchanged) {
  test::TestHome home;
  const auto original = RandomRecord<TMouseProfileInfo>(7);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&original), sizeof original);

  auto key = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, "software\\software\\QUORV", true);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->WriteBinary("Profile1.pfd", bytes));
  auto fromRegistry = key->ReadBinary("Profile1.pfd");
  ASSERT_TRUE(fromRegistry);
  // The registry must give back exactly one record's worth of bytes, neither more nor less.
  ASSERT_EQ(fromRegistry->size(), sizeof(TMouseProfileInfo));

  // A value copy of the record (what every edit does) keeps padding and unused areas too.
  TMouseProfileInfo copy;
  std::memcpy(&copy, fromRegistry->data(), sizeof copy);
  TMouseProfileInfo assigned = copy;
  const auto file = home.Root() / "p.pfd";
  ASSERT_TRUE(platform::WriteFileAtomically(
      file, std::span(reinterpret_cast<const std::uint8_t*>(&assigned), sizeof assigned)));
  auto fromFile = platform::ReadWholeFile(file);
  ASSERT_TRUE(fromFile);
  // The final file is compared with the original random record, so any byte lost through the
  // registry, the copy or the file write fails here.
  EXPECT_EQ(0, std::memcmp(fromFile->data(), &original, sizeof original));
}

TEST(Records, FieldsLandAtTheStoredOffsets) {
  TMouseProfileInfo profile{};
  profile.ConfigInfo.ReportRate = 500;
  profile.ConfigInfo.ButtonCount = 7;
  profile.ConfigInfo.CurrentCPIIndex = 3;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&profile);
  // ReportRate is stored little-endian: 500 = 0x01F4, so offset 46912 holds 0xF4 and 46913 holds
  // 0x01.
  EXPECT_EQ(bytes[46912] | bytes[46913] << 8, 500);
  EXPECT_EQ(bytes[57360], 7);
  EXPECT_EQ(bytes[46916], 3);
}

TEST(Records, MacroActionViewsNameBytesFourAndFive) {
  TMACROKEY key{mkDelay, 0, 0, 0};
  SetMacroDelay(key, 0x1234);
  // 0x1234 splits into a low byte of 0x34 and a high byte of 0x12, read back by DELAY_L and
  // DELAY_H.
  EXPECT_EQ(DELAY_L(key), 0x34);
  EXPECT_EQ(DELAY_H(key), 0x12);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&key);
  EXPECT_EQ(bytes[4], 0x34);
  EXPECT_EQ(bytes[5], 0x12);
  // MOUSE_Y is assignable and writes VALUE2, so it names that field, not a copy.
  MOUSE_Y(key) = 0xF0;
  EXPECT_EQ(key.VALUE2, 0xF0);
}

TEST(Text16, ReadsToZeroOrWholeFieldAndWritesTerminated) {
  char16_t field[4] = {u'a', u'b', u'c', u'd'};
  EXPECT_EQ(ReadText16(field), u"abcd");  // no terminator: all n units
  WriteText16(field, u"xyzzy");
  // WriteText16 keeps a terminator: a 4-unit field takes "xyz" and a zero, while WriteText16Full
  // uses all 4 units.
  EXPECT_EQ(ReadText16(field), u"xyz");  // n-1 characters and a zero
  EXPECT_EQ(field[3], 0);
  WriteText16Full(field, u"wxyzq");
  EXPECT_EQ(ReadText16(field), u"wxyz");
  // WriteText converts UTF-8 to UTF-16 (two bytes → one unit), and ReadText converts back.
  WriteText(field, "\xC3\xA9");  // UTF-8 e-acute
  EXPECT_EQ(field[0], u'\u00E9');
  EXPECT_EQ(ReadText(field), "\xC3\xA9");
}

TEST(DateTime, EncodesDaysSinceEighteenNinetyNine) {
  // 2000-01-01 lies 36526 days after 1899-12-30, and noon adds half a day.
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 12, 0, 0, 0), 36526.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
  const auto f = DecodeDateTime(36526.5);
  EXPECT_EQ(f.year, 2000);
  EXPECT_EQ(f.hour, 12);
  TProfileUIDData uid{};
  NewProfileUID(uid);
  EXPECT_GT(uid.DataTime(), 45000.0);  // after 2023
}

TEST(RangeError, NarrowingAndIndexesRaiseInsteadOfCutting) {
  // CheckedNarrow throws instead of wrapping: 256 into 8 bits, or -1 into an unsigned type.
  EXPECT_EQ(CheckedNarrow<std::uint8_t>(255), 255);
  EXPECT_THROW(CheckedNarrow<std::uint8_t>(256), ERangeError);
  EXPECT_THROW(CheckedNarrow<std::uint16_t>(-1), ERangeError);
  int table[5] = {};
  // At allows indexes 0–4 of a 5-element array and throws on 5 or -1.
  EXPECT_NO_THROW(At(table, 4));
  EXPECT_THROW(At(table, 5), ERangeError);
  EXPECT_THROW(At(table, -1), ERangeError);
}

TEST(FunctionTables, RowsAndKeyBitmap) {
  EXPECT_EQ(ButtonFunctionTable[bfDpiSwitchCycle].MenuItemID, 1301);
  EXPECT_EQ(ButtonFunctionTable[bfBackward].FunctionCode, 4);
  EXPECT_EQ(ButtonFunctionTable[bfDisable].MenuItemID, 16);
  // Maps a menu ID back to its table row, with -1 for an ID no row carries.
  EXPECT_EQ(ButtonFunctionRowOfMenuId(914), 28);
  EXPECT_EQ(ButtonFunctionRowOfMenuId(8), -1);
  EXPECT_EQ(KeyBitmapTable[0], (TKeyBitmapEntry{7, 1, 0, 0}));
  EXPECT_EQ(KeyBitmapTable[8], (TKeyBitmapEntry{7, 0, 1, 0}));
  // The three rows fit the rule that row i sets bit i mod 8 of byte i / 8: 23 → byte 2, bit 7 =
  // 0x80.
  EXPECT_EQ(KeyBitmapTable[23], (TKeyBitmapEntry{7, 0, 0, 0x80}));
}

}  // namespace
}  // namespace quorv
