// Clicks that land while an apply runs, as a person makes them: the main window on a real X
// display under a real window manager, APPLY clicked with the X server's pointer and, a tenth
// of a second later, a profile button, RESTORE, LOAD FILE or OK; and an edit made while OK's
// progress bar runs out. Each case runs itself again in a child process on a private X server
// with openbox; the window's state, the store and the virtual mouse's log and memory are read
// once the apply has ended.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "config/dialogs/profile_file_dialogs.h"
#include "config/main_window/main_form.h"
#include "core/device_encoding.h"
#include "core/device_memory_map.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/system_mouse_settings.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/controls/skin_radio.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/modal_answer.h"
#include "tests/support/virtual_mouse_process.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

// The xdotool command that clicks the middle of `w`, placed by the X server's idea of its
// top-level window (not Qt's, which a window manager may not have told yet).
std::string ClickCommand(const QWidget* w) {
  const QWidget* top = w->window();
  const QPoint at = w->mapTo(top, w->rect().center());
  return "xdotool mousemove --window " + std::to_string(top->winId()) + " " + std::to_string(at.x()) + " " +
         std::to_string(at.y()) + " click 1";
}

// Clicks `first` with the X server's pointer and, a tenth of a second after the window took
// the press, `second`. The second click is sent from a timer of the window's own queue, so it
// leaves while what the first click started (an apply, whose pauses let the queue run) is
// still running, however busy the machine is.
void ClickThenClickLater(QAbstractButton* first, const QWidget* second) {
  auto* once = new QObject(first);
  QObject::connect(first, &QAbstractButton::pressed, once, [once, second] {
    QTimer::singleShot(100ms, [command = ClickCommand(second)] { EXPECT_EQ(test::RunShell(command), 0); });
    once->deleteLater();
  });
  ASSERT_EQ(test::RunShell(ClickCommand(first)), 0);
}

// The reports of a virtual mouse's log that carry `command` (6 take-over, 7 memory write,
// 11 session) with the 16-bit word that follows it (the address of a write).
int CountSteps(const std::vector<std::string>& log, const std::string& step) {
  const std::vector<std::string> steps = test::LogSteps(log);
  return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

// Shows the window on the desktop and waits for the mouse's arrival to enable APPLY.
void ShowWithTheMouse(TQUORVCFGMAIN& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWindowSystemWaitMs));
  ASSERT_TRUE(test::WaitFor([&] { return window.BtnApply->isEnabled(); }, test::kWindowSystemWait));
  test::PumpEvents(300ms);
}

class ScriptedChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString&, const QString&) override { return answer; }
  QString GetSaveFileName(const QString&, const QString&, const QString&) override { return answer; }
  QString answer;
};

// Notes whether each press of the watched buttons came while an apply ran.
class PressWatch : public QObject {
 public:
  PressWatch(TQUORVCFGMAIN& window) : window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) pressedDuringApply.push_back(window_.IsApplying());
    return false;
  }
  std::vector<bool> pressedDuringApply;

 private:
  TQUORVCFGMAIN& window_;
};

class ApplyClicksOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnDesktop()) return;
    platform::InstallDefaultHidBackends();
    previous_ = platform::InstallMouseSettings(recording_);
    SetProfileFileChooser(chooser_);
  }
  void TearDown() override {
    if (!test::OnDesktop()) return;
    SetProfileFileChooser(nullptr);
    TuiThread::JoinAll();
    platform::InstallMouseSettings(previous_);
  }

  std::shared_ptr<ScriptedChooser> chooser_ = std::make_shared<ScriptedChooser>();

 private:
  std::shared_ptr<platform::RecordingMouseSettings> recording_ = std::make_shared<platform::RecordingMouseSettings>();
  std::shared_ptr<platform::SystemMouseSettings> previous_;
};

// The first apply after the window's start and the later ones: the profile clicked last is
// the one the window, the store and the mouse are on once the apply has ended; a RESTORE
// clicked meanwhile is asked (and answered with the pointer) after it, and a LOAD FILE opens
// its file after it.
TEST_F(ApplyClicksOnX, WhatIsClickedDuringAnApplyIsCarriedOutOnceItEnds) {
  if (!test::RunOnDesktop()) return;
  test::VirtualMouseProcess mouse;
  test::MainFormFixture f;
  TQUORVCFGMAIN& window = *f.Window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWindowSystemWaitMs));
  // APPLY comes on when the arrival component reports the mouse, shortly after the start.
  ASSERT_TRUE(test::WaitFor([&] { return window.BtnApply->isEnabled(); }, test::kWindowSystemWait));
  test::PumpEvents(300ms);
  PressWatch watch(window);
  for (TSkinButton* b : window.BtnProfile) b->installEventFilter(&watch);
  window.BtnRestor->installEventFilter(&watch);
  window.BtnLoad->installEventFilter(&watch);

  const auto applyEnded = [&] { return !window.IsApplying() && window.BtnApply->isEnabled(); };
  const auto expectOn = [&](int profile, const std::string& round) {
    EXPECT_EQ(f.DM->ProfileIndex(), profile) << round;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window.BtnProfile[i]->IsPressed(), i == profile) << round << " " << i;
    EXPECT_EQ(TDM(QUORV_PROGRAM_DIR).ProfileIndex(), profile) << round << ": the store";
    EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{static_cast<std::uint8_t>(profile)}) << round;
  };

  // Profiles 2 and 3 in turn: the first apply after the start, then a later one.
  int round = 0;
  for (const int profile : {1, 2, 0}) {
    const std::string name = "round " + std::to_string(round++);
    watch.pressedDuringApply.clear();
    ClickThenClickLater(window.BtnApply, window.BtnProfile[profile]);
    ASSERT_TRUE(test::WaitFor([&] { return watch.pressedDuringApply.size() == 1; }, test::kWindowSystemWait)) << name;
    EXPECT_TRUE(watch.pressedDuringApply[0]) << name << ": the click came while the apply ran";
    ASSERT_TRUE(test::WaitFor(applyEnded, test::kWindowSystemWait)) << name;
    test::PumpEvents(200ms);
    expectOn(profile, name);
  }

  // RESTORE during an apply: the question comes after it, about the profile shown, and is
  // answered with the pointer.
  TMouseProfileInfo changed = f.DM->FCurrentProfileInfo;
  changed.ConfigInfo.ReportRate = 125;
  ASSERT_TRUE(f.DM->SaveBackToProfileInfo(changed, f.DM->ProfileIndex()));
  f.DM->FCurrentProfileInfo = changed;
  bool askedDuringApply = true;
  test::ModalAnswers answers;
  answers.Then(test::Inspect([&](QWidget* dialog) {
    askedDuringApply = window.IsApplying();
    QAbstractButton* ok = test::FindButton(dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(test::RunShell("(sleep 0.2; " + ClickCommand(ok) + ") >/dev/null 2>&1 &"), 0);
  }));
  watch.pressedDuringApply.clear();
  ClickThenClickLater(window.BtnApply, window.BtnRestor);
  ASSERT_TRUE(test::WaitFor([&] { return answers.AllUsed(); }, test::kWindowSystemWait));
  ASSERT_TRUE(test::WaitFor([&] { return applyEnded() && QApplication::activeModalWidget() == nullptr; }, test::kWindowSystemWait));
  test::PumpEvents(200ms);
  EXPECT_EQ(watch.pressedDuringApply, std::vector<bool>{true});
  EXPECT_FALSE(askedDuringApply);
  EXPECT_EQ(answers.Unanswered(), 0);
  EXPECT_NE(f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate, 125) << "the profile was reset";
  EXPECT_TRUE(SettingsChanged);
  expectOn(0, "restore");

  // LOAD FILE during an apply: the file is loaded into the profile shown after it.
  chooser_->answer = QDir(QString::fromStdString(std::filesystem::temp_directory_path().string()))
                         .filePath(QStringLiteral("quorv-apply-on-x-%1.pfd").arg(::getpid()));
  {
    QFile file(chooser_->answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(&changed), sizeof changed);
  }
  watch.pressedDuringApply.clear();
  ClickThenClickLater(window.BtnApply, window.BtnLoad);
  ASSERT_TRUE(test::WaitFor([&] { return watch.pressedDuringApply.size() == 1; }, test::kWindowSystemWait));
  ASSERT_TRUE(test::WaitFor(applyEnded, test::kWindowSystemWait));
  test::PumpEvents(200ms);
  QFile::remove(chooser_->answer);
  EXPECT_EQ(watch.pressedDuringApply, std::vector<bool>{true});
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate, 125) << "the file was loaded";
  expectOn(0, "load");
  EXPECT_TRUE(f.Reports.empty());
}

// OK clicked a tenth of a second after APPLY waits for that apply, and the window closes once
// the bar has run out. Nothing changed in between, so the mouse gets that one apply and no
// second one: one session, one take-over, the edited rate written once.
TEST_F(ApplyClicksOnX, OkClickedDuringAnApplyClosesTheWindowAfterIt) {
  if (!test::RunOnDesktop()) return;
  test::VirtualMouseProcess mouse;
  test::MainFormFixture f;
  TQUORVCFGMAIN& window = *f.Window;
  ShowWithTheMouse(window);
  ASSERT_TRUE(window.Radio125->isVisible());
  ASSERT_NE(f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate, 125);
  ASSERT_EQ(test::RunShell(ClickCommand(window.Radio125)), 0);
  ASSERT_TRUE(test::WaitFor([&] { return f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate == 125; }));
  const int profile = f.DM->ProfileIndex();
  mouse.Log(true);

  PressWatch watch(window);
  window.BtnOK->installEventFilter(&watch);
  ClickThenClickLater(window.BtnApply, window.BtnOK);
  ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, test::kWindowSystemWait)) << "OK closes the window";
  EXPECT_EQ(watch.pressedDuringApply, std::vector<bool>{true}) << "OK came while the apply ran";

  const std::vector<std::string> log = mouse.Log();
  EXPECT_EQ(CountSteps(log, "11@0"), 1) << "one session";
  EXPECT_EQ(CountSteps(log, "6@32770"), 1) << "one take-over of all settings";
  EXPECT_EQ(CountSteps(log, "7@" + std::to_string(ReportRateAddress(profile))), 1);
  EXPECT_EQ(mouse.Memory(ReportRateAddress(profile), 1),
            std::vector<std::uint8_t>{ReportRateToCode(f.DM->FCurrentProfileInfo)});
  TMouseProfileInfo stored{};
  ASSERT_TRUE(TDM(QUORV_PROGRAM_DIR).ReadProfileInfo(stored, profile));
  EXPECT_EQ(stored.ConfigInfo.ReportRate, 125);
  EXPECT_FALSE(SettingsChanged);
  EXPECT_TRUE(f.Reports.empty());
}

// A rate clicked while OK's bar runs out has reached neither the mouse nor the store: the
// window stays open with it marked, and the next OK stores and sends it.
TEST_F(ApplyClicksOnX, AnEditWhileOkClosesKeepsTheWindowOpenWithIt) {
  if (!test::RunOnDesktop()) return;
  test::VirtualMouseProcess mouse;
  test::MainFormFixture f;
  TQUORVCFGMAIN& window = *f.Window;
  ShowWithTheMouse(window);
  const int profile = f.DM->ProfileIndex();
  ASSERT_EQ(test::RunShell(ClickCommand(window.Radio125)), 0);
  ASSERT_TRUE(test::WaitFor([&] { return f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate == 125; }));

  ASSERT_EQ(test::RunShell(ClickCommand(window.BtnOK)), 0);
  // The apply runs inside the click's handler: once it has returned, the closing waits.
  ASSERT_TRUE(test::WaitFor([&] { return window.Timer2->isActive() && !window.IsApplying(); }, test::kWindowSystemWait));
  ASSERT_FALSE(window.ProgressBarTime->isHidden()) << "the bar is still running out";
  ASSERT_EQ(test::RunShell(ClickCommand(window.Radio1000)), 0);
  ASSERT_TRUE(test::WaitFor([&] { return window.ProgressBarTime->isHidden() && !window.Timer2->isActive(); }, test::kWindowSystemWait));
  test::PumpEvents(700ms);  // more than one tick of the closing timer

  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.Radio1000->isChecked());
  EXPECT_TRUE(SettingsChanged);
  EXPECT_TRUE(f.DM->IsProfileChanged(profile));
  TMouseProfileInfo stored{};
  ASSERT_TRUE(TDM(QUORV_PROGRAM_DIR).ReadProfileInfo(stored, profile));
  EXPECT_EQ(stored.ConfigInfo.ReportRate, 125) << "OK's apply stored what it sent";

  mouse.Log(true);
  ASSERT_EQ(test::RunShell(ClickCommand(window.BtnOK)), 0);
  ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, test::kWindowSystemWait));
  ASSERT_TRUE(TDM(QUORV_PROGRAM_DIR).ReadProfileInfo(stored, profile));
  EXPECT_EQ(stored.ConfigInfo.ReportRate, 1000);
  EXPECT_EQ(mouse.Memory(ReportRateAddress(profile), 1),
            std::vector<std::uint8_t>{ReportRateToCode(f.DM->FCurrentProfileInfo)});
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
