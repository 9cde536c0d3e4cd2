// The dialogs on a desktop with a real window manager (openbox on a private X server),
// driven by the X server's pointer and keyboard: each dialog belongs to the window that
// opened it (the window manager minimizes and restores them together), knows where the
// window manager put it, and is opened once, not again each time it comes back from a
// minimize.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "config/dialogs/combo_key_dialog.h"
#include "config/dialogs/fire_key_dialog.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "config/dialogs/macro_name_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "config/dialogs/single_key_dialog.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/main_window/main_form.h"
#include "config/menus/menu_box.h"
#include "config/menus/ui_menu_ex.h"
#include "core/tdm.h"
#include "core/ui_macro_set_class.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_number_box.h"
#include "ui/dialogs/message_dialog.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

constexpr int kMarker = 3;            // a button whose function may change (not the only click)
constexpr int kSingleKeyRow = 5;      // rows of the button-function menu
constexpr int kComboKeyRow = 6;
constexpr int kMacroFolderRow = 10;
constexpr int kFireKeyRow = 11;

// The main window shown and active on the desktop, over a scripted key capture library.
struct TShownMainWindow {
  explicit TShownMainWindow(const std::function<void(TDM&)>& prepare = {}) : f(prepare) { test::ShowActive(*f.Window); }
  test::ScriptedHookLibrary hook;
  test::MainFormFixture f;
};

// Every answer given and the dialogs closed, the main window taking input again.
bool AllAnsweredAndClosed(const test::ModalAnswers& answers) {
  return test::WaitFor([&] { return answers.AllUsed() && !QApplication::activeModalWidget(); }, test::kWindowSystemWait);
}

// A dialog just opened: mapped, and the window manager done with placing it.
void Settled(QWidget* dialog) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, test::kWindowSystemWaitMs));
  test::PumpEvents(150ms);
}

TuiMenuBoxItem* Row(TuiMenuItemsEx& level, int i) { return level.Rows().at(static_cast<std::size_t>(i)); }

// Opens the function menu of the marker and clicks its row, as a person does.
void ChooseFunction(TQUORVCFGMAIN& window, int row) {
  test::ClickOn(window.FConfigButtonSet[kMarker]);
  ASSERT_TRUE(test::WaitFor([&] { return window.UIMENUEX1->IsMenuOpen(); }, test::kWindowSystemWait));
  test::ClickOn(Row(window.UIMENUEX1->Items(), row));
}

void OpenMacroManager(TQUORVCFGMAIN& window) {
  test::ClickOn(window.FConfigButtonSet[kMarker]);
  ASSERT_TRUE(test::WaitFor([&] { return window.UIMENUEX1->IsMenuOpen(); }, test::kWindowSystemWait));
  TuiMenuItemsEx& macros = window.UIMENUEX1->Items().GetItem(kMacroFolderRow).SubItems();
  test::PointerTo(test::ShownCentreOf(Row(window.UIMENUEX1->Items(), kMacroFolderRow)));
  ASSERT_TRUE(test::WaitFor([&] { return macros.GetIsMenuOpened(); }, test::kWindowSystemWait));
  test::ClickOn(Row(macros, 0));  // "MACRO MANAGER"
}

// What Qt believes of the dialog's place and of its controls' against what the X server
// shows: the controls' places are what a screen reader is told and where menus open.
void ExpectKnowsWhereItIs(QWidget* dialog, const std::string& what) {
  // Qt hears of a move from the window manager in its own time.
  test::WaitFor([&] { return dialog->geometry().topLeft() == test::WindowSystemPosition(*dialog); }, test::kWindowSystemWait);
  const QPoint shown = test::WindowSystemPosition(*dialog);
  EXPECT_EQ(dialog->mapToGlobal(QPoint(0, 0)), shown) << what;
  EXPECT_EQ(dialog->geometry().topLeft(), shown) << what;
  for (QAbstractButton* control : dialog->findChildren<QAbstractButton*>()) {
    if (!control->isVisible()) continue;
    const QPoint expected = shown + control->mapTo(dialog, QPoint(0, 0));
    EXPECT_EQ(control->mapToGlobal(QPoint(0, 0)), expected) << what << ": " << control->objectName().toStdString();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control)) {
      EXPECT_EQ(accessible->rect().topLeft(), expected) << what << ": " << control->objectName().toStdString();
    }
  }
}

QAbstractButton* NamedButton(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
  return button ? button : test::FindButton(dialog, QString::fromLatin1(name));
}

struct TDialogCase {
  const char* Name;
  const char* CloseButton;  // object name or text of the button that closes it unanswered
  std::function<int(TQUORVCFGMAIN&)> Open;
};

// Every dialog of the program, opened from the main window as its handlers open them.
const std::vector<TDialogCase>& DialogCases() {
  static const std::vector<TDialogCase> cases{
      {"message", "BTNCANCEL", [](TQUORVCFGMAIN&) { return ShowMessageDialog("WARNING", "TEXT"); }},
      {"confirmation", "BTNCANCEL", [](TQUORVCFGMAIN&) { return ShowConfirmDialog("WARNING", "TEXT", "MORE"); }},
      {"macro name", "BTNCANCEL",
       [](TQUORVCFGMAIN&) {
         QString name;
         return AskMacroName(name);
       }},
      {"single key", "BTNCANCEL",
       [](TQUORVCFGMAIN&) {
         TSINGLEKEYINFO key{};
         return EditSingleKey(key);
       }},
      {"combination", "BTNCANCEL",
       [](TQUORVCFGMAIN&) {
         TCOMBOKEYINFO combo{};
         return EditComboKey(combo);
       }},
      {"fire key", "BTNCANCEL",
       [](TQUORVCFGMAIN&) {
         TADVANCEDFIREKEYINFO fire{};
         return EditFireKey(fire);
       }},
      {"firmware update", "BTNCANCEL", [](TQUORVCFGMAIN&) { return ShowFirmwareUpdate(); }},
      {"macro manager", "BTNCLOSE",
       [](TQUORVCFGMAIN& window) {
         QString name;
         bool chosen = false;
         return ShowMacroManager(*window.FMacroSetClass, name, chosen);
       }},
      {"profile file", "Cancel",
       [](TQUORVCFGMAIN&) {
         TQtFileChooser files;
         return files.GetOpenFileName(QDir::homePath(), QStringLiteral("pfd (*.pfd)")).isEmpty() ? 2 : 1;
       }},
  };
  return cases;
}

// Each dialog, opened again and again from the main window: it stays with the main
// window, it knows where the window manager showed it, and a click where it is shown
// reaches the control there.
TEST(DialogsOnDesktop, EachDialogBelongsToItsOpenerAndKnowsWhereItIsShown) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown;
  auto& [hook, f] = shown;
  for (const TDialogCase& dialogCase : DialogCases()) {
    for (int open = 1; open <= 5; ++open) {
      const std::string what = std::string(dialogCase.Name) + ", open " + std::to_string(open);
      // The handlers run on a click in the main window, active then; a busy window manager
      // gives it the focus back a moment after the last dialog closed, and a dialog opened
      // before that has no active window to belong to.
      ASSERT_TRUE(test::WaitFor([&] { return f.Window->isActiveWindow(); }, test::kWindowSystemWait)) << what;
      test::ModalAnswers answers;
      answers.Then([&](QWidget* dialog) {
        Settled(dialog);
        EXPECT_EQ(test::TransientFor(*dialog), static_cast<unsigned long>(f.Window->winId())) << what;
        ExpectKnowsWhereItIs(dialog, what);
        test::CloseByClick(dialog, NamedButton(dialog, dialogCase.CloseButton));
      });
      EXPECT_EQ(dialogCase.Open(*f.Window), 2) << what;
      EXPECT_TRUE(answers.AllUsed()) << what;
      EXPECT_EQ(answers.Unanswered(), 0) << what;
    }
  }
  EXPECT_TRUE(f.Reports.empty());
}

// A dialog opened from a dialog belongs to that dialog; the manager's menu opens beside
// its button, where the window manager shows the manager.
TEST(DialogsOnDesktop, TheMacroManagersQuestionAndMenuAppearWhereTheManagerIs) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown;
  auto& [hook, f] = shown;
  for (int open = 1; open <= 3; ++open) {
    test::ModalAnswers answers;
    answers.Then([&](QWidget* dialog) {
      auto* manager = qobject_cast<TFrmMacro*>(dialog);
      ASSERT_NE(manager, nullptr);
      Settled(manager);
      ExpectKnowsWhereItIs(manager, "manager, open " + std::to_string(open));

      test::ClickOn(manager->bsbtnMouseEvent);
      TuiMenuItemsEx& menu = manager->uiMenuExMouseEvent->Items();
      ASSERT_TRUE(test::WaitFor([&] { return menu.GetIsMenuOpened() && menu.Popup()->isVisible(); }, test::kWindowSystemWait));
      test::PumpEvents(100ms);
      const QPoint anchor = test::WindowSystemPosition(*manager) + manager->LayoutMMBOTTOM->mapTo(manager, QPoint(0, 0));
      EXPECT_EQ(test::WindowSystemPosition(*menu.Popup()),
                anchor + QPoint(manager->LayoutMMBOTTOM->width(), 0))
          << "open " << open;
      test::ClickOn(manager->LabelTitle);  // a click beside the menu closes it
      ASSERT_TRUE(test::WaitFor([&] { return !menu.GetIsMenuOpened(); }, test::kWindowSystemWait));

      test::ModalAnswers question;
      question.Then([&](QWidget* asked) {
        Settled(asked);
        EXPECT_EQ(test::TransientFor(*asked), static_cast<unsigned long>(manager->winId()));
        ExpectKnowsWhereItIs(asked, "question, open " + std::to_string(open));
        test::CloseByClick(asked, NamedButton(asked, "BTNOK"));
      });
      test::CloseByClick(manager, manager->BTNCANCEL);
      EXPECT_TRUE(question.AllUsed());
    });
    OpenMacroManager(*f.Window);
    ASSERT_TRUE(AllAnsweredAndClosed(answers));
  }
  EXPECT_TRUE(f.Reports.empty());
}

// MINIMIZE of the macro manager takes the program down; a click on the main window in the
// taskbar brings back both, and the manager still takes clicks.
TEST(DialogsOnDesktop, TheMacroManagersMinimizeAndTheMainWindowsRestoreKeepTheProgramUsable) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown([](TDM& dm) { dm.SwitchToProfile(0); });
  auto& [hook, f] = shown;
  test::ModalAnswers answers;
  answers.Then([&](QWidget* dialog) {
    auto* manager = qobject_cast<TFrmMacro*>(dialog);
    ASSERT_NE(manager, nullptr);
    Settled(manager);
    test::ClickOn(manager->BTNMIN);
    EXPECT_TRUE(test::BothShowMinimized(*f.Window, true));
    EXPECT_TRUE(test::BothShowMinimized(*manager, true));

    test::ActivateFromOutside(*f.Window);
    EXPECT_TRUE(test::BothShowMinimized(*f.Window, false));
    EXPECT_TRUE(test::BothShowMinimized(*manager, false));
    // The modal manager is the window that takes the input, and it knows where it is again.
    EXPECT_TRUE(test::WaitFor([&] { return manager->isActiveWindow(); }, test::kWindowSystemWait));
    test::PumpEvents(150ms);
    ExpectKnowsWhereItIs(manager, "restored manager");
    test::CloseByClick(manager, manager->BTNCLOSE);
  });
  OpenMacroManager(*f.Window);
  ASSERT_TRUE(AllAnsweredAndClosed(answers));

  // The main window takes clicks again.
  test::ClickOn(f.Window->BtnProfile[1]);
  EXPECT_TRUE(test::WaitFor([&] { return f.DM->ProfileIndex() == 1; }, test::kWindowSystemWait));
  EXPECT_TRUE(f.Reports.empty());
}

// A restore the window manager makes while the program is busy (it has not yet looked at
// the minimize either) still leaves both windows restored, and the manager's minimize
// button minimizes them again.
TEST(DialogsOnDesktop, WindowsRestoredWhileTheProgramIsBusyMinimizeAgain) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown([](TDM& dm) { dm.SwitchToProfile(0); });
  auto& [hook, f] = shown;
  test::ModalAnswers answers;
  answers.Then([&](QWidget* dialog) {
    auto* manager = qobject_cast<TFrmMacro*>(dialog);
    ASSERT_NE(manager, nullptr);
    Settled(manager);
    // Right after the button's own work the program stays busy, running none of its events,
    // until the window manager has minimized both windows and a taskbar has restored them.
    bool busy = true;
    QObject::connect(manager->BTNMIN, &QAbstractButton::clicked, manager, [&] {
      if (!busy) return;
      busy = false;
      const auto both = [&](bool iconic) {
        for (int i = 0; i < 1500; ++i) {
          if (test::Iconic(*f.Window) == iconic && test::Iconic(*manager) == iconic) return true;
          std::this_thread::sleep_for(10ms);
        }
        return false;
      };
      EXPECT_TRUE(both(true)) << "the window manager did not minimize the windows";
      EXPECT_EQ(test::RunShell("xdotool windowactivate " +
                               std::to_string(static_cast<unsigned long>(f.Window->winId()))),
                0);
      EXPECT_TRUE(both(false)) << "the window manager did not restore the windows";
    });
    test::ClickOn(manager->BTNMIN);
    EXPECT_TRUE(test::BothShowMinimized(*f.Window, false));
    EXPECT_TRUE(test::BothShowMinimized(*manager, false));
    EXPECT_TRUE(test::WaitFor([&] { return manager->isActiveWindow(); }, test::kWindowSystemWait));

    test::ClickOn(manager->BTNMIN);
    EXPECT_TRUE(test::BothShowMinimized(*f.Window, true));
    EXPECT_TRUE(test::BothShowMinimized(*manager, true));
    test::ActivateFromOutside(*f.Window);
    EXPECT_TRUE(test::BothShowMinimized(*manager, false));
    EXPECT_TRUE(test::WaitFor([&] { return manager->isActiveWindow(); }, test::kWindowSystemWait));
    test::CloseByClick(manager, manager->BTNCLOSE);
  });
  OpenMacroManager(*f.Window);
  ASSERT_TRUE(AllAnsweredAndClosed(answers));
  EXPECT_TRUE(f.Reports.empty());
}

// Minimized and restored, the fire dialog shows the count the user typed, not the record's,
// and OK takes it.
TEST(DialogsOnDesktop, ACountTypedInTheFireDialogSurvivesAMinimize) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown;
  auto& [hook, f] = shown;
  test::ModalAnswers answers;
  answers.Then([&](QWidget* dialog) {
    auto* fire = qobject_cast<TFrmFire*>(dialog);
    ASSERT_NE(fire, nullptr);
    Settled(fire);
    ASSERT_EQ(fire->NumBoxFire->text().toStdString(), "2");
    test::ClickOn(fire->NumBoxFire);
    test::PressKeys("ctrl+a");
    test::TypeOnKeyboard("10");
    ASSERT_EQ(fire->NumBoxFire->text().toStdString(), "10");
    const int captures = hook.EnableCalls();

    test::MinimizeFromOutside(*fire);
    EXPECT_TRUE(test::WaitFor([&] { return test::Iconic(*fire); }, test::kWindowSystemWait));
    test::ActivateFromOutside(*f.Window);
    EXPECT_TRUE(test::WaitFor([&] { return !test::Iconic(*fire) && fire->isActiveWindow(); }, test::kWindowSystemWait));
    test::PumpEvents(150ms);
    EXPECT_EQ(fire->NumBoxFire->text().toStdString(), "10");
    EXPECT_EQ(hook.EnableCalls(), captures) << "the capture started again";
    EXPECT_TRUE(hook.KeyboardHooked());
    test::CloseByClick(fire, fire->BTNOK);
  });
  ChooseFunction(*f.Window, kFireKeyRow);
  ASSERT_TRUE(AllAnsweredAndClosed(answers));
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[kMarker].FireKey.nLoopCount, 10);
  EXPECT_TRUE(f.Reports.empty());
}

// The key capture dialogs go on capturing through a minimize: the capture is not started
// again when the window comes back, and it still runs.
TEST(DialogsOnDesktop, KeyCaptureIsNotRestartedByARestore) {
  if (!test::RunOnDesktop()) return;
  TShownMainWindow shown;
  auto& [hook, f] = shown;
  for (const int row : {kSingleKeyRow, kComboKeyRow}) {
    test::ModalAnswers answers;
    answers.Then([&](QWidget* dialog) {
      Settled(dialog);
      ASSERT_TRUE(hook.KeyboardHooked()) << "row " << row;
      const int captures = hook.EnableCalls();
      test::MinimizeFromOutside(*dialog);
      EXPECT_TRUE(test::WaitFor([&] { return test::Iconic(*dialog); }, test::kWindowSystemWait)) << "row " << row;
      test::ActivateFromOutside(*f.Window);
      EXPECT_TRUE(test::WaitFor([&] { return !test::Iconic(*dialog) && dialog->isActiveWindow(); }, test::kWindowSystemWait))
          << "row " << row;
      test::PumpEvents(150ms);
      EXPECT_EQ(hook.EnableCalls(), captures) << "row " << row;
      EXPECT_TRUE(hook.KeyboardHooked()) << "row " << row;
      test::CloseByClick(dialog, NamedButton(dialog, "BTNCANCEL"));
    });
    ChooseFunction(*f.Window, row);
    ASSERT_TRUE(AllAnsweredAndClosed(answers));
    EXPECT_FALSE(hook.KeyboardHooked()) << "row " << row;
  }
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
