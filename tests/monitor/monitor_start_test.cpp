// The start of the monitor when its single-instance lock cannot be taken or its runtime
// folder was moved aside: the user is told in a box, in the stored language, and a
// monitor that cannot know whether another one runs does not run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <vector>
#include <sys/stat.h>

#include "core/tdm.h"
#include "monitor/tray_language_table.h"
#include "platform/optional_files.h"
#include "platform/registry.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/language/ui_language.h"
#include "ui/store_report_texts.h"
#include "monitor/monitor_start.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/monitor/store_notice_support.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

struct Told {
  QString title;
  QString text;
};

test::ModalAction ReadAndClose(Told& told) {
  return test::Inspect([&told](QWidget* box) {
    told.title = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) told.text = message->text();
  }, [](QWidget* box) {
    QAbstractButton* ok = test::FindButton(box, box->windowTitle() == QString::fromUtf8("警告") ? QString::fromUtf8("确定") : "OK");
    ASSERT_TRUE(ok);
    test::SendMouseClick(ok, ok->rect().center());
  });
}

// The index of the monitor's own Chinese table: after the languages of ui.local.
int ChineseTableIndex() { return 5; }

TEST(MonitorStart, WithoutItsLockTheMonitorSaysWhyAndDoesNotRun) {
  platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);  // the shipped ui.local
  struct Case {
    const char* what;
    bool folderPlanted;  // else the folder is fine but the lock file cannot be opened
    int language;
    const char* start;
  };
  const Case cases[] = {
      {"planted folder", true, 0, ""},
      {"lock cannot be opened", false, 0, "The folder "},
      {"lock cannot be opened, Chinese", false, ChineseTableIndex(), "无法安全地使用文件夹 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestHome home;
    const fs::path folder = home.RuntimeDir() / "quorv";
    if (c.folderPlanted) fs::create_directory_symlink(home.Root(), folder);
    else fs::create_directories(folder / "TQUORVMONMAIN.lock");  // not a lock file
    ::chmod(folder.c_str(), 0700);
    TDM dm(QUORV_PROGRAM_DIR);
    dm.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(c.language);
    const platform::SingleInstanceLock lock("TQUORVMONMAIN");
    ASSERT_EQ(lock.State(), platform::SingleInstanceLock::Unavailable);

    Told told;
    test::ModalAnswers answers;
    answers.Then(ReadAndClose(told));
    EXPECT_FALSE(MayStartMonitor(lock, dm)) << "returns once the box is closed";
    EXPECT_TRUE(answers.AllUsed());
    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(c.start) + QString::fromStdString(folder.string())))
        << told.text.toStdString();
    EXPECT_EQ(told.title, c.language == 0 ? QString("WARNING") : QString::fromUtf8("警告"));
  }
  platform::SetProgramFolderForTesting({});
}

TEST(MonitorStart, AFolderMovedAsideIsToldWhileTheMonitorRunsOn) {
  test::TestHome home;
  const fs::path folder = home.RuntimeDir() / "quorv";
  test::WriteFileBytes(folder / "foreign.lock", "");
  ::chmod(folder.c_str(), 0777);
  TDM dm(QUORV_PROGRAM_DIR);
  const platform::SingleInstanceLock lock("TQUORVMONMAIN");
  ASSERT_TRUE(lock.IsAcquired());

  Told told;
  test::ModalAnswers answers;
  answers.Then(ReadAndClose(told));
  EXPECT_TRUE(MayStartMonitor(lock, dm)) << "at once: the box does not hold the start";
  EXPECT_TRUE(test::WaitFor([&] { return answers.AllUsed(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(told.text.startsWith("The folder " + QString::fromStdString(folder.string()) + " was open to other users"))
      << told.text.toStdString();

  // A monitor already running: nothing is shown, the start just ends.
  test::ModalAnswers none;
  const platform::SingleInstanceLock second("TQUORVMONMAIN");
  ASSERT_EQ(second.State(), platform::SingleInstanceLock::HeldByAnother);
  EXPECT_FALSE(MayStartMonitor(second, dm));
  test::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(none.Seen().isEmpty());
}

// Damaged data the monitor meets at start is told in the product's skinned report window,
// which does not wait: the monitor's event loop runs on while the window stands.
TEST(MonitorStart, DamagedDataIsToldInTheSkinnedReportWindowWhileTheMonitorRunsOn) {
  test::TestHome home;
  ASSERT_NO_FATAL_FAILURE(test::DamageStoredSettings());
  TDM dm(QUORV_PROGRAM_DIR);
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(TrayLanguageTable()));

  int beats = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&beats] { ++beats; });
  beat.start(10);
  test::ModalAnswers none;  // no modal window may open
  ShowStoreNotices(dm, language);
  ASSERT_TRUE(test::WaitFor([] { return !test::ShownReports().empty(); }, std::chrono::seconds(5)));
  QPointer<TFrmDialog> shown = test::ShownReports().back();
  EXPECT_FALSE(shown->isModal());
  EXPECT_EQ(shown->LabelTitle->text(), language.Translate(QString::fromLatin1(StoreReportCaption)));
  EXPECT_EQ(shown->LabelText->text(), language.Translate(QString::fromLatin1(DamagedDataText)));
  auto* details = shown->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("allsettings.pfd"))) << details->toPlainText().toStdString();
  const int before = beats;
  test::PumpEvents(std::chrono::milliseconds(200));
  EXPECT_GT(beats, before + 3) << "the monitor's events run while the window stands";
  test::SendMouseClick(shown->BTNOK, shown->BTNOK->rect().center());
  EXPECT_TRUE(test::WaitFor([&] { return shown.isNull(); }, std::chrono::seconds(5))) << "closed and gone";
  EXPECT_EQ(none.Unanswered(), 0);
}

QString Details(TFrmDialog* dialog) {
  auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
  return details ? details->toPlainText() : QString();
}

// A skin file found unreadable at start is told with the start's notices, as what it is,
// not as damaged settings; one found later (the icon read again) in a report of its own,
// without a modal window; with nothing new, nothing is shown.
TEST(MonitorStart, FilesFoundUnreadableAreToldAtStartAndWhenFoundLater) {
  test::TestHome home;
  platform::ForgetUnreadableFilesForTesting();
  TDM dm(QUORV_PROGRAM_DIR);
  TuiLanguage language(nullptr);
  ASSERT_TRUE(language.LoadFromStream(TrayLanguageTable()));
  test::ModalAnswers none;  // no modal window may open
  const fs::path sheet = home.Root() / "images" / "ui.vgstyle";
  platform::NoteUnreadableFile(sheet, sheet.string() + " is not a regular file", "the built-in look is used");
  ShowStoreNotices(dm, language);
  ASSERT_TRUE(test::WaitFor([] { return test::ShownReports().size() == 1; }, std::chrono::seconds(5)));
  TFrmDialog* first = test::ShownReports()[0];
  EXPECT_EQ(first->LabelText->text(), language.Translate(QString::fromLatin1(UnreadableFilesText)));
  EXPECT_EQ(Details(first).toStdString(),
            "ui.vgstyle (" + sheet.string() + "): " + sheet.string() + " is not a regular file; the built-in look is used");

  ShowUnreadableFiles(language);
  test::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(test::ShownReports().size(), 1u) << "nothing new, nothing shown";
  const fs::path back = home.Root() / "images" / "0409" / "icons" / "logo.ico";
  platform::NoteUnreadableFile(back, back.string() + " is not a regular file", "the built-in icon is used");
  ShowUnreadableFiles(language);
  ASSERT_TRUE(test::WaitFor([] { return test::ShownReports().size() == 2; }, std::chrono::seconds(5)));
  TFrmDialog* later = test::ShownReports()[0] == first ? test::ShownReports()[1] : test::ShownReports()[0];
  EXPECT_FALSE(later->isModal());
  EXPECT_EQ(later->LabelText->text(), language.Translate(QString::fromLatin1(UnreadableFilesText)));
  EXPECT_TRUE(Details(later).startsWith(QString::fromStdString("logo.ico (" + back.string() + ")")))
      << Details(later).toStdString();
  for (TFrmDialog* dialog : test::ShownReports()) dialog->close();
  EXPECT_EQ(none.Unanswered(), 0);
  platform::ForgetUnreadableFilesForTesting();
}

}  // namespace
}  // namespace quorv
