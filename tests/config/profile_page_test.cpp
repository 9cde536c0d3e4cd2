// The profile page of the main window against the virtual mouse: the profile switch, the
// resets, the profile files and the macro copies held by the buttons.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <cstring>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_radio.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "core/device_encoding.h"
#include "core/factory_defaults.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/system_mouse_settings.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;
using test::WaitFor;

// One feature report the mouse received: command, address and payload.
struct TLoggedReport {
  int Command = 0;
  int Address = 0;
  std::vector<std::uint8_t> Payload;
};

std::vector<TLoggedReport> SetReports(const std::vector<std::string>& log) {
  std::vector<TLoggedReport> reports;
  for (const auto& line : log) {
    if (line.rfind("set ", 0) != 0) continue;
    const auto bytes = test::ParseHexBytes(line.substr(4));
    const int length = bytes[4] | bytes[5] << 8;
    TLoggedReport report{bytes[1], bytes[2] | bytes[3] << 8, {}};
    if (report.Command == 7) report.Payload.assign(bytes.begin() + 8, bytes.begin() + 8 + length);
    reports.push_back(report);
  }
  return reports;
}

std::vector<std::string> Steps(const std::vector<TLoggedReport>& reports) {
  std::vector<std::string> steps;
  for (const auto& r : reports) steps.push_back(std::to_string(r.Command) + "@" + std::to_string(r.Address));
  return steps;
}

std::vector<std::uint8_t> BytesOf(const TCPIBlock& block) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&block);
  return {p, p + sizeof block};
}

// The factory profile as a reset makes it from `before`: the builder writes in place.
TMouseProfileInfo FactoryFrom(const TMouseProfileInfo& before) {
  TMemoryStream stream(sizeof before);
  std::memcpy(stream.data(), &before, sizeof before);
  uiProfileGame1RestoreToDefault(stream);
  TMouseProfileInfo after;
  std::memcpy(&after, stream.data(), sizeof after);
  return after;
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class ScriptedChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString& folder, const QString&) override {
    seenFolder = folder;
    return answer;
  }
  QString GetSaveFileName(const QString& folder, const QString&, const QString&) override {
    seenFolder = folder;
    return answer;
  }
  QString answer, seenFolder;
};

// A monitor window on the message bus that records what it is sent.
class RecordingMonitor {
 public:
  RecordingMonitor() : endpoint_(MonitorWindowClassName) {
    endpoint_.OnMessage = [this](platform::UINT message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
      Received.push_back({message, static_cast<std::int64_t>(w), l});
      return 0;
    };
    EXPECT_TRUE(endpoint_.Register());
  }
  std::vector<std::array<std::int64_t, 3>> Received;

 private:
  platform::WindowEndpoint endpoint_;
};

class ProfilePage : public ::testing::Test {
 protected:
  ProfilePage() {
    platform::InstallDefaultHidBackends();
    previous_ = platform::InstallMouseSettings(recording_);
    SetProfileFileChooser(chooser);
  }
  ~ProfilePage() override {
    SetProfileFileChooser(nullptr);
    TuiThread::JoinAll();
    platform::InstallMouseSettings(previous_);
  }
  QString ProfileFile(const MainFormFixture& f, const char* name) const {
    QDir().mkpath(f.Window->FProfilePath);
    return QDir(f.Window->FProfilePath).filePath(QString::fromLatin1(name));
  }

  std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();

 private:
  std::shared_ptr<platform::RecordingMouseSettings> recording_ = std::make_shared<platform::RecordingMouseSettings>();
  std::shared_ptr<platform::SystemMouseSettings> previous_;
};

TEST_F(ProfilePage, SwitchWritesTheProfileNumberTakesItOverAndTellsTheMonitorEvenWhenAlreadyCurrent) {
  test::VirtualMouseProcess mouse;
  RecordingMonitor monitor;
  MainFormFixture f;
  f.Window->show();
  mouse.Log(true);

  // The store starts on the third profile: clicking it runs the whole switch all the same.
  for (const int button : {2, 3, 3}) {
    f.Window->BtnProfile[button]->click();
    EXPECT_EQ(f.DM->ProfileIndex(), button);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Window->BtnProfile[i]->IsPressed(), i == button) << button;
  }
  const auto reports = SetReports(mouse.Log());
  EXPECT_EQ(Steps(reports), (std::vector<std::string>{"7@44", "6@258", "7@44", "6@258", "7@44", "6@258"}))
      << "no session, no other writes";
  EXPECT_EQ(reports[0].Payload, std::vector<std::uint8_t>{2});
  EXPECT_EQ(reports[2].Payload, std::vector<std::uint8_t>{3});
  EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{3});

  EXPECT_TRUE(WaitFor([&] { return monitor.Received.size() == 3; }));
  EXPECT_EQ(monitor.Received[0], (std::array<std::int64_t, 3>{platform::WM_PROFILE_CHANGED, 1, 2}));
  EXPECT_EQ(monitor.Received[2], (std::array<std::int64_t, 3>{platform::WM_PROFILE_CHANGED, 1, 3}));
  EXPECT_EQ(TDM(QUORV_PROGRAM_DIR).FAllProfileSettingInfo.CurrentGame, 3) << "saved at once";
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, SwitchWithoutAMouseStillSwitchesAndTellsTheMonitor) {
  RecordingMonitor monitor;
  MainFormFixture f([](TDM& dm) {
    TMouseProfileInfo fourth;
    ASSERT_TRUE(dm.ReadProfileInfo(fourth, 3));
    fourth.ConfigInfo.PointerSpeed = 7;
    fourth.ConfigInfo.VWheelSpeed = 9;
    ASSERT_TRUE(dm.SaveBackToProfileInfo(fourth, 3));
  });
  f.Window->BtnProfile[3]->click();
  EXPECT_EQ(f.DM->ProfileIndex(), 3);
  EXPECT_EQ(WindowsMouseSettings.PointerSpeed, 7);
  EXPECT_EQ(WindowsMouseSettings.WheelScrollLines, 9);
  EXPECT_TRUE(WaitFor([&] { return monitor.Received.size() == 1; }));
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, ASwitchAskedForWhileASwitchPumpsMessagesComesAfterIt) {
  // The switch lets queued events run while it talks to the mouse; a second switch among
  // them (a quick second click, the monitor's choice) must not be overtaken by the first,
  // or the monitor is left on another profile than the window and the mouse.
  RecordingMonitor monitor;
  MainFormFixture f;
  f.Window->show();
  QMetaObject::invokeMethod(
      f.Window.get(), [&] { f.Window->BtnProfile[3]->click(); }, Qt::QueuedConnection);
  f.Window->BtnProfile[1]->click();
  ASSERT_TRUE(WaitFor([&] { return monitor.Received.size() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.DM->ProfileIndex(), 3);
  EXPECT_EQ(monitor.Received.back()[2], 3) << "the monitor is told the profile switched to last";
  EXPECT_TRUE(f.Window->BtnProfile[3]->IsPressed());
  EXPECT_FALSE(f.Window->BtnProfile[1]->IsPressed());
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, AProfileSwitchWhileTheResetQuestionIsOpenResetsNothing) {
  // The question is modal, but the monitor's profile choice still comes in: the answer was
  // about the profile shown when it was asked, not about the one switched to.
  MainFormFixture f;
  f.Window->show();
  const std::int32_t started = f.DM->ProfileIndex();
  const std::int32_t other = (started + 2) % kProfileCount;
  for (const std::int32_t p : {started, other}) {
    TMouseProfileInfo edited;
    ASSERT_TRUE(f.DM->ReadProfileInfo(edited, p));
    edited.ConfigInfo.PointerSpeed = 3;
    ASSERT_TRUE(f.DM->SaveBackToProfileInfo(edited, p));
  }
  f.DM->ReadCurrentProfileInfo();
  test::ModalAnswers answers;
  answers.Then(test::Inspect(
      [&](QWidget*) {
        f.Window->WindowMessage(platform::WM_SELECT_PROFILE, static_cast<platform::WPARAM>(other), 0);
      },
      test::ClickButton("OK")));
  f.Window->BtnRestor->click();
  EXPECT_TRUE(answers.AllUsed());
  ASSERT_EQ(f.DM->ProfileIndex(), other);
  for (const std::int32_t p : {started, other}) {
    TMouseProfileInfo now;
    ASSERT_TRUE(f.DM->ReadProfileInfo(now, p));
    EXPECT_EQ(now.ConfigInfo.PointerSpeed, 3) << p;
  }
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, RestoreResetsTheCurrentProfileToFactoryKeepingItsMacroList) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f([](TDM& dm) {
    TMOUSECONFIGINFO& c = dm.FCurrentProfileInfo.ConfigInfo;
    c.CPIState[0].CPIX = c.CPIState[0].CPIY = 1234;
    c.ReportRate = 250;
    c.ButtonFuncInfo[2].FunctionIndex = 47;
    c.ButtonFuncInfo[2].MenuItemID = 16;
    dm.FCurrentProfileInfo.MacroKeyInfoList.nMacroInfoCount = 1;
    WriteText16(dm.FCurrentProfileInfo.MacroKeyInfoList.MacroInfos[0].szMacroName, u"Kept");
    dm.SaveBackToCurrentProfileInfo();
  });
  f.Window->show();
  const TMouseProfileInfo before = f.DM->FCurrentProfileInfo;
  const TMouseProfileInfo factory = FactoryFrom(before);
  mouse.Log(true);

  {  // CANCEL: nothing changes, nothing is sent.
    test::ModalAnswers answers;
    answers.Then(test::ClickButton("CANCEL"));
    f.Window->BtnRestor->click();
    EXPECT_TRUE(answers.AllUsed());
    EXPECT_TRUE(SameBytes(f.DM->FCurrentProfileInfo, before));
    EXPECT_TRUE(mouse.Log().empty());
  }

  for (int p = 0; p < kProfileCount; ++p) f.DM->SetProfileChanged(p, false);
  SettingsChanged = false;
  QString question;
  test::ModalAnswers answers;
  answers.Then(test::Inspect([&](QWidget* d) { question = qobject_cast<TFrmDialog2*>(d)->LabelText->text(); },
                             test::ClickButton("OK")));
  f.Window->BtnRestor->click();
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(question, QStringLiteral("ARE YOU SURE YOU WANT TO RESET THIS PROFILE ?"));

  const TMouseProfileInfo& now = f.DM->FCurrentProfileInfo;
  EXPECT_TRUE(SameBytes(now.ConfigInfo.ButtonFuncInfo, factory.ConfigInfo.ButtonFuncInfo));
  // The refresh after the reset runs the CPI handlers (a value above the track bar's range
  // is stored clamped), so the stored levels are the factory's as the window shows them.
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(now.ConfigInfo.CPIState[level].CPIX, std::min<int>(factory.ConfigInfo.CPIState[level].CPIX, 8200)) << level;
    EXPECT_EQ(now.ConfigInfo.CPIState[level].Enabled, factory.ConfigInfo.CPIState[level].Enabled) << level;
  }
  EXPECT_EQ(now.ConfigInfo.ReportRate, factory.ConfigInfo.ReportRate);
  EXPECT_TRUE(SameBytes(now.MacroKeyInfoList, before.MacroKeyInfoList));
  EXPECT_EQ(ReadText(now.MacroKeyInfoList.MacroInfos[0].szMacroName), "Kept");
  ASSERT_EQ(factory.ConfigInfo.ReportRate, 500);
  EXPECT_TRUE(f.Window->Radio500->isChecked()) << "the window shows it";

  // Only the reset profile's CPI block went to the mouse, at once.
  const auto reports = SetReports(mouse.Log());
  ASSERT_EQ(Steps(reports), std::vector<std::string>{"7@480"});
  EXPECT_EQ(reports[0].Payload, BytesOf(BuildCPIBlock(factory)));
  EXPECT_EQ(mouse.Memory(480, sizeof(TCPIBlock)), BytesOf(BuildCPIBlock(factory)));

  EXPECT_TRUE(SettingsChanged);
  EXPECT_TRUE(f.DM->IsProfileChanged(2));
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, ResetAllSwitchesToTheFifthProfileAndSendsItsFactoryCpiBlock) {
  test::VirtualMouseProcess mouse;
  RecordingMonitor monitor;
  MainFormFixture f([](TDM& dm) {
    for (int p = 0; p < kProfileCount; ++p) {
      TMouseProfileInfo record;
      ASSERT_TRUE(dm.ReadProfileInfo(record, p));
      record.ConfigInfo.CPIState[1].CPIX = 3000;
      ASSERT_TRUE(dm.SaveBackToProfileInfo(record, p));
    }
    dm.SwitchToProfile(1);
  });
  for (int p = 0; p < kProfileCount; ++p) f.DM->SetProfileChanged(p, false);
  SettingsChanged = false;
  mouse.Log(true);
  test::ModalAnswers answers;
  answers.Then(test::ClickButton("OK"));
  f.Window->BtnRestoreall->click();
  EXPECT_TRUE(answers.AllUsed());

  EXPECT_EQ(f.DM->ProfileIndex(), 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Window->BtnProfile[i]->IsPressed(), i == 4);
  for (int p = 0; p < kProfileCount; ++p) {
    EXPECT_TRUE(f.DM->IsProfileChanged(p));
    TMouseProfileInfo record;
    ASSERT_TRUE(f.DM->ReadProfileInfo(record, p));
    EXPECT_NE(record.ConfigInfo.CPIState[1].CPIX, 3000) << p;
  }
  const auto reports = SetReports(mouse.Log());
  EXPECT_EQ(Steps(reports), (std::vector<std::string>{"7@44", "6@258", "7@896"}));
  EXPECT_EQ(reports[0].Payload, std::vector<std::uint8_t>{4});
  EXPECT_EQ(reports[2].Payload, BytesOf(BuildCPIBlock(f.DM->FCurrentProfileInfo)));
  EXPECT_TRUE(WaitFor([&] { return monitor.Received.size() == 1; }));
  EXPECT_EQ(monitor.Received[0], (std::array<std::int64_t, 3>{platform::WM_PROFILE_CHANGED, 1, 4}));
  EXPECT_TRUE(SettingsChanged) << "closing must offer to save the reset profiles";
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, SaveAsThenLoadFileGivesTheProfileBackAndShowsIt) {
  MainFormFixture f;
  f.Window->show();
  TMOUSECONFIGINFO& c = f.DM->FCurrentProfileInfo.ConfigInfo;
  c.ReportRate = 500;
  c.PointerSpeed = 4;
  f.DM->SaveBackToCurrentProfileInfo();
  const TMouseProfileInfo saved = f.DM->FCurrentProfileInfo;

  chooser->answer = ProfileFile(f, "mine.pfd");
  f.Window->BtnSave->click();
  EXPECT_EQ(QDir::cleanPath(chooser->seenFolder), QDir::cleanPath(f.Window->FProfilePath));
  QFile file(chooser->answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(TMouseProfileInfo)));
  EXPECT_EQ(std::memcmp(bytes.constData(), &saved, sizeof saved), 0);

  c.ReportRate = 125;
  c.PointerSpeed = 10;
  f.DM->SaveBackToCurrentProfileInfo();
  f.Window->RefreshAllFromAllSettings();
  ASSERT_TRUE(f.Window->Radio125->isChecked());

  test::ModalAnswers none;
  f.Window->BtnLoad->click();
  EXPECT_EQ(none.Unanswered(), 0);
  EXPECT_TRUE(SameBytes(f.DM->FCurrentProfileInfo, saved));
  EXPECT_TRUE(f.Window->Radio500->isChecked());
  EXPECT_TRUE(f.DM->IsProfileChanged(2));
  TDM reread(QUORV_PROGRAM_DIR);
  EXPECT_EQ(reread.FCurrentProfileInfo.ConfigInfo.ReportRate, 500) << "the loaded profile is stored at once";
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, LoadingAFileThatIsNotAProfileWarnsAndChangesNothing) {
  MainFormFixture f;
  f.Window->show();
  TMouseProfileInfo wrongVersion = f.DM->FCurrentProfileInfo;
  wrongVersion.ProfileHeader.FFileVersion = 260;
  TMouseProfileInfo tooManyButtons = f.DM->FCurrentProfileInfo;
  tooManyButtons.ConfigInfo.ButtonCount = 8;  // the window could not show it, not even at the next start
  const std::vector<QByteArray> contents = {
      QByteArray(100, '\1'),                                                                   // too short
      QByteArray(reinterpret_cast<const char*>(&wrongVersion), sizeof wrongVersion) + "x",     // one byte long
      QByteArray(reinterpret_cast<const char*>(&wrongVersion), sizeof wrongVersion),           // other version
      QByteArray(reinterpret_cast<const char*>(&tooManyButtons), sizeof tooManyButtons),
  };
  const TMouseProfileInfo before = f.DM->FCurrentProfileInfo;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    chooser->answer = ProfileFile(f, "bad.pfd");
    QFile file(chooser->answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents[i]);
    file.close();
    QString caption, text;
    test::ModalAnswers answers;
    answers.Then(test::Inspect(
        [&](QWidget* d) {
          caption = qobject_cast<TFrmDialog*>(d)->LabelTitle->text();
          text = qobject_cast<TFrmDialog*>(d)->LabelText->text();
        },
        test::ClickButton("OK")));
    f.Window->BtnLoad->click();
    EXPECT_TRUE(answers.AllUsed()) << i;
    EXPECT_EQ(caption, QStringLiteral("WARNING")) << i;
    EXPECT_EQ(text, QStringLiteral("GAMING MOUSE PROFILE VERSION INCORRECT!")) << i;
    EXPECT_TRUE(SameBytes(f.DM->FCurrentProfileInfo, before)) << i;
    EXPECT_EQ(TDM(QUORV_PROGRAM_DIR).FCurrentProfileInfo.ConfigInfo.ButtonCount, 7) << i;
  }
  // A cancelled file dialog shows nothing and changes nothing.
  chooser->answer.clear();
  test::ModalAnswers none;
  f.Window->BtnLoad->click();
  EXPECT_EQ(none.Unanswered(), 0);
  EXPECT_TRUE(SameBytes(f.DM->FCurrentProfileInfo, before));
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, LoadAndSaveAnswerTheOtherMouseButtonsToo) {
  MainFormFixture f;
  f.Window->show();
  chooser->answer = ProfileFile(f, "right.pfd");
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QFile::remove(chooser->answer);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Window->BtnSave, &release);
    EXPECT_TRUE(QFile::exists(chooser->answer)) << button;
  }
  chooser->seenFolder.clear();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(f.Window->BtnLoad, &release);
  EXPECT_FALSE(chooser->seenFolder.isEmpty());
  EXPECT_TRUE(f.Reports.empty());
}

// A click in the middle of an apply (its message queue runs) waits for its end: nothing
// changes the profile the apply is writing, and once it has ended the profile buttons,
// RESTORE, LOAD FILE and RESET ALL are carried out in the order they were clicked, the last
// of several profiles counting.
TEST_F(ProfilePage, WhatIsClickedWhileAnApplyRunsIsCarriedOutAfterItInTheOrderClicked) {
  test::VirtualMouseProcess mouse;
  RecordingMonitor monitor;
  MainFormFixture f;
  f.Window->show();
  chooser->answer = ProfileFile(f, "other.pfd");
  {
    TMouseProfileInfo other = f.DM->FCurrentProfileInfo;
    other.ConfigInfo.ReportRate = 125;
    QFile file(chooser->answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(&other), sizeof other);
  }
  const std::int32_t start = f.DM->ProfileIndex();
  // Each question: whether the apply still ran and which profile the window was on.
  std::vector<std::pair<bool, int>> asked;
  const auto note = [&](QWidget*) { asked.emplace_back(f.Window->IsApplying(), f.DM->ProfileIndex()); };
  test::ModalAnswers answers;
  answers.Then(test::Inspect(note, test::ClickButton("OK")));  // RESTORE
  answers.Then(test::Inspect(note, test::ClickButton("OK")));  // RESET ALL
  bool ran = false;
  std::vector<std::string> duringApply;
  QTimer::singleShot(0, f.Window.get(), [&] {  // runs while the apply lets the queue run
    ASSERT_TRUE(f.Window->IsApplying());
    test::SendMouseClick(f.Window->BtnProfile[4], f.Window->BtnProfile[4]->rect().center());
    test::SendMouseClick(f.Window->BtnProfile[3], f.Window->BtnProfile[3]->rect().center());
    test::SendMouseClick(f.Window->BtnRestor, f.Window->BtnRestor->rect().center());
    f.Window->BtnRestoreall->click();  // laid out hidden: no pointer reaches it
    test::SendMouseClick(f.Window->BtnLoad, f.Window->BtnLoad->rect().center());
    for (int i = 0; i < 5; ++i)
      if (f.Window->BtnProfile[i]->IsPressed()) duringApply.push_back("pressed " + std::to_string(i));
    duringApply.push_back("profile " + std::to_string(f.DM->ProfileIndex()));
    ran = true;
  });
  mouse.Log(true);
  f.Window->BtnApply->setEnabled(true);
  f.Window->BtnApply->click();
  ASSERT_TRUE(ran);
  EXPECT_EQ(duringApply, (std::vector<std::string>{"pressed " + std::to_string(start), "profile " + std::to_string(start)}))
      << "the window stays as it is meanwhile";
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(asked, (std::vector<std::pair<bool, int>>{{false, 3}, {false, 3}}))
      << "asked after the apply, about the profile clicked last before RESTORE";
  // RESET ALL ends on the fifth profile, as it always does, and the file came into it.
  EXPECT_EQ(f.DM->ProfileIndex(), 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Window->BtnProfile[i]->IsPressed(), i == 4) << i;
  EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{4});
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate, 125);
  TMouseProfileInfo fourth;
  ASSERT_TRUE(f.DM->ReadProfileInfo(fourth, 3));
  EXPECT_NE(fourth.ConfigInfo.ReportRate, 125);
  const auto steps = Steps(SetReports(mouse.Log()));
  // The apply's own profile number, then the switch to the fourth profile, then RESET ALL's
  // switch to the fifth: both after the apply's take-over.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@44"), 3);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "6@258"), 2);
  const auto firstSwitch = std::find(steps.begin(), steps.end(), "6@258");
  EXPECT_NE(std::find(steps.begin(), firstSwitch, "6@32770"), firstSwitch) << "the apply took its settings over first";
  ASSERT_GE(monitor.Received.size(), 3u);
  const auto& last = monitor.Received.back();
  EXPECT_EQ(last, (std::array<std::int64_t, 3>{platform::WM_PROFILE_CHANGED, 1, 4}));
  EXPECT_TRUE(f.Reports.empty());
}

// What was asked for during OK's apply comes after it too: a profile switch reaches the mouse
// and the store at once, so the window closes as OK says; a reset or a loaded file has not
// reached the mouse, so the window stays open with it instead of dropping it.
TEST_F(ProfilePage, OKClosesAfterASwitchAskedDuringItButStaysOpenWithAReset) {
  test::VirtualMouseProcess mouse;
  for (const bool reset : {false, true}) {
    MainFormFixture f;
    f.Window->show();
    test::ModalAnswers answers;
    if (reset) answers.Then(test::ClickButton("OK"));
    QTimer::singleShot(0, f.Window.get(), [&] {
      ASSERT_TRUE(f.Window->IsApplying());
      test::SendMouseClick(f.Window->BtnProfile[0], f.Window->BtnProfile[0]->rect().center());
      if (reset) test::SendMouseClick(f.Window->BtnRestor, f.Window->BtnRestor->rect().center());
    });
    f.Window->BtnOK->click();
    EXPECT_TRUE(answers.AllUsed()) << reset;
    EXPECT_EQ(f.DM->ProfileIndex(), 0) << reset;
    EXPECT_EQ(mouse.Memory(44, 1), std::vector<std::uint8_t>{0}) << reset;
    EXPECT_EQ(f.Window->Timer2->isActive(), !reset) << reset;
    if (reset) EXPECT_TRUE(SettingsChanged) << "closing later offers to save the reset";
    EXPECT_TRUE(f.Reports.empty()) << reset;
    SettingsChanged = false;
  }
}

// ---- the macro copies held by the buttons

void AssignMacro(TBUTTONFUNCINFO& entry, std::u16string_view set, std::u16string_view name, int index) {
  entry.FunctionGroup = 4;
  entry.FunctionIndex = 37;
  entry.FunctionCode = 17;
  entry.MenuItemID = 1102 + index;
  WriteText16Full(entry.MacroSetName, set);
  WriteText16Full(entry.MacroName, name);
  entry.MacroKeyInfo = TMACROKEYINFO{};
  WriteText16(entry.MacroKeyInfo.szMacroName, name);
  entry.MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(index);
}

TEST_F(ProfilePage, ASwitchRenewsTheMacroCopiesAndDisablesButtonsWhoseMacroIsGone) {
  MainFormFixture f([](TDM& dm) {
    TMouseProfileInfo fourth;
    ASSERT_TRUE(dm.ReadProfileInfo(fourth, 3));
    TBUTTONFUNCINFO* b = fourth.ConfigInfo.ButtonFuncInfo;
    AssignMacro(b[2], u"defaultmacroset", u"Macro2", 0);  // stale index, set name in another case
    AssignMacro(b[3], u"Deleted set", u"Macro1", 0);
    AssignMacro(b[4], u"DefaultMacroSet", u"Renamed", 1);
    ASSERT_TRUE(dm.SaveBackToProfileInfo(fourth, 3));
  });
  f.Window->FMacroSetClass->CurrentMacroClass().SetMacroListIndex(1);
  TMACROKEYINFO macro2 = f.Window->FMacroSetClass->CurrentMacroClass().GetMacroKeyItem(1);
  macro2.nAutoAddDelay = 77;  // something the copy must pick up
  f.Window->FMacroSetClass->CurrentMacroClass().SaveBackCurrentMacroKeyInfo(macro2);
  f.Window->FMacroSetClass->SaveBackCurrentMacroClassDataToCurrentMacroList();
  const TBUTTONFUNCINFO untouched = f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[0];

  f.Window->BtnProfile[3]->click();
  const TBUTTONFUNCINFO* b = f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo;
  EXPECT_EQ(b[2].FunctionGroup, 4);
  EXPECT_EQ(b[2].MacroKeyInfo.nMacroIndex, 1);
  EXPECT_EQ(b[2].MacroKeyInfo.nAutoAddDelay, 77);
  EXPECT_EQ(b[2].MenuItemID, 1103) << "the menu item follows the macro";
  EXPECT_EQ(f.Window->FConfigButtonSet[2]->text(), QStringLiteral("MACRO #2 <Macro2>"));
  for (int i : {3, 4}) {
    TBUTTONFUNCINFO disabled{};
    disabled.FunctionGroup = 10;
    disabled.FunctionIndex = 47;
    disabled.MenuItemID = 16;
    EXPECT_TRUE(SameBytes(b[i], disabled)) << i;
    EXPECT_EQ(f.Window->FConfigButtonSet[i]->text(), QStringLiteral("DISABLE")) << i;
  }
  TBUTTONFUNCINFO first = untouched;
  EXPECT_TRUE(SameBytes(b[0], first)) << "entries of other groups are not touched";
  EXPECT_EQ(f.Window->FMacroSetClass->CurrentMacroSetName(), "DefaultMacroSet");
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(ProfilePage, AMacroNameLongerThanTheButtonFieldStaysAssigned) {
  MainFormFixture f;
  const std::u16string longName = u"A macro name of forty characters, really";
  ASSERT_EQ(longName.size(), 40u);
  ASSERT_TRUE(f.Window->FMacroSetClass->CreateNewMacro(platform::Utf16ToUtf8(longName)));
  // Another macro sharing the first 31 characters must not be taken for it.
  ASSERT_TRUE(f.Window->FMacroSetClass->CreateNewMacro(platform::Utf16ToUtf8(longName.substr(0, 31))));

  TBUTTONFUNCINFO& entry = f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[5];
  AssignMacro(entry, u"DefaultMacroSet", longName, 2);
  ASSERT_EQ(ReadText16(entry.MacroName).size(), 31u);
  WriteText16(entry.MacroKeyInfo.szMacroName, longName);
  f.Window->RefreshMacroAssignments();
  EXPECT_EQ(entry.FunctionGroup, 4);
  EXPECT_EQ(entry.MacroKeyInfo.nMacroIndex, 2);
  EXPECT_EQ(ReadText16(entry.MacroKeyInfo.szMacroName), longName);

  // A copy that names another macro than the cut name does is matched on the cut name.
  WriteText16(entry.MacroKeyInfo.szMacroName, u"Something else");
  f.Window->RefreshMacroAssignments();
  EXPECT_EQ(entry.FunctionGroup, 4);
  EXPECT_EQ(entry.MacroKeyInfo.nMacroIndex, 3);
}

}  // namespace
}  // namespace quorv
