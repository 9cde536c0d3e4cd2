// The tray window's embedded language table.
#include <gtest/gtest.h>

#include "ui/language/language_text_source.h"
#include "ui/language/ui_language.h"
#include "monitor/tray_language_table.h"
#include "platform/folders.h"

namespace quorv {
namespace {

TEST(TrayLanguageTable, EqualsWhatTheGeneratorMakesFromTheSources) {
  std::string error;
  const auto data =
      BuildLanguageStreamFromFolder(std::filesystem::path(QUORV_SOURCE_DIR) / "resources/language/monitor", &error);
  ASSERT_TRUE(data) << error;
  const auto table = TrayLanguageTable();
  // The table is widened to a byte vector so it can be compared whole with the stream rebuilt from
  // the source folder.
  EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.end()), WriteLanguageStream(*data))
      << "monitor/tray_language_table.cpp is out of date: run language-pack --cpp";
}

TEST(TrayLanguageTable, ComesAfterUiLocalAndTranslatesTheMenu) {
  platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);  // the shipped ui.local
  TuiLanguage language(nullptr);
  // Counted before the table is loaded, so the table's languages must start at this index, after
  // those of ui.local.
  const int fileLanguages = language.LanguageCount();
  ASSERT_TRUE(language.LoadFromStream(TrayLanguageTable()));
  // The table adds its languages in this order: CH at index fileLanguages, then US at the next
  // index.
  EXPECT_EQ(language.GetLanguageShortIDByIndex(fileLanguages), "CH");
  EXPECT_EQ(language.GetLanguageShortIDByIndex(fileLanguages + 1), "US");
  language.SetLang("CH");
  EXPECT_EQ(language.Translate("Config"), QString::fromUtf8("配置"));
  EXPECT_EQ(language.Translate("Exit"), QString::fromUtf8("退出"));
  // A text the table does not translate comes back unchanged instead of empty.
  EXPECT_EQ(language.Translate("GAMING MOUSE DRIVER"), "GAMING MOUSE DRIVER");
  language.SetLang("US");
  EXPECT_EQ(language.Translate("Config"), "Config");
}

}  // namespace
}  // namespace quorv
