// The language stream: exact bytes, line splitting, and refusal of damaged streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/language/language_stream.h"
#include "tests/support/test_home.h"
#include "ui/language/ui_language.h"
#include "platform/folders.h"

namespace quorv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value little-endian, low byte first. The cast to unsigned keeps the two's-complement
// bits, so 10 gives 0A 00 00 00 and -2 gives FE FF FF FF.
void PutInt32(Bytes& out, std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(raw >> shift));
}

// Each UTF-16 code unit goes out low byte first, with no byte-order mark and no length. The caller
// writes the length before it, counted in code units rather than bytes.
void PutText(Bytes& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

// The stream of: sources "OK", "Zoom"; language "0407" with "OK=Gut"; language "0c0a" empty.
Bytes SmallStream() {
  Bytes b;
  // The count is in code units: 10 units take 20 bytes.
  PutInt32(b, 10);  // "OK\r\nZoom\r\n"
  PutText(b, u"OK\r\nZoom\r\n");
  // The language count comes right after the source text. Each language then has a name length,
  // the name, a table length and the table text.
  PutInt32(b, 2);
  PutInt32(b, 4);
  PutText(b, u"0407");
  PutInt32(b, 8);  // "OK=Gut\r\n"
  PutText(b, u"OK=Gut\r\n");
  PutInt32(b, 4);
  PutText(b, u"0c0a");
  // A table length of 0 means no text bytes follow, so the stream ends on this count.
  PutInt32(b, 0);
  return b;
}

TEST(LanguageStream, ReadsAndWritesTheExactBytes) {
  const Bytes bytes = SmallStream();
  // Spot-check the layout itself: little-endian count, UTF-16LE text without BOM.
  ASSERT_EQ(bytes.size(), 4u + 20 + 4 + 4 + 8 + 4 + 16 + 4 + 8 + 4);
  EXPECT_EQ((Bytes{bytes.begin(), bytes.begin() + 8}), (Bytes{10, 0, 0, 0, 'O', 0, 'K', 0}));

  std::string error;
  const auto data = ReadLanguageStream(bytes, &error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->Sources, (std::vector<std::u16string>{u"OK", u"Zoom"}));
  ASSERT_EQ(data->Languages.size(), 2u);
  EXPECT_EQ(data->Languages[0].Name, u"0407");
  EXPECT_EQ(data->Languages[0].Lines, (std::vector<std::u16string>{u"OK=Gut"}));
  EXPECT_EQ(data->Languages[1].Name, u"0c0a");
  EXPECT_TRUE(data->Languages[1].Lines.empty());
  // Writing must give back the very bytes it read, so joining the split lines has to restore the
  // trailing "\r\n".
  EXPECT_EQ(WriteLanguageStream(*data), bytes);
}

TEST(LanguageStream, ComponentSavesWhatItLoadedByteForByte) {
  test::ScopedProgramFolder program("/nonexistent-program-folder");  // no ui.local
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(SmallStream()));
  EXPECT_EQ(language.SaveToStream(), SmallStream());
}

TEST(LanguageStream, SplitsLinesAsTheStoredListsDo) {
  // Each of "\r\n", a lone "\r" and a lone "\n" ends a line. A last line with no line break is
  // still kept.
  EXPECT_EQ(SplitLanguageLines(u"a\r\nb\rc\nd"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  // An empty line between two breaks is kept, but a final break adds no empty line after it.
  EXPECT_EQ(SplitLanguageLines(u"a\r\n\r\nb\r\n"), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(SplitLanguageLines(u"").empty());
  // Joining puts "\r\n" after every line, the last one included, so an empty last line gives a
  // doubled break.
  EXPECT_EQ(JoinLanguageLines({u"a", u""}), u"a\r\n\r\n");
}

TEST(LanguageStream, ZeroOrNegativeLanguageCountReadsNoLanguages) {
  // A count below one is read as no languages and not as an error, down to the most negative
  // count.
  for (std::int32_t count : {0, -1, INT32_MIN}) {
    Bytes b;
    // A source text of length zero is followed by no text bytes.
    PutInt32(b, 0);
    PutInt32(b, count);
    const auto data = ReadLanguageStream(b);
    ASSERT_TRUE(data) << count;
    EXPECT_TRUE(data->Languages.empty());
  }
}

struct DamagedCase {
  const char* what;
  Bytes bytes;
};

std::vector<DamagedCase> DamagedStreams() {
  const Bytes good = SmallStream();
  std::vector<DamagedCase> cases;
  cases.push_back({"empty file", {}});
  // Two bytes cannot hold the four-byte source length.
  cases.push_back({"ends inside the first count", {10, 0}});
  // The 20 bytes are the 4-byte count plus 16 of the 20 text bytes it announces.
  cases.push_back({"source list longer than the file", Bytes(good.begin(), good.begin() + 20)});
  // 4 + 19 leaves an odd number of text bytes, so the last code unit is cut in half.
  cases.push_back({"ends in half a code unit", Bytes(good.begin(), good.begin() + 4 + 19)});
  // The 24 bytes end exactly after the source text, before the language count.
  cases.push_back({"ends before the language count", Bytes(good.begin(), good.begin() + 24)});
  // The second language takes the last 16 bytes. Dropping 13 of them leaves 3 bytes of its name
  // length.
  cases.push_back({"ends inside the second language", Bytes(good.begin(), good.end() - 13)});
  cases.push_back({"last table count missing", Bytes(good.begin(), good.end() - 2)});
  Bytes negativeSource;
  PutInt32(negativeSource, -2);
  PutInt32(negativeSource, 0);
  cases.push_back({"negative source length", negativeSource});
  // The first 28 bytes are the sources and the language count, followed here by a name length of
  // -4.
  Bytes negativeName = Bytes(good.begin(), good.begin() + 28);
  PutInt32(negativeName, -4);
  PutText(negativeName, u"0407");
  cases.push_back({"negative name length", negativeName});
  // The first 40 bytes end after the name "0407". The table length that follows announces far more
  // text than the 16 bytes after it.
  Bytes hugeTable = Bytes(good.begin(), good.begin() + 40);
  PutInt32(hugeTable, 0x3FFFFFFF);
  PutText(hugeTable, u"OK=Gut\r\n");
  cases.push_back({"table length past the end", hugeTable});
  Bytes manyLanguages;
  PutInt32(manyLanguages, 0);
  // Only 8 bytes follow, enough for one language with an empty name and an empty table.
  PutInt32(manyLanguages, 1000000);
  PutInt32(manyLanguages, 0);
  PutInt32(manyLanguages, 0);
  cases.push_back({"more languages than bytes", manyLanguages});
  return cases;
}

TEST(LanguageStream, DamagedStreamsAreRefusedAndChangeNothing) {
  test::ScopedProgramFolder program("/nonexistent-program-folder");  // no ui.local
  for (const auto& damaged : DamagedStreams()) {
    SCOPED_TRACE(damaged.what);
    std::string error;
    EXPECT_FALSE(ReadLanguageStream(damaged.bytes, &error));
    EXPECT_FALSE(error.empty());

    // A good stream is loaded and German selected first, so the checks below can show that the
    // failed load kept the sources, the tables, the selection and the saved bytes.
    TuiLanguage language(nullptr);
    ASSERT_TRUE(language.LoadFromStream(SmallStream()));
    language.SetLang("0407");
    error.clear();
    EXPECT_FALSE(language.LoadFromStream(damaged.bytes, &error));
    EXPECT_FALSE(error.empty());
    // The component keeps the message of its last failed load.
    EXPECT_EQ(language.LastLoadError(), error);
    EXPECT_EQ(language.SourceList(), (QStringList{"OK", "Zoom"}));
    EXPECT_EQ(language.LanguageCount(), 2);
    EXPECT_EQ(language.Translate("OK"), "Gut");
    EXPECT_EQ(language.SaveToStream(), SmallStream());
  }
}

TEST(LanguageStream, TrailingBytesAfterTheLastLanguageAreIgnored) {
  Bytes b = SmallStream();
  // A single stray byte is too short for a count and is never read.
  b.push_back(0x7F);
  const auto data = ReadLanguageStream(b);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Languages.size(), 2u);
}

}  // namespace
}  // namespace quorv
