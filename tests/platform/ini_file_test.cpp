#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

constexpr const char* kIni =
    "; comment\n"
    "[Options]\r\n"
    "ProfileRegFolder = software\\Mine \r\n"
    "profileFolder=Profile\n"
    "PROFILEFOLDER=Second\n"
    "Count=42\n"
    "Bad=12abc\n"
    "Neg=-7\n"
    "Hex=0x10\n"
    "Quoted=\"a b\"\n"
    "noequals\n"
    "[HelpFiles]\n"
    "0409=help\\en.chm\n"
    "0407=\n"
    "0409=again\n";

TEST(IniFile, ProfileStringRules) {
  const IniFile ini = IniFile::Parse(kIni);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"options", "profileregfolder", "software\\Mine"},
      {"OPTIONS", "ProfileFolder", "Profile"},  // first of a repeated key wins
      {"Options", "Quoted", "a b"},
      {"Options", "missing", "dflt"},
      {"nosection", "x", "dflt"},
      {"helpfiles", "0407", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  }
  struct IntCase {
    const char* key;
    int expected;
  } ints[] = {{"Count", 42}, {"Bad", 5}, {"Neg", -7}, {"Hex", 5}, {"Quoted", 5}, {"missing", 5}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("options", c.key, 5), c.expected) << c.key;
  EXPECT_EQ(ini.ReadSection("HelpFiles"), (std::vector<std::string>{"0409", "0407"}));
  EXPECT_TRUE(ini.SectionExists("helpfiles"));
  EXPECT_FALSE(ini.ValueExists("options", "noequals"));
}

TEST(IniFile, EncodingsAndMissingFileReadAlike) {
  test::TestHome home;
  const std::string text = "[DEVICE]\r\nDEVICE=usbkvtd00001\r\nName=\xC3\xA9t\xC3\xA9\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[DEVICE]\r\nDEVICE=usbkvtd00001\r\nName=\u00E9t\u00E9\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  test::WriteFileBytes(home.Root() / "a.ini", text);
  test::WriteFileBytes(home.Root() / "b.ini", "\xEF\xBB\xBF" + text);
  test::WriteFileBytes(home.Root() / "c.ini", utf16);
  for (const char* name : {"a.ini", "b.ini", "c.ini"}) {
    const IniFile ini = IniFile::Load(home.Root() / name);
    EXPECT_EQ(ini.ReadString("device", "device", ""), "usbkvtd00001") << name;
    EXPECT_EQ(ini.ReadString("device", "name", ""), "\xC3\xA9t\xC3\xA9") << name;
  }
  EXPECT_EQ(IniFile::Load(home.Root() / "none.ini").ReadInteger("a", "b", 3), 3);
}

TEST(IniFile, WriteAndSaveRoundTrip) {
  test::TestHome home;
  IniFile ini = IniFile::Parse("[A]\nx=1\n");
  ini.WriteString("a", "X", "2");
  ini.WriteString("B", "y", "3");
  ASSERT_TRUE(ini.Save(home.Root() / "out.ini"));
  const IniFile back = IniFile::Load(home.Root() / "out.ini");
  EXPECT_EQ(back.ReadInteger("A", "x", 0), 2);
  EXPECT_EQ(back.ReadInteger("b", "Y", 0), 3);
}

}  // namespace
}  // namespace quorv::platform
