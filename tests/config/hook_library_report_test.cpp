// Without the hook library the configuration program tells so in its own language: the
// box's caption, its text and its button, from the event loop once the window is whole.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/ui_hook.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "ui/platform_reports.h"

namespace quorv {
namespace {

TEST(HookLibraryReport, TheBoxSpeaksTheStoredLanguage) {
  struct Case {
    int language;  // index of the stored language in ui.local
    const char* title;
    const char* text;
    const char* button;
  };
  const Case cases[] = {
      {0, "Error", "libuiHook.so can not be found!", "OK"},
      {1, "Fehler", "libuiHook.so wurde nicht gefunden!", "OK"},
      {4, "错误", "找不到 libuiHook.so！", "确定"},
  };
  InstallPlatformReports();
  TuiHook::SetLibraryPath(QUORV_TEST_PROGRAM_DIR "/no-such-libuiHook.so");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    test::TestHome home;
    test::TShownMessage shown;
    test::ModalAnswers answers;
    answers.Then(test::RecordMessage(shown, test::PressKey(Qt::Key_Return)));
    test::MainFormFixture f([&](TDM& dm) { dm.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(c.language); });
    f.Window->show();
    {
      TuiHook hook;  // as a key capture window makes it
      EXPECT_FALSE(hook.DLLLoaded());
      EXPECT_TRUE(answers.Seen().isEmpty()) << "no box while its owner is being made";
    }
    ASSERT_TRUE(test::WaitFor([&] { return answers.AllUsed() && answers.Answered() == 1; }));
    EXPECT_TRUE(test::WaitFor([] { return !QApplication::activeModalWidget(); })) << "Return answers the box";
    EXPECT_EQ(answers.Unanswered(), 0);
    EXPECT_EQ(shown.Title, QString::fromUtf8(c.title));
    EXPECT_EQ(shown.Text, QString::fromUtf8(c.text));
    EXPECT_EQ(shown.Button, QString::fromUtf8(c.button));
  }
  TuiHook::SetLibraryPath("");
  TuiHook::SetErrorReporter({});
}

}  // namespace
}  // namespace quorv
