// TuiLanguage: loading, selection, lookups and the translation walk over a real window.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>

#include "ui/language/language_stream.h"
#include "ui/language/program_language_file.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "platform/folders.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

// Components read "ui.local" from the program folder at creation; these tests give them an
// empty one, so that only the tables built here are loaded.
class UiLanguage : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFolderForTesting(home_.Root() / "empty-program-folder"); }
  void TearDown() override { platform::SetProgramFolderForTesting({}); }
  test::TestHome home_;
};

std::vector<std::uint8_t> StreamOf(std::vector<std::u16string> sources, std::vector<TLanguageTable> languages) {
  return WriteLanguageStream(TLanguageStreamData{std::move(sources), std::move(languages)});
}

// Two languages that translate the same sources: German "0407" and French "040c".
std::vector<std::uint8_t> GermanFrench() {
  return StreamOf({u"APPLY", u"CANCEL", u"GENERAL", u"HINT", u"LIGHT", u"NAME:", u"X=Y"},
                  {{u"0407",
                    {u"APPLY=ÜBERNEHMEN", u"CANCEL=ABBRECHEN", u"GENERAL=ALLGEMEIN", u"HINT=TIPP", u"LIGHT=LICHT",
                     u"NAME:=NAME:", u"X=Y=Z"}},
                   {u"040c",
                    {u"APPLY=APPLIQUER", u"CANCEL=ANNULER", u"GENERAL=GÉNÉRAL", u"HINT=ASTUCE", u"LIGHT=LUMIÈRE"}}});
}

TEST_F(UiLanguage, LookupsByIndexAndName) {
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(GermanFrench()));
  EXPECT_EQ(language.GetLanguageIndexByShortID("040C"), 1);  // names ignore case
  EXPECT_EQ(language.GetLanguageIndexByShortID("0409"), -1);
  EXPECT_EQ(language.GetLanguageShortIDByIndex(0), "0407");
  EXPECT_EQ(language.GetLanguageShortIDByIndex(-1), "");
  EXPECT_EQ(language.GetLanguageShortIDByIndex(language.LanguageCount()), "");
  EXPECT_EQ(language.GetLanguageLongNameByLangID("0407"), "Deutsch");
  EXPECT_EQ(language.GetLanguageLongNameByShortID("0407"), "Deutsch");
  EXPECT_EQ(language.GetLanguageLongNameByLangID("ffff"), "");
  const QString os = TuiLanguage::GetOSDefaultLang();
  EXPECT_EQ(os.size(), 4);
  EXPECT_EQ(os, os.toUpper());
}

TEST_F(UiLanguage, TranslateFollowsTheSelectedTable) {
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(GermanFrench()));
  EXPECT_EQ(language.Translate("APPLY"), "APPLY");  // nothing selected yet
  language.SetLang("0407");
  EXPECT_EQ(language.Lang(), "0407");
  EXPECT_EQ(language.Translate("APPLY"), "ÜBERNEHMEN");
  EXPECT_EQ(language.Translate("apply"), "apply");    // keys are case-sensitive
  EXPECT_EQ(language.Translate("X=Y"), "X=Y");        // a text holding "=" is never a key
  EXPECT_EQ(language.Translate("X"), "Y=Z");          // ... the line's key is "X"
  EXPECT_EQ(language.Translate(""), "");

  language.SetLang("0419");  // no such table: the German one stays in force
  EXPECT_EQ(language.Lang(), "0419");
  EXPECT_EQ(language.Translate("APPLY"), "ÜBERNEHMEN");
  language.SetLang("en");  // the source texts again
  EXPECT_EQ(language.Translate("APPLY"), "APPLY");
}

TEST_F(UiLanguage, FirstTableOfARepeatedNameWinsAndEmptyTranslationsShowTheSource) {
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(
      StreamOf({u"OK", u"CANCEL"}, {{u"0409", {u"OK=First", u"CANCEL="}}, {u"0409", {u"OK=Second", u"CANCEL=No"}}})));
  EXPECT_EQ(language.LanguageCount(), 2);
  EXPECT_EQ(language.GetLanguageIndexByShortID("0409"), 0);
  language.SetLang("0409");
  EXPECT_EQ(language.Translate("OK"), "First");
  EXPECT_EQ(language.Translate("CANCEL"), "CANCEL");
}

TEST_F(UiLanguage, LoadingReplacesSourcesAndAppendsLanguages) {
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(GermanFrench()));
  // A window's stored table is read after the file: its languages come behind.
  ASSERT_TRUE(language.LoadFromStream(StreamOf({u"Exit", u"Config"}, {{u"CH", {u"Exit=退出"}}})));
  EXPECT_EQ(language.SourceList(), (QStringList{"Config", "Exit"}));  // sorted
  ASSERT_EQ(language.LanguageCount(), 3);
  EXPECT_EQ(language.GetLanguageShortIDByIndex(2), "CH");
  language.AddLang("ch");  // exists already
  language.AddLang("0411");
  EXPECT_EQ(language.LanguageCount(), 4);
}

TEST_F(UiLanguage, CreationReadsUiLocalFromTheProgramFolder) {
  const auto folder = home_.Root() / "program";
  platform::SetProgramFolderForTesting(folder);
  const auto bytes = GermanFrench();
  test::WriteFileBytes(folder / "ui.local", std::string(bytes.begin(), bytes.end()));
  {
    TuiLanguage language(nullptr);
    EXPECT_EQ(language.LanguageCount(), 2);
    EXPECT_TRUE(language.LastLoadError().empty());
  }
  // A damaged file is ignored whole: no languages, and the reason is kept.
  test::WriteFileBytes(folder / "ui.local", std::string(bytes.begin(), bytes.end() - 3));
  {
    TuiLanguage language(nullptr);
    EXPECT_EQ(language.LanguageCount(), 0);
    EXPECT_TRUE(language.SourceList().isEmpty());
    EXPECT_NE(language.LastLoadError().find("ui.local"), std::string::npos);
  }
  std::filesystem::remove(folder / "ui.local");
  TuiLanguage language(nullptr);
  EXPECT_EQ(language.LanguageCount(), 0);
  EXPECT_TRUE(language.LastLoadError().empty());
}

// The file is read once for every component while it stays the same file; one written
// over it, in place or by a rename, is read again.
TEST_F(UiLanguage, ComponentsShareTheFileUntilItChanges) {
  const auto folder = home_.Root() / "program";
  platform::SetProgramFolderForTesting(folder);
  const auto file = folder / "ui.local";
  const auto write = [&](const std::vector<std::uint8_t>& bytes) {
    test::WriteFileBytes(file, std::string(bytes.begin(), bytes.end()));
  };
  const auto age = [&](int hours) {
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  };
  write(GermanFrench());
  age(2);
  const auto first = ProgramLanguageFile();
  EXPECT_EQ(ProgramLanguageFile().get(), first.get());
  EXPECT_EQ(TuiLanguage(nullptr).LanguageCount(), 2);

  write(StreamOf({u"OK"}, {{u"0411", {u"OK=了解"}}}));  // in place
  age(1);
  EXPECT_EQ(TuiLanguage(nullptr).LanguageCount(), 1);
  const auto replacement = folder / "ui.new";
  const auto bytes = GermanFrench();
  test::WriteFileBytes(replacement, std::string(bytes.begin(), bytes.end()));
  std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(file));
  std::filesystem::rename(replacement, file);  // another file with the same time
  EXPECT_EQ(TuiLanguage(nullptr).LanguageCount(), 2);
}

TEST_F(UiLanguage, SaveToFileWritesTheStream) {
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(GermanFrench()));
  ASSERT_TRUE(language.SaveToFile(home_.Root() / "out.local"));
  const auto written = test::ReadFileBytes(home_.Root() / "out.local");
  const auto expected = language.SaveToStream();
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
}

// A small window with one control of each kind that the walk handles.
struct TestWindow {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QPushButton* apply;
  QLabel* label;
  QGroupBox* group;
  QLineEdit* edit;
  QTabWidget* tabs;
  QListWidget* list;
  QLabel* macroName;
  TuiLanguage* language;

  TestWindow() {
    form->setObjectName("TestForm");
    form->setWindowTitle("GENERAL");
    auto* layout = new QVBoxLayout(form.get());
    apply = new QPushButton("APPLY");
    apply->setObjectName("BtnApply");
    apply->setToolTip("HINT");
    label = new QLabel("LIGHT");
    group = new QGroupBox("GENERAL");
    edit = new QLineEdit();
    edit->setText("APPLY");  // typed by the user: data
    edit->setPlaceholderText("CANCEL");
    tabs = new QTabWidget();
    tabs->addTab(new QLabel("CANCEL"), "GENERAL");
    tabs->addTab(new QWidget(), "LIGHT");
    tabs->setTabToolTip(1, "HINT");
    list = new QListWidget();
    list->addItem("APPLY");  // a list row: data
    macroName = new QLabel("APPLY");
    macroName->setProperty("quorvNoTranslate", true);
    for (QWidget* w : std::initializer_list<QWidget*>{apply, label, group, edit, tabs, list, macroName}) {
      layout->addWidget(w);
    }
    language = new TuiLanguage(form.get());
    EXPECT_TRUE(language->LoadFromStream(GermanFrench()));
    form->show();
  }
};

TEST_F(UiLanguage, WindowSwitchedAToBToAShowsAsTextsAgain) {
  TestWindow w;
  w.language->SetLang("0407");
  EXPECT_EQ(w.apply->text(), "ÜBERNEHMEN");
  EXPECT_EQ(w.apply->toolTip(), "TIPP");
  EXPECT_EQ(w.label->text(), "LICHT");
  EXPECT_EQ(w.group->title(), "ALLGEMEIN");
  EXPECT_EQ(w.form->windowTitle(), "ALLGEMEIN");
  EXPECT_EQ(w.edit->placeholderText(), "ABBRECHEN");
  EXPECT_EQ(w.tabs->tabText(0), "ALLGEMEIN");
  EXPECT_EQ(w.tabs->tabText(1), "LICHT");
  EXPECT_EQ(w.tabs->tabToolTip(1), "TIPP");
  EXPECT_EQ(qobject_cast<QLabel*>(w.tabs->widget(0))->text(), "ABBRECHEN");

  w.language->SetLang("040c");  // B: translated from the sources, not from German
  EXPECT_EQ(w.apply->text(), "APPLIQUER");
  EXPECT_EQ(w.tabs->tabText(1), "LUMIÈRE");
  EXPECT_EQ(w.tabs->tabToolTip(1), "ASTUCE");

  w.language->SetLang("0407");  // A again
  EXPECT_EQ(w.apply->text(), "ÜBERNEHMEN");
  EXPECT_EQ(w.label->text(), "LICHT");
  EXPECT_EQ(w.tabs->tabText(0), "ALLGEMEIN");

  w.language->SetLang("en");
  EXPECT_EQ(w.apply->text(), "APPLY");
  EXPECT_EQ(w.group->title(), "GENERAL");
  EXPECT_EQ(w.apply->toolTip(), "HINT");

  // Data stays as it is throughout.
  EXPECT_EQ(w.edit->text(), "APPLY");
  EXPECT_EQ(w.list->item(0)->text(), "APPLY");
  EXPECT_EQ(w.macroName->text(), "APPLY");
}

TEST_F(UiLanguage, TextSetByTheProgramBecomesTheNewSource) {
  TestWindow w;
  w.language->SetLang("0407");
  w.label->setText("CANCEL");  // e.g. a status label changed by its window
  w.language->SetLang("040c");
  EXPECT_EQ(w.label->text(), "ANNULER");
  w.language->SetLang("0407");
  EXPECT_EQ(w.label->text(), "ABBRECHEN");
}

TEST_F(UiLanguage, OnLanguageChangedReportsShortIdAndNativeName) {
  TestWindow w;
  QString shortId, longName;
  TuiLanguage* sender = nullptr;
  w.language->OnLanguageChanged = [&](TuiLanguage* c, const QString& id, const QString& name) {
    sender = c;
    shortId = id;
    longName = name;
  };
  w.language->SetLang("040c");
  EXPECT_EQ(sender, w.language);
  EXPECT_EQ(shortId, "040c");
  EXPECT_EQ(longName, "français");
}

TEST_F(UiLanguage, SpecialAndCustomClassesAreLeftToThemselves) {
  TestWindow w;
  // The lists hold class names as the meta-object gives them, without namespace.
  w.language->SpecialClassName().append("QGroupBox");
  w.language->SetCustomClassList({"QTabWidget"});
  QStringList seenPaths;
  QObject* seen = nullptr;
  w.language->OnCustomTranslate = [&](QObject* component, QStringList& texts, std::vector<QObject*>&,
                                      const QString& path, bool translate) {
    seen = component;
    seenPaths << path;
    EXPECT_TRUE(translate);
  };
  w.language->SetLang("0407");
  EXPECT_EQ(w.group->title(), "GENERAL");
  EXPECT_EQ(seen, w.tabs);
  EXPECT_EQ(w.tabs->tabText(0), "GENERAL");  // not walked below
  EXPECT_EQ(seenPaths, QStringList{"QWidget"});
  EXPECT_EQ(w.apply->text(), "ÜBERNEHMEN");
}

TEST_F(UiLanguage, CollectingWithoutApplyingChangesNoText) {
  TestWindow w;
  QStringList collected;
  w.language->SetLang("0407");
  w.language->TranslateForm(w.form.get(), &collected, false);
  // Collection reports the source texts even while the window shows translations.
  EXPECT_TRUE(collected.contains("APPLY"));
  EXPECT_TRUE(collected.contains("HINT"));
  EXPECT_FALSE(collected.contains("ÜBERNEHMEN"));
  EXPECT_EQ(w.apply->text(), "ÜBERNEHMEN");
}

TEST_F(UiLanguage, AWalkOfAnotherWindowsComponentTakesHookTextsBackToTheirSources) {
  // Two windows with a component each; the first is the program's translation hook, and a
  // text set through the hook must be known for its source whichever component walks.
  TestWindow first, second;
  first.language->InstallAsTranslateFunction();
  first.language->SetLang("0407");
  first.label->setText(Translate("APPLY"));
  ASSERT_EQ(first.label->text(), "ÜBERNEHMEN");
  second.language->SetLang("0407");  // walks the first window too
  QStringList collected;
  second.language->TranslateForm(first.form.get(), &collected, false);
  EXPECT_FALSE(collected.contains("ÜBERNEHMEN"));
  first.language->SetLang("040c");
  EXPECT_EQ(first.label->text(), "APPLIQUER") << "the label was taken for a text of its own";
  SetTranslateFunction({});
}

TEST_F(UiLanguage, EveryRegisteredWindowFollowsAnySwitch) {
  EXPECT_EQ(TuiLanguage::uiParentFormCount(), 0);
  TestWindow first;
  {
    TestWindow second;
    EXPECT_EQ(TuiLanguage::uiParentFormCount(), 2);
    first.language->SetLang("0407");
    EXPECT_EQ(second.apply->text(), "ÜBERNEHMEN");
  }
  EXPECT_EQ(TuiLanguage::uiParentFormCount(), 1);
  first.language->SetLang("040c");  // the destroyed window is gone from the list
  EXPECT_EQ(first.apply->text(), "APPLIQUER");
  TuiLanguage free(nullptr);  // no window: nothing registered
  EXPECT_EQ(TuiLanguage::uiParentFormCount(), 1);
}

}  // namespace
}  // namespace quorv
