// The main window's language: the stored language at start and in the skinned dialogs, a
// change in the language box (saved, announced to the monitor), the help button and the
// web link, each in a program folder of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "config/main_window/language_choice.h"
#include "ui/language/language_stream.h"
#include "config/main_window/main_form.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "platform/shell_open.h"
#include "platform/window_messages.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/modal_answer.h"
#include "tests/config/main_form_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// "zzzz" has no locale, so the box shows three rows for four languages: English (position
// 0), Deutsch (2) and the Chinese of "0404" (3).
std::vector<std::uint8_t> FixtureLanguages() {
  return WriteLanguageStream(
      {{u"GAMING MOUSE CONFIG", u"MEDIA", u"MEDIUM SPEED", u"OK", u"X", u"Y", u"https://quorv.example"},
       {{u"0409", {}},
        {u"zzzz", {u"OK=ZZ"}},
        {u"0407",
         {u"GAMING MOUSE CONFIG=SPIELMAUS EINSTELLUNGEN", u"MEDIA=MULTIMEDIA", u"MEDIUM SPEED=MEDIA", u"OK=JAWOHL",
          u"X=X-ACHSE", u"Y=Y-ACHSE", u"https://quorv.example=https://quorv.example/de"}},
        {u"0404", {u"OK=確定", u"X=X軸"}}}});
}

std::string ShippedIni(const std::string& helpFiles) {
  std::ifstream in(fs::path(QUORV_SOURCE_DIR) / "resources/files/config.ini", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ini + helpFiles;  // the shipped file ends with the "HelpFiles" section
}

// A program folder with its own "config.ini", "ui.local" and skin folders, a data module
// with `currentLanguage` stored, and the shell and monitor recorded instead of real.
class LanguageWindow {
 public:
  explicit LanguageWindow(int currentLanguage, bool withUiLocal = true, const std::string& helpFiles = "",
                          std::vector<std::uint8_t> uiLocal = FixtureLanguages())
      : Program(ShippedIni(helpFiles)) {
    if (withUiLocal) test::WriteFileBytes(Program.Path() / "ui.local", std::string(uiLocal.begin(), uiLocal.end()));
    for (const char* skin : {"images/0409", "images/0407"}) fs::create_directories(Program.Path() / skin);
    platform::SetShellOpenFunction([this](const QString& argument) {
      Opened.push_back(argument);
      return true;
    });
    SetErrorReportFunction([this](const QString& text) { Reports.push_back(text); });
    DM = std::make_unique<TDM>(Program.Path().string());
    DM->FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(currentLanguage);
    Window = std::make_unique<TQUORVCFGMAIN>(*DM);
    Window->StartMonitorProgram = [](std::string_view) { return true; };
  }
  ~LanguageWindow() {
    Window.reset();
    platform::SetShellOpenFunction({});
    SetErrorReportFunction({});
  }
  QString Prog() const { return QString::fromStdString(Program.Path().string()); }
  TuiLanguage& Language() { return *Window->uiLanguage1; }

  test::ProgramWideLooksGuard Looks;
  test::TestHome Home;
  test::TempProgramFolder Program;
  std::unique_ptr<TDM> DM;
  std::unique_ptr<TQUORVCFGMAIN> Window;
  std::vector<QString> Opened;
  std::vector<QString> Reports;
};

// The monitor's window on the bus, recording what it is sent.
struct MonitorEndpoint {
  MonitorEndpoint() : Endpoint(MonitorWindowClassName) {
    Endpoint.OnMessage = [this](platform::UINT message, platform::WPARAM w, platform::LPARAM l) {
      Received.push_back({message, w, l});
      return platform::LRESULT{1};
    };
    EXPECT_TRUE(Endpoint.Register());
  }
  struct Message {
    platform::UINT message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
  };
  platform::WindowEndpoint Endpoint;
  std::vector<Message> Received;
};

TEST(MainFormLanguage, StoredLanguageIsAppliedAtStartAndInTheSkinnedDialogs) {
  LanguageWindow w(2);  // "0407"
  TQUORVCFGMAIN& window = *w.Window;
  EXPECT_EQ(w.Language().Lang(), "0407");
  EXPECT_EQ(window.PopBoxLanguage->count(), 3);
  EXPECT_EQ(window.PopBoxLanguage->ItemIndex(), 1) << "the row of list position 2";
  EXPECT_EQ(window.windowTitle(), "SPIELMAUS EINSTELLUNGEN");
  EXPECT_EQ(window.LabelTitle->text(), "SPIELMAUS EINSTELLUNGEN");
  EXPECT_EQ(window.TextCPIX[4]->text(), "X-ACHSE");
  EXPECT_EQ(window.TextCPIY[0]->text(), "Y-ACHSE");
  EXPECT_EQ(ImageDataBase().ImageDBPath(), w.Prog() + "/images/0407/");
  // Filling the box is no choice: nothing was saved over, nothing marked changed.
  EXPECT_EQ(w.DM->FAllProfileSettingInfo.CurrentLanguage, 2);
  EXPECT_FALSE(SettingsChanged);

  TFrmDialog dialog(ImageDataBase(), &window);
  EXPECT_EQ(dialog.BTNOK->text(), "JAWOHL");
}

TEST(MainFormLanguage, TextsSetThroughTheHookAreNeverTranslatedTwice) {
  LanguageWindow w(2);
  // In this table the translation of one source is another source: "MEDIUM SPEED" shows
  // "MEDIA", whose own translation is "MULTIMEDIA".
  auto* own = new TSkinLabel("MEDIA", w.Window.get());  // a window's own text
  w.Language().SetLang("0407");
  EXPECT_EQ(own->text(), "MULTIMEDIA");
  auto* label = new TSkinLabel(Translate("MEDIUM SPEED"), w.Window.get());
  ASSERT_EQ(label->text(), "MEDIA");
  for (const char* language : {"0407", "0404", "0407"}) {
    w.Language().SetLang(language);
    const bool german = QString(language) == "0407";
    EXPECT_EQ(label->text(), german ? "MEDIA" : "MEDIUM SPEED") << language;
    EXPECT_EQ(own->text(), german ? "MULTIMEDIA" : "MEDIA") << language;
  }
}

TEST(MainFormLanguage, WithoutLanguageTheEnglishSkinIsUsed) {
  struct Case {
    int stored;
    bool uiLocal;
  };
  for (const Case c : {Case{0, false}, Case{7, true}}) {
    LanguageWindow w(c.stored, c.uiLocal);
    EXPECT_EQ(w.Language().Lang(), "") << c.stored;
    EXPECT_EQ(w.Window->PopBoxLanguage->count(), c.uiLocal ? 3 : 0);
    EXPECT_EQ(w.Window->PopBoxLanguage->ItemIndex(), -1);
    EXPECT_EQ(w.Window->windowTitle(), "GAMING MOUSE CONFIG");
    EXPECT_EQ(ImageDataBase().ImageDBPath(), w.Prog() + "/images/0409/") << c.stored;
  }
}

TEST(MainFormLanguage, SkinFolderIsAPlainLanguageFolderElseEnglish) {
  test::TestHome home;
  const QString prog = QString::fromStdString(home.Root().string());
  for (const char* skin : {"images/0409", "images/0407", "outside"}) fs::create_directories(home.Root() / skin);
  EXPECT_EQ(SkinFolderForLanguage(prog, "0407"), prog + "/images/0407");
  for (const char* language : {"", "0804", ".", "..", "../outside", "..\\outside"})
    EXPECT_EQ(SkinFolderForLanguage(prog, language), prog + "/images/0409") << language;
}

TEST(MainFormLanguage, ChoiceIsAppliedSavedAndSentToTheMonitor) {
  LanguageWindow w(0);
  MonitorEndpoint monitor;
  TQUORVCFGMAIN& window = *w.Window;
  ASSERT_EQ(w.Language().Lang(), "0409");
  EXPECT_EQ(ButtonMenuItemFontFamily(), "FUTURA STD MEDIUM");

  window.PopBoxLanguage->SetItemIndex(2);  // the Chinese of "0404", list position 3
  EXPECT_EQ(w.Language().Lang(), "0404");
  EXPECT_EQ(window.TextCPIX[0]->text(), "X軸");
  EXPECT_EQ(ButtonMenuItemFontFamily(), QString::fromUtf16(u"黑体"));
  EXPECT_EQ(w.DM->FAllProfileSettingInfo.CurrentLanguage, 3);
  EXPECT_EQ(TDM(w.Program.Path().string()).FAllProfileSettingInfo.CurrentLanguage, 3) << "saved to the registry";
  ASSERT_EQ(monitor.Received.size(), 1u);
  EXPECT_EQ(monitor.Received[0].message, platform::WM_LANGUAGE_CHANGED);
  EXPECT_EQ(monitor.Received[0].wParam, 3u);
  EXPECT_EQ(monitor.Received[0].lParam, 0);
  EXPECT_TRUE(SettingsChanged);
  EXPECT_EQ(ImageDataBase().ImageDBPath(), w.Prog() + "/images/0409/") << "no 0404 skin folder";

  window.PopBoxLanguage->SetItemIndex(1);  // Deutsch, list position 2: the font stays
  EXPECT_EQ(w.Language().Lang(), "0407");
  EXPECT_EQ(ButtonMenuItemFontFamily(), QString::fromUtf16(u"黑体"));
  EXPECT_EQ(TDM(w.Program.Path().string()).FAllProfileSettingInfo.CurrentLanguage, 2);
  ASSERT_EQ(monitor.Received.size(), 2u);
  EXPECT_EQ(monitor.Received[1].wParam, 2u);
  EXPECT_EQ(ImageDataBase().ImageDBPath(), w.Prog() + "/images/0407/");

  window.PopBoxLanguage->SetItemIndex(0);
  EXPECT_EQ(ButtonMenuItemFontFamily(), "Verdana");
  EXPECT_TRUE(w.Reports.empty());

  // The component's own event, which the window leaves unconnected, has its own rule.
  window.uiLanguage1LanguageChanged("0804", "");
  EXPECT_EQ(ButtonMenuItemFontFamily(), QString::fromUtf16(u"黑体"));
  window.uiLanguage1LanguageChanged("0409", "");
  EXPECT_EQ(ButtonMenuItemFontFamily(), "Tahoma");
  ButtonMenuItemFontFamily() = QStringLiteral("FUTURA STD MEDIUM");  // as a start finds it
}

TEST(MainFormLanguage, PositionTheRecordCannotHoldChangesNothing) {
  TLanguageStreamData data{{u"OK"}, {}};
  for (int i = 0; i < 257; ++i) data.Languages.push_back({i == 256 ? u"0407" : u"0409", {u"OK=JAWOHL"}});
  LanguageWindow w(0, true, "", WriteLanguageStream(data));
  MonitorEndpoint monitor;
  ASSERT_EQ(w.Window->PopBoxLanguage->count(), 257);
  SettingsChanged = false;
  w.Window->PopBoxLanguage->SetItemIndex(256);
  ASSERT_EQ(w.Reports.size(), 1u) << "a range error, reported";
  EXPECT_EQ(w.Language().Lang(), "0409");
  EXPECT_EQ(TDM(w.Program.Path().string()).FAllProfileSettingInfo.CurrentLanguage, 0);
  EXPECT_TRUE(monitor.Received.empty());
  EXPECT_FALSE(SettingsChanged);
}

// The desktop's opener, replaced while one lives by a script first on PATH that keeps the
// arguments of each run, one per line, in a file of its own.
class StandInOpener {
 public:
  explicit StandInOpener(const fs::path& folder) : bin_(folder / "bin"), runs_(folder / "runs") {
    fs::create_directories(bin_);
    fs::create_directories(runs_);
    const fs::path script = bin_ / "xdg-open";
    test::WriteFileBytes(script, "#!/bin/sh\nrun=$(mktemp '" + runs_.string() + "/.run-XXXXXX') || exit 1\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$run\"\n"
                                 "mv \"$run\" \"$(dirname \"$run\")/done-${run##*.run-}\"\n");
    fs::permissions(script, fs::perms::owner_all);
    previousPath_ = qgetenv("PATH");
    qputenv("PATH", QByteArray(bin_.c_str()) + ':' + previousPath_);
  }
  ~StandInOpener() { qputenv("PATH", previousPath_); }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  // The arguments of every run so far (a run still writing shows as one with no arguments).
  std::vector<QStringList> Runs() const {
    std::vector<QStringList> runs;
    for (const auto& entry : fs::directory_iterator(runs_)) {
      const std::string done = entry.path().filename().string();
      if (done.rfind("done-", 0) != 0) {
        runs.push_back({});
        continue;
      }
      QStringList lines = QString::fromStdString(test::ReadFileBytes(entry.path())).split(u'\n');
      lines.removeLast();  // after the last line's end
      runs.push_back(lines);
    }
    return runs;
  }
  void Forget() const {
    for (const auto& entry : fs::directory_iterator(runs_)) fs::remove(entry.path());
  }

 private:
  fs::path bin_, runs_;
  QByteArray previousPath_;
};

// HELP opens the entry of the window's language, else that of "0409": a file of the program
// folder, an absolute path, an address, each handed to the desktop's opener as exactly one
// argument whatever it holds. An entry naming no file opens nothing and is said on the log;
// no entry opens nothing. A case that opens nothing is followed by a click on the web link,
// whose run shows the help click's would have come before.
TEST(MainFormLanguage, HelpOpensTheEntryOfTheLanguageElseEnglish) {
  test::TestHome outside;
  const fs::path docs = outside.Root() / "share" / "doc; $(touch pwned) `touch pwned`";
  fs::create_directories(docs);
  test::WriteFileBytes(docs / "manual 1.html", "<html></html>");
  const QString manual = QString::fromStdString((docs / "manual 1.html").string());
  const std::string address = "https://quorv.example/help?q=a b;$(touch pwned)&x=`touch pwned`";
  struct Case {
    const char* name;
    std::string helpFiles;
    const char* language;
    QString opened;  // "<prog>" stands for the program folder; empty: nothing
    bool logged;     // said on the log as naming no file
  };
  const Case cases[] = {
      {"a file of the program folder", "0409=help\\en.html\n", "0409", "file://<prog>/help/en.html", false},
      {"English for a language without entry", "0409=help\\EN.html\n", "0407", "file://<prog>/help/en.html", false},
      {"keys ignore case", "0409=https://quorv.example/help\n040C=help\\en.html\n", "040c", "file://<prog>/help/en.html", false},
      {"an absolute path", "0409=" + manual.toStdString() + "\n", "0407", QUrl::fromLocalFile(manual).toString(), false},
      {"an address", "0409=help\\en.html\n0407=" + address + "\n", "0407", QString::fromStdString(address), false},
      {"a missing file", "0409=missing.chm\n", "0407", "", true},
      {"a missing absolute path", "0409=" + manual.toStdString() + ".gone\n", "0409", "", true},
      {"no entry for the language nor English", "0407=help\\en.html\n", "0409", "", false},
      {"no entry at all", "", "0407", "", false},
  };
  const StandInOpener opener(outside.Root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener.Forget();
    LanguageWindow w(0, true, c.helpFiles);
    platform::SetShellOpenFunction({});  // the desktop's opener, on PATH
    fs::create_directories(w.Program.Path() / "help");
    test::WriteFileBytes(w.Program.Path() / "help/en.html", "<html></html>");
    w.Language().SetLang(c.language);
    w.Window->show();
    const test::LoggedWarnings log;
    test::SendMouseClickInMiddle(w.Window->BtnHelp);
    EXPECT_EQ(!log.Lines().filter(QStringLiteral("names no file")).isEmpty(), c.logged) << log.Lines().join(u'\n').toStdString();
    QString expected = c.opened;
    expected.replace("<prog>", w.Prog());
    if (expected.isEmpty()) {
      test::SendMouseClickInMiddle(w.Window->lblwebsite);
      expected = w.Window->lblwebsite->text();
    }
    ASSERT_TRUE(test::WaitFor([&] {
      const auto runs = opener.Runs();
      return !runs.empty() && !runs[0].isEmpty();
    }));
    EXPECT_EQ(opener.Runs(), std::vector<QStringList>{QStringList{expected}});
    if (expected.startsWith(u"file://")) {
      EXPECT_TRUE(QFileInfo(QUrl(expected).toLocalFile()).isFile()) << expected.toStdString();
    }
  }
  EXPECT_FALSE(fs::exists(outside.Root() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(MainFormLanguage, WebLinkOpensTheAddressTheLabelShows) {
  LanguageWindow w(0);
  test::SendMouseClickInMiddle(w.Window->lblwebsite);
  EXPECT_EQ(w.Opened, std::vector<QString>{"https://quorv.example"});
  w.Window->PopBoxLanguage->SetItemIndex(1);  // the German table translates the address
  test::SendMouseClickInMiddle(w.Window->lblwebsite);
  EXPECT_EQ(w.Opened.back(), "https://quorv.example/de");
}

// Qt's own texts, those of the profile file dialogs, follow the language chosen in the
// window, and are Qt's English again once the window is gone.
TEST(MainFormLanguage, TheFileDialogFollowsTheChosenLanguage) {
  const auto lookIn = [](LanguageWindow& w) {
    QString shown;
    test::ModalAnswers answers;
    answers.Then(test::Inspect([&shown](QWidget* dialog) {
      if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))) shown = label->text();
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        test::SendMouseClick(buttons->button(QDialogButtonBox::Cancel), buttons->button(QDialogButtonBox::Cancel)->rect().center());
    }));
    test::SendMouseClickInMiddle(w.Window->BtnLoad);
    EXPECT_TRUE(answers.AllUsed());
    return shown;
  };
  const QString menuFont = ButtonMenuItemFontFamily();  // a choice sets it program-wide
  {
    LanguageWindow w(0);
    w.Window->show();
    EXPECT_EQ(lookIn(w), "Look in:");
    w.Window->PopBoxLanguage->SetItemIndex(1);  // Deutsch
    EXPECT_EQ(lookIn(w), "Suchen in:");
    EXPECT_EQ(QLocale().name(), "de_DE");
    w.Window->PopBoxLanguage->SetItemIndex(0);
    EXPECT_EQ(lookIn(w), "Look in:");
    w.Window->PopBoxLanguage->SetItemIndex(1);
  }
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
  EXPECT_EQ(QLocale(), QLocale::system());
  ButtonMenuItemFontFamily() = menuFont;
}

// The INFO page's link shows its translation. A language file that makes it a path, a file
// address or any scheme but the web's opens nothing when it is clicked, as a person clicks it.
TEST(MainFormLanguage, TheWebLinkOpensOnlyAWebAddressWhateverTheLanguageFileMakesOfIt) {
  const struct {
    const char16_t* shown;
    bool opens;
  } cases[] = {
      {u"/etc/passwd", false},
      {u"file:///etc/passwd", false},
      {u"mailto:someone@quorv.example", false},
      {u"ftp://quorv.example/", false},
      {u"help/en.html", false},
      {u"HTTPS://quorv.example/x", true},
      {u"http://quorv.example/y", true},
  };
  for (const auto& c : cases) {
    const std::u16string shown(c.shown);
    SCOPED_TRACE(QString::fromStdU16String(shown).toStdString());
    LanguageWindow w(0, true, "",
                     WriteLanguageStream({{u"https://quorv.example"}, {{u"0409", {u"https://quorv.example=" + shown}}}}));
    w.Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Window.get()));
    QTest::mouseClick(w.Window->BSBTNINFO, Qt::LeftButton, {}, w.Window->BSBTNINFO->rect().center());
    ASSERT_TRUE(test::WaitFor([&] { return w.Window->lblwebsite->isVisible(); }));
    ASSERT_EQ(w.Window->lblwebsite->text(), QString::fromStdU16String(shown));
    QTest::mouseClick(w.Window->lblwebsite, Qt::LeftButton, {}, w.Window->lblwebsite->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Opened, c.opens ? std::vector<QString>{QString::fromStdU16String(shown)} : std::vector<QString>{});
  }
}

}  // namespace
}  // namespace quorv
