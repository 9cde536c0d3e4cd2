// The translation editor: tabs from a language file, editing, pasting, paging and saving
// "ui.local" of the program folder in the stream layout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "config/translation_editor/language_design_form.h"
#include "ui/language/language_stream.h"
#include "ui/language/ui_language.h"
#include "platform/folders.h"
#include "tests/config/main_form_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// Serialises through WriteLanguageStream and copies the bytes into a std::string, so the result
// can be written to File() or compared byte for byte with what the editor saved.
std::string Bytes(const TLanguageStreamData& data) {
  const auto bytes = WriteLanguageStream(data);
  return std::string(bytes.begin(), bytes.end());
}

// Every table complete, so the editor writes back exactly what it read. "zzzz" has no
// locale and keeps its tab under its own name.
TLanguageStreamData CompleteFile() {
  return {{u"APPLY", u"CANCEL", u"OK"},
          {{u"0407", {u"APPLY=ÜBERNEHMEN", u"CANCEL=ABBRECHEN", u"OK=OK"}},
           {u"0409", {u"APPLY=APPLY", u"CANCEL=CANCEL", u"OK=OK"}},
           {u"zzzz", {u"APPLY=zz-apply", u"CANCEL=zz-cancel", u"OK=zz-ok"}}}};
}

// Each test gets its own TestHome, and the program folder points at it, so the editor reads and
// writes "ui.local" only there.
class TranslationEditor : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFolderForTesting(home_.Root()); }
  // An empty path undoes SetUp before home_ is removed.
  void TearDown() override { platform::SetProgramFolderForTesting({}); }
  fs::path File() const { return home_.Root() / "ui.local"; }
  void WriteFile(const TLanguageStreamData& data) { test::WriteFileBytes(File(), Bytes(data)); }
  TLanguageStreamData ReadFile() const {
    const std::string bytes = test::ReadFileBytes(File());
    // If parsing fails, the failure is recorded and empty data is returned, so the comparison that
    // follows fails instead of reading an empty optional.
    auto data = ReadLanguageStream(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(data.has_value());
    return data.value_or(TLanguageStreamData{});
  }
  // A missing item reads as an empty string, so rows past the filled ones can be checked without a
  // null dereference.
  static QString Cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column) ? grid->item(row, column)->text() : QString();
  }
  // The cell must already hold an item; the text is set on it as an edit in the grid would set it.
  static void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->item(row, column)->setText(text);
  }
  // The entry is found by its item data, the short id, not by its shown name; findData gives -1
  // for an unknown id, which the assertion catches.
  static void Choose(TuiLanguageDesignForm& editor, const QString& shortId) {
    editor.LangCombo->setCurrentIndex(editor.LangCombo->findData(shortId));
    ASSERT_GE(editor.LangCombo->currentIndex(), 0) << shortId.toStdString();
  }

  // Made before the program folder moves: the editor's message dialogs may be the first to
  // use the image store, which must not stay in this test's folder once it is gone.
  test::ProgramWideLooksGuard looks_;
  // Declared after looks_, so it is built after it and destroyed before it.
  test::TestHome home_;
};

TEST_F(TranslationEditor, TheLanguageChoiceNamesEveryIdApart) {
  TuiLanguageDesignForm editor;
  QSet<QString> names;
  for (int i = 0; i < editor.LangCombo->count(); ++i) {
    EXPECT_FALSE(names.contains(editor.LangCombo->itemText(i)))
        << editor.LangCombo->itemText(i).toStdString() << " names two languages";
    names.insert(editor.LangCombo->itemText(i));
  }
  // An unknown id gives findData -1, and itemText(-1) is empty, so a missing id fails the
  // comparison below.
  const auto nameOf = [&](const char* id) {
    return editor.LangCombo->itemText(editor.LangCombo->findData(QString::fromLatin1(id))).toStdString();
  };
  EXPECT_EQ(nameOf("0c0a"), "Spanish (Spain, International Sort)");
  EXPECT_EQ(nameOf("040a"), "Spanish (Spain, Traditional Sort)");
  EXPECT_EQ(nameOf("081a"), "Serbian (Latin, Serbia)");
  EXPECT_EQ(nameOf("0c1a"), "Serbian (Cyrillic, Serbia)");
}

TEST_F(TranslationEditor, FileRoundTripsThroughTheTabs) {
  WriteFile(CompleteFile());
  TuiLanguageDesignForm editor;
  editor.show();  // FormShow reads the file into a component of the editor's own
  ASSERT_TRUE(editor.OwnsLang());
  // One tab per table in file order: tab 0 is "0407", and the last keeps its raw name "zzzz".
  ASSERT_EQ(editor.TabCount(), 3);
  EXPECT_EQ(editor.TabControl1->tabText(0), "German (Germany)");
  EXPECT_EQ(editor.TabControl1->tabText(2), "zzzz");
  QTableWidget* german = editor.Grid(0);
  // The 3 source rows plus 300 spare rows for a loaded tab; a tab added later gets 100.
  EXPECT_EQ(german->rowCount(), 3 + 300);
  EXPECT_EQ(Cell(german, 0, 0), "APPLY");
  EXPECT_EQ(Cell(german, 0, 1), "ÜBERNEHMEN");
  EXPECT_FALSE(german->item(0, 0)->flags() & Qt::ItemIsEditable);
  const std::string before = test::ReadFileBytes(File());

  // Saving with no edits must give the same bytes, since every table has an entry for every
  // source.
  ASSERT_TRUE(editor.BtnSaveClick());
  EXPECT_EQ(test::ReadFileBytes(File()), before);
  EXPECT_TRUE(editor.isVisible()) << "an editor with its own component stays open";

  // Row 2 is "OK" and row 1 is "CANCEL": German keeps APPLY and OK, and the other two tables are
  // written unchanged.
  SetCell(german, 2, 1, "JAWOHL");
  SetCell(german, 1, 1, "");  // an empty translation writes no entry
  ASSERT_TRUE(editor.BtnSaveClick());
  TLanguageStreamData expected = CompleteFile();
  expected.Languages[0].Lines = {u"APPLY=ÜBERNEHMEN", u"OK=JAWOHL"};
  EXPECT_EQ(ReadFile(), expected);
}

TEST_F(TranslationEditor, LoadedTabsShowTheSourceWhereTheTableHasNoEntry) {
  // "0407" appears twice. Only the first table gets a tab, and "APPLY" has no entry in it.
  WriteFile({{u"APPLY", u"OK"}, {{u"0407", {u"OK=JAWOHL"}}, {u"0407", {u"OK=ZWEITE"}}}});
  TuiLanguage language(nullptr);
  TuiLanguageDesignForm editor;
  // Loads from a component given by the caller instead of the one that FormShow reads.
  editor.LoadLanguageAndCreateTranslateTabList(&language);
  ASSERT_EQ(editor.TabCount(), 1) << "a repeated name gets no second tab";
  EXPECT_EQ(Cell(editor.Grid(0), 0, 1), "APPLY");
  EXPECT_EQ(Cell(editor.Grid(0), 1, 1), "JAWOHL");
}

TEST_F(TranslationEditor, AddingLanguagesSelectsAnExistingTabOrAddsAnEmptyOne) {
  WriteFile(CompleteFile());
  TuiLanguage language(nullptr);
  TuiLanguageDesignForm editor;
  editor.LoadLanguageAndCreateTranslateTabList(&language);
  Choose(editor, "0407");
  // "0407" already has a tab, so the add only selects it.
  editor.BtnAddLanguageClick();
  EXPECT_EQ(editor.TabCount(), 3);
  EXPECT_EQ(editor.TabControl1->currentIndex(), 0);

  // "040c" has no tab, so a new empty one is added at the end, index 3.
  Choose(editor, "040c");
  editor.BtnAddLanguageClick();
  ASSERT_EQ(editor.TabCount(), 4);
  EXPECT_EQ(editor.TabControl1->currentIndex(), 3);
  QTableWidget* french = editor.Grid(3);
  EXPECT_EQ(french->rowCount(), 3 + 100);
  EXPECT_EQ(Cell(french, 0, 0), "APPLY");
  EXPECT_EQ(Cell(french, 0, 1), "");
  EXPECT_EQ(language.LanguageCount(), 3) << "the component changes with the next save";
  SetCell(french, 0, 1, "APPLIQUER");

  // Deleting the selected tab moves the selection to tab 0. The saved order is then 0407, zzzz,
  // then the added 040c, and 040c has its single filled entry.
  editor.TabControl1->setCurrentIndex(1);  // delete "0409"
  editor.BtnDeletClick();
  EXPECT_EQ(editor.TabControl1->currentIndex(), 0);
  ASSERT_TRUE(editor.BtnSaveClick());
  const TLanguageStreamData saved = ReadFile();
  ASSERT_EQ(saved.Languages.size(), 3u);
  EXPECT_EQ(saved.Languages[0].Name, u"0407");
  EXPECT_EQ(saved.Languages[1].Name, u"zzzz");
  EXPECT_EQ(saved.Languages[2], (TLanguageTable{u"040c", {u"APPLY=APPLIQUER"}}));
  EXPECT_EQ(editor.result(), QDialog::Accepted) << "opened for a component, it closes after saving";
}

TEST_F(TranslationEditor, SavingWithoutTabsWritesOnlyTheSources) {
  WriteFile(CompleteFile());
  TuiLanguageDesignForm editor;
  editor.show();
  while (editor.TabCount() > 0) editor.BtnDeletClick();
  ASSERT_TRUE(editor.BtnSaveClick());
  EXPECT_EQ(ReadFile(), (TLanguageStreamData{{u"APPLY", u"CANCEL", u"OK"}, {}}));
}

TEST_F(TranslationEditor, SourceTextsAddedAndDeletedKeepUnsavedTranslations) {
  WriteFile(CompleteFile());
  TuiLanguageDesignForm editor;
  editor.show();
  QTableWidget* german = editor.Grid(0);
  SetCell(german, 2, 1, "IN ORDNUNG");  // not saved yet
  // "OK" already exists and is not added twice. The list stays sorted, so the German edit on OK
  // moves from row 2 to row 4 with its source.
  for (const char* text : {"BACK", "K=V", "OK"}) {
    editor.TBConstText->setText(text);
    editor.BTNADDConstTextClick();
  }
  EXPECT_EQ(editor.Lang()->SourceList(), (QStringList{"APPLY", "BACK", "CANCEL", "K=V", "OK"}));
  EXPECT_EQ(Cell(german, 1, 0), "BACK");
  // A new source shows its own text as its translation until it is edited.
  EXPECT_EQ(Cell(german, 1, 1), "BACK");
  EXPECT_EQ(Cell(german, 4, 1), "IN ORDNUNG");
  SetCell(german, 3, 1, "SCHLÜSSEL");  // a source with "=" cannot be given a translation

  editor.TabControl1->setCurrentIndex(0);
  german->setCurrentCell(2, 0);  // "CANCEL", from every tab
  // The rows below shift up in every tab, which leaves row 4 empty.
  editor.BTNDELCONSTTEXTClick();
  EXPECT_EQ(editor.Lang()->SourceList(), (QStringList{"APPLY", "BACK", "K=V", "OK"}));
  for (int tab = 0; tab < editor.TabCount(); ++tab) {
    EXPECT_EQ(Cell(editor.Grid(tab), 2, 0), "K=V") << tab;
    EXPECT_EQ(Cell(editor.Grid(tab), 3, 0), "OK") << tab;
    EXPECT_EQ(Cell(editor.Grid(tab), 4, 0), "") << tab;
  }
  ASSERT_TRUE(editor.BtnSaveClick());
  const TLanguageStreamData saved = ReadFile();
  EXPECT_EQ(saved.Sources, (std::vector<std::u16string>{u"APPLY", u"BACK", u"K=V", u"OK"}));
  // BACK=BACK is written because the cell holds the source text. K=V gets no entry even though a
  // cell was set for it.
  EXPECT_EQ(saved.Languages[0].Lines, (std::vector<std::u16string>{u"APPLY=ÜBERNEHMEN", u"BACK=BACK", u"OK=IN ORDNUNG"}));
}

TEST_F(TranslationEditor, PastedLinesReplaceTheSourcesAndFillTheSelectedTable) {
  WriteFile(CompleteFile());
  TuiLanguageDesignForm editor;
  editor.show();
  editor.TabControl1->setCurrentIndex(0);
  // Queued so that it runs while SpeedButton2Click shows the popup. Clicking the popup's save
  // button closes it.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(editor.PopupTextList->isVisible());
    EXPECT_TRUE(editor.MemoTextList->toPlainText().isEmpty());
    // Each line splits at its first "=": "NEW=NEU=ER" gives the translation "NEU=ER", "=no source"
    // is dropped, "EMPTY=" and "PLAIN" get no translation, and the CRLF ending is accepted.
    editor.MemoTextList->setPlainText("OK=GUT\r\nNEW=NEU=ER\nEMPTY=\n=no source\nPLAIN\n");
    editor.BtnSaveTextList->click();
  });
  editor.SpeedButton2Click();
  EXPECT_FALSE(editor.PopupTextList->isVisible());
  // The pasted sources replace APPLY and CANCEL, sorted.
  EXPECT_EQ(editor.Lang()->SourceList(), (QStringList{"EMPTY", "NEW", "OK", "PLAIN"}));
  QTableWidget* german = editor.Grid(0);
  EXPECT_EQ(Cell(german, 1, 1), "NEU=ER");
  EXPECT_EQ(Cell(german, 2, 1), "GUT");
  EXPECT_EQ(Cell(german, 4, 0), "");
  ASSERT_TRUE(editor.BtnSaveClick());
  EXPECT_EQ(ReadFile().Languages[0].Lines,
            (std::vector<std::u16string>{u"EMPTY=EMPTY", u"NEW=NEU=ER", u"OK=GUT", u"PLAIN=PLAIN"}));
}

TEST_F(TranslationEditor, EightTabsShowAtATimeAndTheButtonsMoveByOne) {
  TLanguageStreamData data{{u"OK"}, {}};
  for (const char16_t* name : {u"0401", u"0402", u"0403", u"0404", u"0405", u"0406", u"0407", u"0408", u"0409", u"040a"})
    data.Languages.push_back({name, {}});
  WriteFile(data);
  TuiLanguageDesignForm editor;
  editor.show();
  ASSERT_EQ(editor.TabCount(), 10);
  auto visible = [&] {
    std::vector<int> shown;
    for (int i = 0; i < editor.TabCount(); ++i)
      if (editor.TabControl1->isTabVisible(i)) shown.push_back(i);
    return shown;
  };
  // Already at the first tab, Prev stays at 0.
  editor.BtnPrevPageMouseUp();
  EXPECT_EQ(editor.FirstShownTab(), 0);
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // With 10 tabs and 8 shown, the first shown tab stops at 10 - 8 = 2, so the last two presses
  // change nothing.
  for (int i = 0; i < 4; ++i) editor.BtnNextPageMouseUp();
  EXPECT_EQ(editor.FirstShownTab(), 2);
  EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  editor.BtnPrevPageMouseUp();
  EXPECT_EQ(editor.FirstShownTab(), 1);

  TuiLanguageDesignForm second;  // the paging belongs to each window
  EXPECT_EQ(second.FirstShownTab(), 0);
}

TEST_F(TranslationEditor, FailedWriteIsReportedAndKeepsTheEditorOpen) {
  TuiLanguage language(nullptr);
  language.LoadFromStream(WriteLanguageStream(CompleteFile()));
  // A folder named "ui.local" makes writing the file fail.
  fs::create_directories(File());  // "ui.local" cannot be replaced: a folder stands there
  TuiLanguageDesignForm editor;
  editor.LoadLanguageAndCreateTranslateTabList(&language);
  // open() shows the dialog without blocking, so the state after the failed save can be checked.
  editor.open();
  EXPECT_FALSE(editor.BtnSaveClick());
  EXPECT_TRUE(editor.StatusText().startsWith("Not saved")) << editor.StatusText().toStdString();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_TRUE(fs::is_directory(File()));
}

}  // namespace
}  // namespace quorv
