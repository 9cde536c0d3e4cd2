// APPLY and OK on the main window: the virtual mouse's log, the progress bar, the closing
// timer, the warning without a mouse and a mouse unplugged half way.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QTimer>

#include "ui/application_mouse_settings.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/language/ui_language.h"
#include "ui/skin_style.h"
#include "config/apply_to_mouse.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/system_mouse_settings.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "config/main_window/button_function_assignment.h"
#include "core/device_encoding.h"
#include "core/device_memory_map.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "tests/core/macro_test_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;
using test::WaitFor;

class MainFormApply : public ::testing::Test {
 protected:
  MainFormApply() {
    platform::InstallDefaultHidBackends();
    previous = platform::InstallMouseSettings(recording);
  }
  ~MainFormApply() override {
    TuiThread::JoinAll();
    platform::InstallMouseSettings(previous);
  }
  std::shared_ptr<platform::RecordingMouseSettings> recording = std::make_shared<platform::RecordingMouseSettings>();
  std::shared_ptr<platform::SystemMouseSettings> previous;
};

TEST_F(MainFormApply, ApplyWritesTheMouseDefersASwitchInsideAndTheBarRunsOut) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  for (int p = 0; p < kProfileCount; ++p) f.DM->SetProfileChanged(p, false);
  SettingsChanged = true;
  ReportRateChanged = true;
  mouse.Log(true);

  bool innerApply = true;
  QTimer::singleShot(0, f.Window.get(), [&] {  // runs while the apply lets the queue run
    innerApply = f.Window->ApplySettings();
    // The monitor passes on a profile key pressed on the mouse meanwhile.
    platform::SendMessageTo(ConfigWindowClassName, platform::WM_SELECT_PROFILE, 4, 0);
    EXPECT_EQ(f.DM->ProfileIndex(), 2) << "the apply goes on writing the profile it began with";
  });
  f.Window->BtnApply->setEnabled(true);
  test::SendMouseClickInMiddle(f.Window->BtnApply);

  EXPECT_FALSE(innerApply);
  // The switch asked for inside ran once the apply had written the profile it was on.
  EXPECT_EQ(f.DM->ProfileIndex(), 4);
  EXPECT_TRUE(f.Window->BtnProfile[4]->IsPressed());
  EXPECT_FALSE(f.Window->BtnProfile[2]->IsPressed());
  EXPECT_TRUE(f.Window->BtnApply->isEnabled());
  EXPECT_FALSE(SettingsChanged);
  const std::vector<std::string> steps = {"11@0",   "8@64",   "get",    "7@1104", "7@1102", "6@1026",
                                          "7@544",  "7@672",  "7@480",  "7@54",   "7@1104", "7@1102",
                                          "7@44",   "6@32770", "11@1",  "7@44",   "6@258"};
  EXPECT_EQ(test::LogSteps(mouse.Log()), steps);
  EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{4});
  EXPECT_TRUE(f.Reports.empty());

  EXPECT_FALSE(f.Window->ProgressBarTime->isHidden());
  EXPECT_EQ(f.Window->TimerProcess->interval(), 200);  // the report rate changed
  EXPECT_TRUE(WaitFor([&] { return f.Window->ProgressBarTime->value() == 91; }));
  EXPECT_EQ(f.Window->TimerProcess->interval(), 1000);
  EXPECT_TRUE(WaitFor([&] { return f.Window->ProgressBarTime->isHidden(); }));
  EXPECT_EQ(f.Window->ProgressBarTime->value(), 0);
  EXPECT_FALSE(f.Window->TimerProcess->isActive());
  EXPECT_TRUE(f.Window->isVisible());
  ASSERT_TRUE(recording->WaitForCalls(3, 5000));
}

TEST_F(MainFormApply, OkClosesTheWindowOnlyOnceTheBarHasRunOut) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  f.Window->BtnOK->click();
  EXPECT_TRUE(f.Window->Timer2->isActive());
  EXPECT_TRUE(f.Window->isVisible());
  EXPECT_TRUE(WaitFor([&] { return !f.Window->isVisible(); }));
  EXPECT_TRUE(f.Window->ProgressBarTime->isHidden());
  EXPECT_FALSE(f.Window->Timer2->isActive());
}

TEST_F(MainFormApply, OkWithoutAMouseWarnsAndTheWindowStaysOpen) {
  MainFormFixture f;
  f.Window->show();
  SettingsChanged = true;
  QString text;
  test::ModalAnswers answers;
  answers.Then(test::Inspect([&](QWidget* dialog) { text = qobject_cast<TFrmDialog*>(dialog)->LabelText->text(); },
                             test::ClickButton("OK")));
  f.Window->BtnOK->click();
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(text, QStringLiteral("PLEASE CONNECT YOUR MOUSE DEVICE BEFORE APPLY NEW SETTINGS!"));
  EXPECT_FALSE(SettingsChanged);
  EXPECT_FALSE(f.Window->Timer2->isActive());
  EXPECT_TRUE(f.Window->BtnOK->isEnabled());
  EXPECT_TRUE(f.Window->ProgressBarTime->isHidden());
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.Window->isVisible());

  // CANCEL then asks nothing.
  test::ModalAnswers none;
  f.Window->BtnCancel->click();
  EXPECT_EQ(none.Unanswered(), 0);
}

// What an apply tells in the message window is a source of "ui.local", and its translation in
// every language fits the window's text (the font and room the message window gives it).
TEST(ApplyMessages, AreTranslatedAndFitTheMessageWindowInEveryLanguage) {
  TuiLanguage language(nullptr);
  ASSERT_GT(language.LanguageCount(), 1);
  const QFontMetrics metrics(SkinFont(QStringLiteral("Myriad Pro"), 14));
  for (const char* source : {ConnectMouseBeforeApplyText, SettingsCannotBeWrittenText, MouseDidNotTakeAllText}) {
    EXPECT_TRUE(language.SourceList().contains(QString::fromLatin1(source))) << source;
    for (const TuiLanguage::TLanguage& table : language.Languages()) {
      language.SetLang(table.Name);
      const QString text = language.Translate(QString::fromLatin1(source));
      const QRect needed = metrics.boundingRect(QRect(0, 0, 284, 10000), Qt::TextWordWrap, text);
      EXPECT_LE(needed.height(), 96) << table.Name.toStdString() << ": " << text.toStdString();
    }
  }
}

TEST_F(MainFormApply, UnpluggedDuringTheApplyTheProfileStaysChangedAndTheButtonsComeBack) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  test::ModalAnswers answers;
  QString text;
  answers.Then(test::Inspect([&](QWidget* dialog) { text = qobject_cast<TFrmDialog*>(dialog)->LabelText->text(); },
                             test::ClickButton("OK")));
  QTimer::singleShot(0, f.Window.get(), [&] { mouse.Unplug(); });  // at the apply's first pause
  f.Window->BtnOK->click();

  EXPECT_EQ(text, QString::fromUtf8(MouseDidNotTakeAllText));
  EXPECT_TRUE(f.DM->IsProfileChanged(2));
  EXPECT_TRUE(f.Window->BtnOK->isEnabled());
  EXPECT_FALSE(f.Window->Timer2->isActive());  // OK keeps the window open
  EXPECT_TRUE(f.Reports.empty());
  EXPECT_FALSE(f.Window->IsApplying());
}

// One wheel step on a widget, as the pointer over its middle sends it.
void WheelStepDown(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent step(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &step);
}

TEST(MainFormWheelLines, ApplyHandsTheWheelScrollLinesToTheProgramsLists) {
  // The real settings layer with the program's own sinks, as both programs install it.
  auto previous = platform::InstalledMouseSettings();
  InstallApplicationMouseSettings();
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.VWheelSpeed = 7; });
  f.Window->show();
  test::ModalAnswers answers;  // no mouse here: the warning is answered, the settings go anyway
  answers.Then(test::ClickButton("OK"));
  f.Window->BtnApply->setEnabled(true);
  test::SendMouseClickInMiddle(f.Window->BtnApply);
  TuiThread::JoinAll();
  ASSERT_TRUE(WaitFor([] { return QGuiApplication::styleHints()->wheelScrollLines() == 7; }));

  QListWidget& testArea = *f.Window->ListBoxMouseTest;
  testArea.verticalScrollBar()->setValue(0);
  WheelStepDown(testArea.viewport());
  EXPECT_EQ(testArea.verticalScrollBar()->value(), 7) << "the test area scrolls by the chosen lines";

  // The next start of either program takes the stored lines.
  QGuiApplication::styleHints()->setWheelScrollLines(3);
  InstallApplicationMouseSettings();
  EXPECT_EQ(QGuiApplication::styleHints()->wheelScrollLines(), 7);

  QGuiApplication::styleHints()->setWheelScrollLines(3);
  platform::InstallMouseSettings(previous);
}


// A button given a macro of a second set keeps that macro across a restart: the start
// makes the buttons' set current before the MACRO submenu is built, so the marker names
// that macro and the next Apply sends its bytes, not those of the default set's macro at
// the same index.
TEST_F(MainFormApply, AMacroOfASecondSetIsShownAndSentAfterARestart) {
  test::VirtualMouseProcess mouse;
  const int button = 3;
  const TMACROKEYINFO other = test::MakeMacro("Other2", {test::Key('C', true), test::Delay(30), test::Key('C', false)});
  auto slotBytes = [](const TMACROKEYINFO& macro) {
    TMacroDeviceRecord record{};
    const std::uint32_t length = EncodeMacroBlock(macro, std::span<std::uint8_t, kMacroBlockSize>(record.data(), kMacroBlockSize));
    return std::vector<std::uint8_t>(record.begin(), record.begin() + length);
  };
  const std::vector<std::uint8_t> expected = slotBytes(other);
  const int slotAddress = kMacroBlocksAddress + 200 * 1;
  {
    MainFormFixture f;
    TuiMacroSetClass& store = *f.Window->FMacroSetClass;
    // The default set's macro at the same index plays something else.
    store.CurrentMacroClass().SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{
        test::MakeMacro("Macro1"), test::MakeMacro("Macro2", {test::Key('B', true), test::Key('B', false)})});
    store.SaveBackCurrentMacroClassDataToCurrentMacroList();
    ASSERT_TRUE(store.CreateNewMacroSet("Second"));
    store.SwitchToMacroSet(std::string_view("Second"));
    store.CurrentMacroClass().SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{test::MakeMacro("Other1"), other});
    store.SaveBackCurrentMacroClassDataToCurrentMacroList();
    store.SwitchToMacroSet(std::string_view("DefaultMacroSet"));
    ASSERT_NE(slotBytes(store.CurrentMacroClass().GetMacroKeyItem(1)), expected);

    // In the macro manager the user went to the second set and chose its second macro.
    f.Window->MacroManagerLauncher = [](TuiMacroSetClass& s, std::string& name) {
      s.SwitchToMacroSet(std::string_view("Second"));
      name = "Other2";
      return 1;
    };
    f.Window->FSelectedButtonIndex = button;
    f.Window->uiMenuEx1ItemsClick(QString(), kMacroManagerMenuItemId);
    ASSERT_TRUE(f.Window->FConfigButtonSet[button]->text().contains("Other2")) << f.Window->FConfigButtonSet[button]->text().toStdString();
    ASSERT_TRUE(f.Window->ApplySettings());
    ASSERT_EQ(mouse.Memory(slotAddress, static_cast<int>(expected.size())), expected);
  }

  // The program starts again and the user presses APPLY.
  MainFormFixture f;
  EXPECT_TRUE(f.Window->FConfigButtonSet[button]->text().contains("Other2"))
      << f.Window->FConfigButtonSet[button]->text().toStdString();
  mouse.Log(true);
  f.Window->show();
  f.Window->BtnApply->setEnabled(true);
  test::SendMouseClickInMiddle(f.Window->BtnApply);
  ASSERT_TRUE(WaitFor([&] { return f.Window->BtnApply->isEnabled(); }));
  const auto steps = test::LogSteps(mouse.Log());
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@" + std::to_string(slotAddress)), 1) << ::testing::PrintToString(steps);
  EXPECT_EQ(mouse.Memory(slotAddress, static_cast<int>(expected.size())), expected);
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
