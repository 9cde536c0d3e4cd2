// The configuration window tells the user what became of the runtime folder where it
// meets the monitor, in the stored language, and starts no monitor it could not reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <filesystem>
#include <sys/stat.h>

#include "core/program_constants.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// Reads the box and closes it with a click on its button, as a person would.
test::ModalAction ReadAndClose(QString& title, QString& text, const QString& button) {
  return test::Inspect([&title, &text](QWidget* box) {
    title = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
  }, [button](QWidget* box) {
    QAbstractButton* ok = test::FindButton(box, button);
    ASSERT_TRUE(ok);
    test::SendMouseClick(ok, ok->rect().center());
  });
}

TEST(RuntimeFolderReport, TheWindowTellsWhatBecameOfTheFolderAndStartsNoMonitorItCannotReach) {
  struct Case {
    const char* what;
    bool planted;  // a symlink of somebody's in place of the folder, else a folder that was open
    int language;  // index of the stored language: 0 English, 1 German
    const char* title;
    const char* start;
  };
  const Case cases[] = {
      {"planted symlink", true, 0, "WARNING", ""},
      {"open folder", false, 0, "WARNING", "The folder "},
      {"open folder, German", false, 1, "WARNUNG", "Der Ordner "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestHome home;
    const fs::path folder = home.RuntimeDir() / "quorv";
    if (c.planted) {
      fs::create_directory_symlink(home.Root(), folder);
    } else {
      test::WriteFileBytes(folder / "vhid" / "fake.hid", "pid=1\n");
      ::chmod(folder.c_str(), 0777);
    }
    QString title, text;
    test::ModalAnswers answers;
    answers.Then(ReadAndClose(title, text, "OK"));
    test::MainFormFixture f([&](TDM& dm) { dm.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(c.language); });
    f.Window->show();
    ASSERT_TRUE(test::WaitFor([&] { return answers.AllUsed(); }));
    EXPECT_EQ(answers.Unanswered(), 0);

    EXPECT_EQ(title, c.title);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start) + QString::fromStdString(folder.string()))) << text.toStdString();
    if (c.planted) {
      EXPECT_TRUE(text.contains("QUORV and QUORVMON cannot reach each other")) << text.toStdString();
      EXPECT_TRUE(text.contains("XDG_RUNTIME_DIR"));
      EXPECT_TRUE(f.Started.empty()) << "no monitor is started that could not be reached";
      EXPECT_FALSE(f.Window->IsRegisteredOnMessageBus());
    } else {
      bool namesWhereItWent = false;
      for (const auto& entry : fs::directory_iterator(home.RuntimeDir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("quorv.untrusted-", 0) == 0) namesWhereItWent = text.contains(QString::fromStdString(entry.path().string()));
      }
      EXPECT_TRUE(namesWhereItWent) << text.toStdString();
      EXPECT_EQ(f.Started, (std::vector<std::string>{MonitorExeName}));
      EXPECT_TRUE(f.Window->IsRegisteredOnMessageBus());
    }
  }
}

TEST(RuntimeFolderReport, NothingIsToldWhenTheFolderIsInOrder) {
  test::TestHome home;
  test::ModalAnswers answers;
  test::MainFormFixture f;
  f.Window->show();
  test::PumpEvents(std::chrono::milliseconds(300));
  EXPECT_TRUE(answers.Seen().isEmpty());
  EXPECT_EQ(f.Started, (std::vector<std::string>{MonitorExeName}));
}

}  // namespace
}  // namespace quorv
