// The profile file dialogs speak the program's language, whatever the session's is, and
// give their columns the room their texts need: each case starts the main window in a
// program of its own with the session's language in LANG, clicks LOAD FILE or SAVE AS, and
// reads what the dialog shows (tests/programs/quorv_file_dialog.cpp).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

struct Shown {
  QStringList lines;
  bool Has(const QString& line) const { return lines.contains(line); }
  bool HasAny(const QString& text) const {
    for (const QString& line : lines)
      if (line.contains(text)) return true;
    return false;
  }
};

Shown OpenFileDialog(const char* sessionLanguage, const char* programLanguage, const char* which) {
  test::TestHome home;
  const test::ScopedEnvironment lang("LANG", sessionLanguage);
  const test::ScopedEnvironment all("LC_ALL", nullptr);
  const test::ScopedEnvironment messages("LC_MESSAGES", nullptr);
  const test::ScopedEnvironment list("LANGUAGE", nullptr);
  const std::string log = (home.Root() / "dialog.log").string();
  test::ChildProcess child({QUORV_TEST_PROGRAM_DIR "/quorv_file_dialog", QUORV_PROGRAM_DIR, programLanguage, which}, log);
  EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0) << test::ReadTextFile(log);
  Shown shown;
  shown.lines = QString::fromStdString(test::ReadTextFile(log)).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(shown.Has("closed")) << test::ReadTextFile(log);
  return shown;
}

TEST(FileDialogLanguage, TheDialogsSpeakTheProgramsLanguageAndNoColumnIsCut) {
  struct Case {
    const char* session;
    const char* program;
    const char* which;
    std::vector<QString> shown;     // lines the dialog must show
    std::vector<QString> notShown;  // words of the session's language it must not
  };
  const Case cases[] = {
      {"C", "0407", "load",
       {"button \u00d6ffnen", "button Abbrechen", "label Suchen in:", "header 1 Gr\u00f6\u00dfe", "header 3 \u00c4nderungsdatum",
        "cell 2 fits Verzeichnis", "cell 2 fits unbekannt"},
       {"Cancel", "Look in:"}},
      {"C", "0407", "save", {"button Speichern", "button Abbrechen", "label Dateiname:"}, {"Cancel", "Save"}},
      {"de_DE.UTF-8", "0409", "load",
       {"button Open", "button Cancel", "label Look in:", "header 2 Type", "cell 2 fits unknown"},
       {"Abbrechen", "\u00d6ffnen", "Verzeichnis", "unbekannt"}},
      {"de_DE.UTF-8", "0409", "save", {"button Save", "button Cancel"}, {"Abbrechen", "Speichern"}},
      {"C", "0c0a", "load", {"button Abrir", "button Cancelar", "header 3 \u00daltima modificaci\u00f3n"}, {"Look in:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.session) + " session, program in " + c.program + ", " + c.which);
    const Shown shown = OpenFileDialog(c.session, c.program, c.which);
    for (const QString& line : c.shown) EXPECT_TRUE(shown.Has(line)) << line.toStdString();
    for (const QString& word : c.notShown) EXPECT_FALSE(shown.HasAny(word)) << word.toStdString();
    // Sizes, types and dates of the rows, and the names, each in a column as wide as its texts.
    EXPECT_TRUE(shown.HasAny("cell 1 fits ")) << "the profile files' sizes are listed";
    const QStringList cut = shown.lines.filter(QStringLiteral(" cut "));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace quorv
