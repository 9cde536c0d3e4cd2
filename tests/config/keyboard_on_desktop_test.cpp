// The keyboard on a desktop with a window manager (openbox on a private X server), keys
// typed on the X server's keyboard: the main window neither starts on nor falls onto a
// button that ends it, its title bar shows the keyboard, the dialogs that take no keys
// answer Return and Escape as a desktop's dialogs do, and the key capture dialogs take
// Return and Escape as keys to capture.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "config/dialogs/combo_key_dialog.h"
#include "config/dialogs/fire_key_dialog.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "config/dialogs/macro_name_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "config/dialogs/single_key_dialog.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/main_window/main_form.h"
#include "core/tdm.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/dialogs/message_dialog.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kVkEscape = 0x1B;

// An answer that must close its dialog: the dialog is closed by code when it did not,
// so a fault fails the test instead of leaving it waiting on an open dialog.
test::ModalAction Closing(std::function<void(QWidget*)> body, std::string what) {
  return [body = std::move(body), what = std::move(what)](QWidget* dialog) {
    if (QTest::qWaitForWindowExposed(dialog, test::kWindowSystemWaitMs)) body(dialog);
    else ADD_FAILURE() << what << ": the dialog was not shown";
    if (test::WaitFor([&] { return !dialog->isVisible(); }, test::kWindowSystemWait)) return;
    ADD_FAILURE() << what << ": the dialog is still open";
    qobject_cast<QDialog*>(dialog)->reject();
  };
}

// The dialog on top once it is shown and takes the keyboard.
QWidget* ActiveDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() && modal->isActiveWindow() ? modal : nullptr;
}

TEST(KeyboardOnDesktop, TheFirstSpaceAtStartEndsNothing) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  // No control has the keyboard at start.
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == nullptr || focus == f.Window.get()) << "focus on " << focus->objectName().toStdString();

  test::PressKeys("space");
  test::PumpEvents(300ms);
  EXPECT_TRUE(f.Window->isVisible());
  EXPECT_FALSE(f.Window->isMinimized());
  EXPECT_FALSE(test::Iconic(*f.Window));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The first Tab goes to the tab of the page shown, not to the title bar.
  test::PressKeys("Tab");
  EXPECT_EQ(QApplication::focusWidget(), f.Window->BtnMainConfig)
      << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
  EXPECT_TRUE(f.Window->isVisible());
  EXPECT_TRUE(f.Reports.empty());
}

std::string FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : "none";
}

// Tab typed until `target` has the keyboard; false when a round through the window misses it.
bool TabTo(const QWidget* target) {
  for (int step = 0; step < 60 && QApplication::focusWidget() != target; ++step) test::PressKeys("Tab");
  return QApplication::focusWidget() == target;
}

// What the X server shows of `widget`.
QImage ShownPixels(const QWidget* widget) {
  const QPoint at = test::WindowSystemPosition(*widget->window()) + widget->mapTo(widget->window(), QPoint(0, 0));
  return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

// A profile button has the keyboard when a click on DPI hides it with its page: the
// keyboard goes to the DPI tab, and the next Space neither closes the window nor asks.
TEST(KeyboardOnDesktop, SpaceAfterTheFocusedProfileButtonIsHiddenKeepsTheWindowOpen) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  TQUORVCFGMAIN& w = *f.Window;
  // An edit made with the mouse, so that closing would ask whether to save.
  test::ClickOn(w.Radio500->isChecked() ? w.Radio250 : w.Radio500);
  ASSERT_TRUE(SettingsChanged);
  test::ModalAnswers unexpected;  // a question that opens is counted and cancelled

  ASSERT_TRUE(TabTo(w.BtnProfile[0])) << "the keyboard is on " << FocusName();
  test::ClickOn(w.BtnCPI);
  ASSERT_EQ(w.TabControlMain->TabIndex(), 1);
  EXPECT_EQ(QApplication::focusWidget(), w.BtnCPI) << "the keyboard is on " << FocusName();

  test::PressKeys("space");
  test::PumpEvents(300ms);
  EXPECT_EQ(unexpected.Unanswered(), 0) << unexpected.Seen().join(", ").toStdString();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.TabControlMain->TabIndex(), 1);
  EXPECT_EQ(QApplication::focusWidget(), w.BtnCPI) << "the keyboard is on " << FocusName();
  EXPECT_TRUE(f.Reports.empty());
}

// Tab reaches the title bar's CLOSE and MINIMIZE after the bottom row, and each shows on
// the screen that it has the keyboard.
TEST(KeyboardOnDesktop, TheTitleBarButtonsShowTheKeyboard) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  TQUORVCFGMAIN& w = *f.Window;
  test::ClickOn(w.BSBTNINFO);  // a page without controls of its own: the bottom row is next
  for (TSkinButton* button : {w.BtnClose, w.BTNMIN}) {
    const QImage unmarked = ShownPixels(button);
    ASSERT_TRUE(TabTo(button)) << "the keyboard is on " << FocusName();
    QImage marked;
    test::WaitFor([&] { return DifferentPixels(marked = ShownPixels(button), unmarked) > 0; }, 2s);
    // A mark seen at a glance: more than a stray pixel or two.
    EXPECT_GT(DifferentPixels(marked, unmarked), 30) << button->objectName().toStdString();
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(test::Iconic(w));
  EXPECT_TRUE(f.Reports.empty());
}

// One way through a dialog by the keyboard: the keys typed once it is shown, and what the
// dialog then answers.
struct TKeysCase {
  const char* Dialog;
  const char* Keys;         // xdotool key names, typed once the dialog is active
  const char* Text;         // typed before the keys, when not empty
  int Result;               // the dialog's answer
  QString Name;             // for the name dialog: the name it answers
  const char* Question;     // the keys that answer a question the keys raise, when not null
};

int OpenDialog(const std::string& dialog, TQUORVCFGMAIN& window, QString& name) {
  if (dialog == "message") return ShowMessageDialog("WARNING", "TEXT");
  if (dialog == "confirmation") return ShowConfirmDialog("WARNING", "TEXT", "MORE");
  if (dialog == "report") return ShowReportDialog("WARNING", "TEXT", {"first line", "second line"});
  if (dialog == "macro name") return AskMacroName(name);
  if (dialog == "firmware update") return ShowFirmwareUpdate();
  if (dialog == "macro manager") {
    bool chosen = false;
    return ShowMacroManager(*window.FMacroSetClass, name, chosen);
  }
  ADD_FAILURE() << "no dialog " << dialog;
  return 0;
}

TEST(KeyboardOnDesktop, ReturnAndEscapeAnswerTheDialogsThatTakeNoKeys) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  const std::vector<TKeysCase> cases{
      {"message", "Return", "", 1, {}, nullptr},
      {"message", "Escape", "", 2, {}, nullptr},
      {"message", "Tab Return", "", 2, {}, nullptr},  // Return presses the focused button
      {"confirmation", "Return", "", 1, {}, nullptr},
      {"confirmation", "Escape", "", 2, {}, nullptr},
      {"report", "Return", "", 1, {}, nullptr},
      {"report", "Escape", "", 2, {}, nullptr},
      {"macro name", "Return", "Burst", 1, "Burst", nullptr},
      {"macro name", "Escape", "Burst", 2, "", nullptr},
      // The window opens on OPEN UPDATE FILE..., which Return would press: Tab goes on to OK.
      {"firmware update", "Tab Return", "", 1, {}, nullptr},
      {"firmware update", "Escape", "", 2, {}, nullptr},
      {"macro manager", "Return", "", 1, "", nullptr},
      // Escape asks as CANCEL does; Return on the question leaves the manager.
      {"macro manager", "Escape", "", 2, "", "Return"},
  };
  for (const TKeysCase& c : cases) {
    const std::string what = std::string(c.Dialog) + " with " + c.Keys;
    test::ModalAnswers answers;
    answers.Then(Closing([&](QWidget* dialog) {
      ASSERT_TRUE(test::WaitFor([&] { return dialog->isActiveWindow(); }, test::kWindowSystemWait)) << what;
      test::PumpEvents(150ms);
      if (*c.Text) test::TypeOnKeyboard(c.Text);
      // The question opens inside the keys' press: its answer is queued first.
      std::optional<test::ModalAnswers> question;
      if (c.Question) {
        question.emplace();
        question->Then(Closing([&](QWidget* asked) {
          ASSERT_TRUE(test::WaitFor([&] { return asked->isActiveWindow(); }, test::kWindowSystemWait)) << what;
          test::PumpEvents(100ms);
          test::PressKeys(c.Question);
        }, what + ", the question"));
      }
      test::PressKeys(c.Keys);
      if (question) EXPECT_TRUE(question->AllUsed()) << what;
    }, what));
    QString name;
    EXPECT_EQ(OpenDialog(c.Dialog, *f.Window, name), c.Result) << what;
    if (std::string(c.Dialog) == "macro name") EXPECT_EQ(name.toStdString(), c.Name.toStdString()) << what;
    EXPECT_TRUE(answers.AllUsed()) << what;
  }
  EXPECT_TRUE(f.Reports.empty());
}

// The macro manager's question answered with Escape keeps the manager open; Return typed
// into a number box takes the number and leaves the manager open.
TEST(KeyboardOnDesktop, ReturnInAnEditingBoxAndEscapeOnTheQuestionKeepTheMacroManagerOpen) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  TuiMacroClass& macros = f.Window->FMacroSetClass->CurrentMacroClass();
  if (macros.MacroListCount() == 0) macros.CreateNewMacro("Burst");
  test::ModalAnswers answers;
  answers.Then(Closing([&](QWidget* dialog) {
    auto* manager = qobject_cast<TFrmMacro*>(dialog);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return manager->isActiveWindow(); }, test::kWindowSystemWait));
    test::PumpEvents(150ms);

    test::ModalAnswers question;
    question.Then([](QWidget* asked) {
      ASSERT_TRUE(test::WaitFor([&] { return asked->isActiveWindow(); }, test::kWindowSystemWait));
      test::PumpEvents(100ms);
      test::PressKeys("Escape");
    });
    test::PressKeys("Escape");
    ASSERT_TRUE(test::WaitFor([&] { return question.AllUsed() && manager->isActiveWindow(); }, test::kWindowSystemWait));
    test::PumpEvents(200ms);
    EXPECT_TRUE(manager->isVisible()) << "Escape on the question left the manager";

    if (!manager->BtnMacroLoop->IsPressed()) test::ClickOn(manager->BtnMacroLoop);
    ASSERT_TRUE(manager->BoxMacroLoop->isEnabled());
    test::ClickOn(manager->BoxMacroLoop);
    test::PressKeys("ctrl+a");
    test::TypeOnKeyboard("7");
    test::PressKeys("Return");
    test::PumpEvents(200ms);
    EXPECT_TRUE(manager->isVisible()) << "Return in the loop box closed the manager";
    EXPECT_EQ(macros.GetCurrentMacroKeyItem().nLoopCount, 7);
    test::CloseByClick(manager, manager->BTNCLOSE);
  }, "the macro manager"));
  QString name;
  bool chosen = false;
  EXPECT_EQ(ShowMacroManager(*f.Window->FMacroSetClass, name, chosen), 2);
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_TRUE(f.Reports.empty());
}

// The system's file dialog of the profile files answers the keyboard as it always does:
// Escape cancels, a typed name and Return choose the file.
TEST(KeyboardOnDesktop, TheProfileFileDialogTakesEscapeAndReturn) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  const QString folder = QDir::homePath();
  test::WriteFileBytes(std::filesystem::path(folder.toStdString()) / "Mine.pfd", std::string(16, '\0'));
  for (const bool choose : {false, true}) {
    test::ModalAnswers answers;
    answers.Then(Closing([&](QWidget* dialog) {
      ASSERT_TRUE(test::WaitFor([&] { return dialog->isActiveWindow(); }, test::kWindowSystemWait));
      test::PumpEvents(200ms);
      if (choose) test::TypeOnKeyboard("Mine.pfd");
      test::PressKeys(choose ? "Return" : "Escape");
    }, "the file dialog"));
    TQtFileChooser files;
    const QString chosen = files.GetOpenFileName(folder, QStringLiteral("pfd (*.pfd)"));
    EXPECT_EQ(chosen.toStdString(), choose ? (folder + QStringLiteral("/Mine.pfd")).toStdString() : std::string());
    EXPECT_TRUE(answers.AllUsed());
  }
}

// The key capture dialogs take every key of the keyboard, Return and Escape as well: they
// stay open, and the last key captured is Escape.
TEST(KeyboardOnDesktop, TheKeyCaptureDialogsTakeReturnAndEscapeAsKeys) {
  if (!test::RunOnDesktop()) return;
  test::MainFormFixture f;
  test::ShowActive(*f.Window);
  struct TCapture {
    const char* Name;
    std::function<std::pair<int, bool>()> Edit;  // the result, and whether Escape was captured
  };
  const std::vector<TCapture> captures{
      {"single key",
       [] {
         TSINGLEKEYINFO key{};
         const int result = EditSingleKey(key);
         return std::pair{result, key.nKeyValue1 == kVkEscape};
       }},
      {"combination",
       [] {
         TCOMBOKEYINFO combo{};
         const int result = EditComboKey(combo);
         return std::pair{result, combo.nKeyValue1 == kVkEscape || combo.nKeyValue2 == kVkEscape};
       }},
      {"fire key",
       [] {
         TADVANCEDFIREKEYINFO fire{};
         const int result = EditFireKey(fire);
         return std::pair{result, fire.KeyValue.nKeyValue1 == kVkEscape};
       }},
  };
  for (const TCapture& capture : captures) {
    test::ModalAnswers answers;
    answers.Then(Closing([&](QWidget* dialog) {
      ASSERT_TRUE(test::WaitFor([&] { return dialog->isActiveWindow(); }, test::kWindowSystemWait)) << capture.Name;
      test::PumpEvents(200ms);
      test::PressKeys("Return Escape");
      test::PumpEvents(300ms);
      EXPECT_TRUE(dialog->isVisible()) << capture.Name << ": a key closed the dialog";
      auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("BTNOK"));
      if (!ok) ok = dialog->findChild<QAbstractButton*>(QStringLiteral("BtnOK"));
      test::CloseByClick(dialog, ok);
    }, capture.Name));
    const auto [result, escapeCaptured] = capture.Edit();
    EXPECT_EQ(result, 1) << capture.Name;
    EXPECT_TRUE(escapeCaptured) << capture.Name;
    EXPECT_TRUE(answers.AllUsed()) << capture.Name;
  }
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
