// The shipped "ui.local": made from resources/language/ui, complete, and usable by the component.
#include <gtest/gtest.h>

#include <set>

#include "ui/language/language_text_source.h"
#include "ui/language/ui_language.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

// Both paths hang off QUORV_SOURCE_DIR, so the checks read the files in the source tree.
const std::filesystem::path kSourceFolder = std::filesystem::path(QUORV_SOURCE_DIR) / "resources/language/ui";
const std::filesystem::path kShippedFile = std::filesystem::path(QUORV_SOURCE_DIR) / "resources/files/ui.local";

TEST(ShippedLanguageFile, EqualsWhatTheGeneratorMakesFromTheSources) {
  std::string error;
  // The generator parses the text files in the folder into stream data, which is then compared
  // byte for byte with the shipped file.
  const auto data = BuildLanguageStreamFromFolder(kSourceFolder, &error);
  ASSERT_TRUE(data) << error;
  const auto shipped = platform::ReadWholeFile(kShippedFile, &error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_EQ(*shipped, WriteLanguageStream(*data))
      << "resources/files/ui.local is out of date: run language-pack resources/language/ui resources/files/ui.local";
}

TEST(ShippedLanguageFile, HoldsFiveCompleteLanguagesInOrder) {
  const auto data = BuildLanguageStreamFromFolder(kSourceFolder);
  ASSERT_TRUE(data);
  std::vector<std::u16string> names;
  for (const auto& table : data->Languages) {
    names.push_back(table.Name);
    std::set<std::u16string> translated;
    // The key is the text before the first "="; a line with no "=" counts whole as its key.
    for (const auto& line : table.Lines) translated.insert(line.substr(0, line.find(u'=')));
    std::vector<std::u16string> missing;
    for (const auto& source : data->Sources) {
      // Every source must appear as a key in every table, the English one included.
      if (!translated.contains(source)) missing.push_back(source);
    }
    // The name is turned into a std::string one code unit per char, which is enough for ASCII
    // names.
    EXPECT_TRUE(missing.empty()) << "language " << std::string(table.Name.begin(), table.Name.end()) << " lacks "
                                 << missing.size() << " texts";
  }
  // Both the count and the order of the five tables are checked.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"0409", u"0407", u"040c", u"0c0a", u"0804"}));
}

TEST(ShippedLanguageFile, TheProgramFolderCopyTranslatesTheWindows) {
  // The build copies ui.local beside the programs; the component finds it there at creation.
  test::ScopedProgramFolder program(QUORV_PROGRAM_DIR);
  TuiLanguage language(nullptr);
  // Five languages here show that the constructor found ui.local in QUORV_PROGRAM_DIR, where the
  // test set the program folder.
  ASSERT_EQ(language.LanguageCount(), 5) << language.LastLoadError();
  const QString texts[] = {"APPLY", "Config", "PLEASE CONNECT YOUR MOUSE DEVICE BEFORE APPLY NEW SETTINGS!",
                           "AT LEAST ONE \"CLICK\" FUNCTION TO BE RETAINED."};
  language.SetLang("0409");
  // The "0409" table maps each of these texts to itself.
  for (const auto& text : texts) EXPECT_EQ(language.Translate(text), text);
  for (const char* id : {"0407", "040c", "0c0a", "0804"}) {
    language.SetLang(id);
    // Each other language must change every one of the four texts.
    for (const auto& text : texts) EXPECT_NE(language.Translate(text), text) << id << " " << text.toStdString();
    EXPECT_FALSE(language.GetLanguageLongNameByLangID(id).isEmpty()) << id;
  }
  language.SetLang("0804");
  EXPECT_EQ(language.Translate("Exit"), QString::fromUtf8("退出"));
}

TEST(ShippedLanguageFile, GeneratorRefusesFaultySources) {
  test::TestHome home;
  const auto folder = home.Root() / "lang";
  const struct {
    const char* what;
    const char* sources;
    const char* table;
  } cases[] = {
      {"source with =", "A=B\n", "A=x\n"},
      {"unknown source", "A\n", "B=x\n"},
      {"translated twice", "A\n", "A=x\nA=y\n"},
      {"line without translation", "A\n", "A\n"},
      {"source listed twice", "A\nA\n", "A=x\n"},
  };
  for (const auto& c : cases) {
    // Each case rewrites all three files, so nothing from an earlier case is left for the next
    // one.
    test::WriteFileBytes(folder / "sources.txt", c.sources);
    test::WriteFileBytes(folder / "languages.txt", "0409\n");
    test::WriteFileBytes(folder / "0409.txt", c.table);
    std::string error;
    EXPECT_FALSE(BuildLanguageStreamFromFolder(folder, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A line starting with "#" and a blank line are skipped. languages.txt still lists only "0409"
  // from the loop above.
  test::WriteFileBytes(folder / "sources.txt", "# comment\nB\nA\n\n");
  test::WriteFileBytes(folder / "0409.txt", "B=b\nA=a\n");
  const auto data = BuildLanguageStreamFromFolder(folder);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Sources, (std::vector<std::u16string>{u"A", u"B"}));
  // The table lines come out in source order, A before B, although the file lists B first.
  EXPECT_EQ(data->Languages.at(0).Lines, (std::vector<std::u16string>{u"A=a", u"B=b"}));
}

}  // namespace
}  // namespace quorv
