// What the window tells when the store fails: saves refused by the system (a full disk, no
// permission, a folder where a value belongs) during APPLY, OK, a CPI edit and closing
// with save; and, once at start, stored data found damaged (kept aside byte for byte) and
// a language file that cannot be read. The faults are injected at the platform's write.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "config/apply_to_mouse.h"
#include "core/device_memory_map.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_radio.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/skin_style.h"
#include "ui/store_report_texts.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/macro_set_db.h"
#include "core/tdm.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/hid_backends_setup.h"
#include "platform/optional_files.h"
#include "platform/registry.h"
#include "platform/system_mouse_settings.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::MainFormFixture;
using test::WaitFor;

constexpr const char* kStoreKey = "software\\software\\QUORV";

// What one report window showed.
struct TShownReport {
  QString Text;
  QString Details;
};

test::ModalAction Record(std::vector<TShownReport>& shown, const QString& button = QStringLiteral("OK")) {
  return test::Inspect(
      [&shown](QWidget* dialog) {
        auto* frame = qobject_cast<TFrmDialog*>(dialog);
        auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
        shown.push_back({frame ? frame->LabelText->text() : QString(), details ? details->toPlainText() : QString()});
      },
      test::ClickButton(button));
}

QString Shown(const char* text) { return Translate(QString::fromLatin1(text)); }

fs::path ValueFile(const char* name) {
  return platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, kStoreKey, true)->ValuePath(name);
}

void Click(QWidget* widget) {
  test::SendMouseClick(widget, widget->rect().center());
  QCoreApplication::processEvents();
}

class StoreReports : public ::testing::Test {
 protected:
  StoreReports() { platform::InstallDefaultHidBackends(); }
  ~StoreReports() override {
    platform::SetWriteFaultForTesting({});
    TuiThread::JoinAll();
  }
  static void FailWrites(int err) { platform::SetWriteFaultForTesting([err](const fs::path&) { return err; }); }

  test::TestHome home;
};

TEST_F(StoreReports, ApplyAndOkOnAFullDiskTellWhatWasNotSavedAndLoseNothing) {
  ASSERT_TRUE(TDM(QUORV_PROGRAM_DIR).SaveBackAllProfileInfo());
  {
    test::VirtualMouseProcess mouse;
    MainFormFixture f;
    f.Window->show();
    f.Window->BtnApply->setEnabled(true);  // as the mouse's arrival does
    QCoreApplication::processEvents();
    mouse.Log(true);
    const std::string stored = test::ReadFileBytes(ValueFile("Profile3.pfd"));
    ASSERT_FALSE(stored.empty());

    Click(f.Window->Radio125);  // an edit of the third profile
    ASSERT_TRUE(SettingsChanged);
    FailWrites(ENOSPC);
    std::vector<TShownReport> shown;
    test::ModalAnswers answers;
    answers.Then(Record(shown)).Then(Record(shown));
    Click(f.Window->BtnApply);
    Click(f.Window->BtnOK);

    ASSERT_EQ(shown.size(), 2u);
    for (const TShownReport& report : shown) {
      EXPECT_EQ(report.Text, Shown(MouseNotChangedSettingsNotSavedText));
      EXPECT_TRUE(report.Details.contains(QStringLiteral("Profile3.pfd"))) << report.Details.toStdString();
      EXPECT_TRUE(report.Details.contains(QString::fromLatin1(std::strerror(ENOSPC)))) << report.Details.toStdString();
      // The macro database did not change, so its save wrote nothing and could not fail.
      EXPECT_FALSE(report.Details.contains(QStringLiteral("MacroSet.MSDB"))) << report.Details.toStdString();
    }
    EXPECT_TRUE(SettingsChanged);
    EXPECT_TRUE(f.DM->IsProfileChanged(2));
    EXPECT_TRUE(f.Window->isVisible());  // OK keeps the window open
    EXPECT_FALSE(f.Window->Timer2->isActive());
    EXPECT_TRUE(f.Window->BtnApply->isEnabled());
    EXPECT_EQ(test::ReadFileBytes(ValueFile("Profile3.pfd")), stored);
    EXPECT_TRUE(f.Reports.empty());
    EXPECT_TRUE(mouse.Log().empty()) << "nothing reaches the mouse that the store does not hold";

    // With room again, APPLY saves and sends.
    platform::SetWriteFaultForTesting({});
    test::ModalAnswers none;
    Click(f.Window->BtnApply);
    EXPECT_EQ(none.Unanswered(), 0);
    EXPECT_FALSE(SettingsChanged);
    EXPECT_FALSE(mouse.Log().empty());
  }
  // The next start shows what was last saved.
  TDM next(QUORV_PROGRAM_DIR);
  EXPECT_EQ(next.ProfileIndex(), 2);
  EXPECT_EQ(next.FCurrentProfileInfo.ConfigInfo.ReportRate, 125);
}

// A settings folder that refuses the apply's saves: nothing goes to the mouse, and the report
// says so besides naming what was not saved.
TEST_F(StoreReports, AnApplyWhoseSavesAreRefusedSaysTheMouseWasNotChanged) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  f.Window->BtnApply->setEnabled(true);  // as the mouse's arrival does
  QCoreApplication::processEvents();
  const int profile = f.DM->ProfileIndex();
  const std::vector<std::uint8_t> rate = mouse.Memory(ReportRateAddress(profile), 1);
  struct TCase {
    int Reason;
    TSkinRadioButton* Rate;
  };
  for (const TCase& c : {TCase{EROFS, f.Window->Radio125}, TCase{EACCES, f.Window->Radio250}}) {
    Click(c.Rate);
    ASSERT_TRUE(c.Rate->isChecked());
    mouse.Log(true);
    FailWrites(c.Reason);
    std::vector<TShownReport> shown;
    test::ModalAnswers answers;
    answers.Then(Record(shown));
    Click(f.Window->BtnApply);
    platform::SetWriteFaultForTesting({});

    ASSERT_EQ(shown.size(), 1u) << c.Reason;
    EXPECT_EQ(shown[0].Text, Shown(MouseNotChangedSettingsNotSavedText)) << c.Reason;
    EXPECT_TRUE(shown[0].Details.contains(QString::fromLatin1(std::strerror(c.Reason)))) << shown[0].Details.toStdString();
    EXPECT_TRUE(mouse.Log().empty()) << c.Reason << ": the mouse got no report";
    EXPECT_EQ(mouse.Memory(ReportRateAddress(profile), 1), rate) << c.Reason;
    EXPECT_TRUE(SettingsChanged) << c.Reason;
    EXPECT_TRUE(f.DM->IsProfileChanged(profile)) << c.Reason;
  }
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(StoreReports, AValueThatIsAFolderIsNamedWithTheSystemsReason) {
  MainFormFixture f;
  f.Window->show();
  f.Window->BtnApply->setEnabled(true);
  QCoreApplication::processEvents();
  const fs::path value = ValueFile("Profile3.pfd");
  fs::remove(value);
  fs::create_directories(value / "inside");
  Click(f.Window->Radio250);
  std::vector<TShownReport> shown;
  test::ModalAnswers answers;
  answers.Then(Record(shown));
  Click(f.Window->BtnApply);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("Profile3.pfd (registry)"))) << shown[0].Details.toStdString();
  EXPECT_TRUE(shown[0].Details.contains(QString::fromLatin1(std::strerror(EISDIR)))) << shown[0].Details.toStdString();
  EXPECT_TRUE(SettingsChanged);
  EXPECT_TRUE(fs::is_directory(value / "inside"));
}

TEST_F(StoreReports, ACpiEditThatCannotBeSavedIsToldOnceWhileTheFailureLasts) {
  MainFormFixture f;
  f.Window->show();
  f.Window->SelectMainTab(1);
  QCoreApplication::processEvents();
  FailWrites(EACCES);
  std::vector<TShownReport> shown;
  test::ModalAnswers answers;
  answers.Then(Record(shown));
  Click(f.Window->BtnCPILevel[4]);
  EXPECT_TRUE(WaitFor([&] { return shown.size() == 1; }));
  Click(f.Window->BtnCPILevel[4]);  // the same failure again: not told twice
  QCoreApplication::processEvents();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(answers.Unanswered(), 0);
  EXPECT_EQ(shown[0].Text, Shown(SettingsNotSavedText));
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("Profile1.pfd (registry)"))) << shown[0].Details.toStdString();
  EXPECT_TRUE(shown[0].Details.contains(QString::fromLatin1(std::strerror(EACCES)))) << shown[0].Details.toStdString();
  for (int p : {0, 1, 3, 4}) EXPECT_TRUE(f.DM->IsProfileChanged(p)) << p;
  EXPECT_TRUE(SettingsChanged);
}

TEST_F(StoreReports, ClosingWithASaveThatFailsKeepsTheWindowOpen) {
  MainFormFixture f;
  f.Window->show();
  QCoreApplication::processEvents();
  Click(f.Window->Radio1000);
  FailWrites(ENOSPC);
  std::vector<TShownReport> shown;
  {
    test::ModalAnswers answers;
    answers.Then(test::ClickButton(QStringLiteral("OK"))).Then(Record(shown));
    Click(f.Window->BtnCancel);
    EXPECT_TRUE(answers.AllUsed());
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("Profile3.pfd (registry)"))) << shown[0].Details.toStdString();
  EXPECT_TRUE(f.Window->isVisible());
  EXPECT_TRUE(SettingsChanged);

  platform::SetWriteFaultForTesting({});
  test::ModalAnswers answers;
  answers.Then(test::ClickButton(QStringLiteral("OK")));
  Click(f.Window->BtnCancel);
  EXPECT_FALSE(f.Window->isVisible());
  TDM next(QUORV_PROGRAM_DIR);
  EXPECT_EQ(next.FCurrentProfileInfo.ConfigInfo.ReportRate, 1000);
}

// The macro database one byte short (3 sets, 9 macros), the all-settings record cut short
// and a profile at half its size: told once at start, each kept aside byte for byte, and
// the program works on (its next save writes complete files beside the kept ones).
TEST_F(StoreReports, DamagedDataIsToldOnceAtStartAndKeptAsideByteForByte) {
  const fs::path database = home.Documents() / "Profile" / "MacroDB" / "MacroSet.MSDB";
  {
    TDM dm(QUORV_PROGRAM_DIR);
    ASSERT_TRUE(dm.SaveBackAllProfileInfo());
  }
  std::string image(sizeof(TuiMacroSetDb) - 1, '\0');
  image[0] = 3;
  for (int set = 0; set < 3; ++set) {
    const std::size_t at = 4 + 27840 * static_cast<std::size_t>(set);
    image[at] = static_cast<char>('A' + set);
    image[at + 60] = 3;
  }
  test::WriteFileBytes(database, image);
  const std::string allSettings = test::ReadFileBytes(ValueFile(kAllSettingsValue)).substr(0, 100);
  test::WriteFileBytes(ValueFile(kAllSettingsValue), allSettings);
  const std::string profile = test::ReadFileBytes(ValueFile("Profile1.pfd")).substr(0, sizeof(TMouseProfileInfo) / 2);
  test::WriteFileBytes(ValueFile("Profile1.pfd"), profile);

  std::vector<TShownReport> shown;
  {
    test::ModalAnswers answers;
    answers.Then(Record(shown));
    MainFormFixture f;
    f.Window->show();
    EXPECT_TRUE(WaitFor([&] { return shown.size() == 1; }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, Shown(DamagedDataText));
    for (const char* name : {"MacroSet.MSDB", "allsettings.pfd", "Profile1.pfd"})
      EXPECT_TRUE(shown[0].Details.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(f.Window->isVisible());
    EXPECT_EQ(f.Window->FMacroSetClass->GetMacroListNamesByMacroSetName("DefaultMacroSet"),
              (std::vector<std::string>{"Macro1", "Macro2"}));
    f.Window->hide();
    f.Window->show();  // shown again: nothing told again
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.Unanswered(), 0);
  }
  const auto keptBeside = [](const fs::path& file) {
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0)
        return test::ReadFileBytes(entry.path());
    }
    return std::string("(nothing kept)");
  };
  EXPECT_TRUE(keptBeside(database) == image);
  EXPECT_EQ(keptBeside(ValueFile(kAllSettingsValue)), allSettings);
  EXPECT_EQ(keptBeside(ValueFile("Profile1.pfd")), profile);
  EXPECT_EQ(fs::file_size(database), sizeof(TuiMacroSetDb));  // the default set was saved

  // The next start finds nothing damaged.
  test::ModalAnswers none;
  MainFormFixture again;
  again.Window->show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(none.Unanswered(), 0);
}

// A pipe in place of the macro database and of a stored mouse setting: the window opens,
// and one report at start names both (the database kept aside and saved anew).
TEST_F(StoreReports, PipesInPlaceOfStoredFilesAreToldAtStart) {
  const fs::path database = home.Documents() / "Profile" / "MacroDB" / "MacroSet.MSDB";
  fs::create_directories(database.parent_path());
  ASSERT_EQ(::mkfifo(database.c_str(), 0600), 0);
  const fs::path mouseValue =
      platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, "Control Panel\\Mouse", true)->ValuePath("DoubleClickSpeed");
  ASSERT_EQ(::mkfifo(mouseValue.c_str(), 0600), 0);
  // What each program's start reads before its window.
  EXPECT_EQ(platform::StoredMouseSettings().DoubleClickTime(), platform::kDefaultDoubleClickTime);

  std::vector<TShownReport> shown;
  test::ModalAnswers answers;
  answers.Then(Record(shown));
  MainFormFixture f;
  f.Window->show();
  EXPECT_TRUE(WaitFor([&] { return shown.size() == 1; }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, Shown(DamagedDataText));
  EXPECT_TRUE(shown[0].Details.contains(QString::fromStdString(database.string() + " is not a regular file")))
      << shown[0].Details.toStdString();
  EXPECT_TRUE(shown[0].Details.contains(QString::fromStdString(mouseValue.string() + " is not a regular file")))
      << shown[0].Details.toStdString();
  EXPECT_EQ(fs::status(database).type(), fs::file_type::regular);
  EXPECT_EQ(fs::file_size(database), sizeof(TuiMacroSetDb));
}

// A file the program does without found unreadable while the window runs (the icon or the
// style sheet read again) is told then, once, in front of the window; one found before the
// window showed is told with the start's notices. Neither is told as damaged settings.
TEST_F(StoreReports, AFileFoundUnreadableIsToldAtStartOrWhenItIsFound) {
  platform::ForgetUnreadableFilesForTesting();
  const fs::path early = home.Root() / "images" / "ui.vgstyle";
  const fs::path later = home.Root() / "images" / "0409" / "icons" / "logo.ico";
  platform::NoteUnreadableFile(early, early.string() + " is not a regular file", "the built-in look is used");
  std::vector<TShownReport> shown;
  test::ModalAnswers answers;
  answers.Then(Record(shown)).Then(Record(shown));
  MainFormFixture f;
  f.Window->show();
  ASSERT_TRUE(WaitFor([&] { return shown.size() == 1; }));
  EXPECT_EQ(shown[0].Text, Shown(UnreadableFilesText));
  EXPECT_TRUE(shown[0].Details.contains(QString::fromStdString(early.string() + " is not a regular file")))
      << shown[0].Details.toStdString();

  std::thread([&] {
    for (int i = 0; i < 2; ++i) {
      platform::NoteUnreadableFile(later, later.string() + " is larger than 4194304 bytes", "the built-in icon is used");
    }
  }).join();
  ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown[1].Text, Shown(UnreadableFilesText));
  EXPECT_EQ(shown[1].Details.toStdString(), "logo.ico (" + later.string() + "): " + later.string() +
                                                " is larger than 4194304 bytes; the built-in icon is used");
  test::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(shown.size(), 2u) << "told once";
  EXPECT_TRUE(f.Reports.empty());
  platform::ForgetUnreadableFilesForTesting();
}

TEST_F(StoreReports, ADamagedLanguageFileIsToldInTheWindow) {
  const fs::path folder = home.Root() / "bin";
  fs::create_directories(folder);
  fs::create_directory_symlink(fs::path(QUORV_PROGRAM_DIR) / "images", folder / "images");
  test::WriteFileBytes(folder / "ui.local", std::string("\xff\xff\xff\x7f garbage", 12));
  platform::SetProgramFolderForTesting(folder);
  std::vector<TShownReport> shown;
  {
    test::ModalAnswers answers;
    answers.Then(Record(shown));
    MainFormFixture f;
    f.Window->show();
    EXPECT_TRUE(WaitFor([&] { return shown.size() == 1; }));
  }
  platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, QString::fromLatin1(LanguageFileDamagedText));
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("ui.local"))) << shown[0].Details.toStdString();
}

// A start with a profile folder that cannot be made, through the window as a person meets
// it: the folder and the system's reason are told at start; then an edit and APPLY, and OK:
// each reports the profile files as not saved (the folder and the reason again), the
// profiles stay changed, and nothing reaches the mouse that the store does not hold.
void ExpectUnusableFolderToldAndNoSaveTakenAsDone(TDM& dm, const fs::path& folder, int reason) {
  const QString named = QString::fromStdString(folder.string() + "/: " + std::strerror(reason));
  test::ProgramWideLooksGuard looks;
  test::VirtualMouseProcess mouse;
  std::vector<TShownReport> shown;
  test::ModalAnswers answers;
  for (int i = 0; i < 6; ++i) answers.Then(Record(shown));
  TQUORVCFGMAIN window(dm);
  window.StartMonitorProgram = [](std::string_view) { return true; };
  window.show();
  ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const auto folderReport = std::find_if(shown.begin(), shown.end(),
                                         [](const TShownReport& r) { return r.Text == Shown(ProfileFolderUnusableText); });
  ASSERT_NE(folderReport, shown.end());
  EXPECT_TRUE(folderReport->Details.contains(named)) << folderReport->Details.toStdString();

  shown.clear();
  window.BtnApply->setEnabled(true);  // as the mouse's arrival does
  mouse.Log(true);
  Click(window.Radio125);
  Click(window.BtnApply);
  Click(window.BtnOK);
  ASSERT_EQ(shown.size(), 2u);
  for (const TShownReport& report : shown) {
    EXPECT_EQ(report.Text, Shown(MouseNotChangedSettingsNotSavedText));
    for (const char* file : {"Profile1.pfd (file)", "Profile3.pfd (file)", "Profile5.pfd (file)"})
      EXPECT_TRUE(report.Details.contains(QString::fromLatin1(file))) << file << "\n" << report.Details.toStdString();
    EXPECT_TRUE(report.Details.contains(named)) << report.Details.toStdString();
  }
  EXPECT_TRUE(SettingsChanged);
  EXPECT_TRUE(dm.IsProfileChanged(2));
  EXPECT_TRUE(window.isVisible());  // OK keeps the window open
  EXPECT_TRUE(mouse.Log().empty()) << "nothing reaches the mouse that the store does not hold";
}

TEST_F(StoreReports, AProfileFolderThatIsAFileIsToldAndNoSaveIntoItCountsAsDone) {
  const fs::path folder = home.Documents() / "Profile";
  test::WriteFileBytes(folder, "not a folder");
  TDM dm(QUORV_PROGRAM_DIR);
  ExpectUnusableFolderToldAndNoSaveTakenAsDone(dm, folder, ENOTDIR);
  EXPECT_EQ(test::ReadFileBytes(folder), "not a folder");
}

TEST_F(StoreReports, AProfileFolderOfConfigIniThatCannotBeMadeIsToldAndNoSaveIntoItCountsAsDone) {
  const fs::path bin = home.Root() / "bin";
  fs::create_directories(bin);
  fs::create_directory_symlink(fs::path(QUORV_PROGRAM_DIR) / "images", bin / "images");
  fs::copy_file(fs::path(QUORV_PROGRAM_DIR) / "ui.local", bin / "ui.local");
  std::string ini = test::ReadFileBytes(fs::path(QUORV_PROGRAM_DIR) / "config.ini");
  const std::string option = "profileFolder=Profile";
  ASSERT_NE(ini.find(option), std::string::npos);
  ini.replace(ini.find(option), option.size(), "profileFolder=Missing/Profile");
  test::WriteFileBytes(bin / "config.ini", ini);
  platform::SetProgramFolderForTesting(bin);
  {
    TDM dm(bin);
    ExpectUnusableFolderToldAndNoSaveTakenAsDone(dm, home.Documents() / "Missing" / "Profile", ENOENT);
  }
  platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);
  EXPECT_FALSE(fs::exists(home.Documents() / "Missing"));
}

// The report window's text fits its place in every language of "ui.local".
TEST_F(StoreReports, TheReportTextsFitInEveryLanguage) {
  TuiLanguage language(nullptr);
  ASSERT_GT(language.LanguageCount(), 0);
  // The font and width ShowReportDialog gives its text.
  const QFontMetrics metrics(SkinFont(QStringLiteral("Myriad Pro"), 12));
  for (const TuiLanguage::TLanguage& table : language.Languages()) {
    language.SetLang(table.Name);
    for (const char* source : {SettingsNotSavedText, MouseNotChangedSettingsNotSavedText, DamagedDataText,
                               LanguageFileDamagedText, ProfileFolderUnusableText, ProfileFileNotSavedText,
                               UnreadableFilesText}) {
      const QString text = language.Translate(QString::fromLatin1(source));
      EXPECT_NE(text, QString()) << source;
      const QRect needed = metrics.boundingRect(QRect(0, 0, 330, 10000), Qt::TextWordWrap, text);
      EXPECT_LE(needed.height(), 60) << table.Name.toStdString() << ": " << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace quorv
