// The monitor window against a recording device and driver, a stand-in tray, the real
// message bus with a stand-in configuration program, and (where the device must be
// present) the virtual mouse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "ui/language/language_stream.h"
#include "ui/language/ui_language.h"
#include "core/device_commands.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "monitor/monitor_main_window.h"
#include "monitor/monitor_start.h"
#include "monitor/tray_language_table.h"
#include "platform/optional_files.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "platform/folders.h"
#include "platform/shell_open.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_hid_backend.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/platform_reports.h"
#include "core/ui_hook.h"
#include "platform/registry.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/virtual_mouse_process.h"
#include "tests/monitor/store_notice_support.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::PumpEvents;
using test::WaitFor;

class FakeTray : public TTrayIcon {
 public:
  void SetIcon(const QIcon& icon) override { icon_ = icon; }
  QIcon Icon() const override { return icon_; }
  void SetHint(const QString& hint) override { hint_ = hint; }
  QString Hint() const override { return hint_; }
  void SetMenu(QMenu* menu) override { menu_ = menu; }
  void SetVisible(bool) override {}
  bool InNotificationArea() const override { return false; }
  QMenu* menu_ = nullptr;

 private:
  QIcon icon_;
  QString hint_;
};

struct DriverCall {
  std::uint32_t code;
  std::vector<std::uint8_t> bytes;
};

// Records what the window sends to the mouse and the driver.
struct Recorder {
  std::vector<int> sessions;
  int reads = 0;
  std::int32_t level = 2;
  std::vector<DriverCall> driver;
  int mutes = 0;

  int Count(std::uint32_t code) const {
    int n = 0;
    for (const auto& c : driver) n += c.code == code;
    return n;
  }
};

TQUORVMONMAIN::TParts RecordingParts(Recorder& r) {
  TQUORVMONMAIN::TParts parts;
  parts.Tray = std::make_unique<FakeTray>();
  parts.Device.SendSessionCommand = [&r](TuiHIDData&, std::uint8_t phase) {
    r.sessions.push_back(phase);
    return platform::ERROR_SUCCESS;
  };
  parts.Device.ReadCurrentCPIIndex = [&r](TuiHIDData&, std::int32_t, std::int32_t& level) {
    ++r.reads;
    level = r.level;
    return platform::ERROR_SUCCESS;
  };
  parts.Device.DriverRequest = [&r](std::uint8_t* buffer, std::int32_t count, std::uint32_t code) {
    r.driver.push_back({code, std::vector<std::uint8_t>(buffer, buffer + count)});
    return platform::ERROR_SUCCESS;
  };
  parts.MicrophoneMute = [&r] { ++r.mutes; };
  return parts;
}

std::filesystem::path BusPeer() { return std::filesystem::path(QUORV_TEST_PROGRAM_DIR) / "quorv_bus_peer"; }

// A configuration program that logs what it gets as "MSG WPARAM LPARAM" lines.
class ConfigPeer {
 public:
  explicit ConfigPeer(std::vector<std::string> extra = {}) {
    log_ = (std::filesystem::temp_directory_path() / ("quorv-peer-" + std::to_string(::getpid()) + ".log")).string();
    std::filesystem::remove(log_);
    std::vector<std::string> args{BusPeer().string(), "--class", ConfigWindowClassName, "--log", log_};
    args.insert(args.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(args);
    if (!WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, 10s))
      throw std::runtime_error("the stand-in configuration program did not come up");
  }
  ~ConfigPeer() { std::filesystem::remove(log_); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(test::ReadTextFile(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : Lines()) n += l == line;
    return n;
  }

 private:
  std::string log_;
  std::unique_ptr<ChildProcess> process_;
};

class MonitorWindowTest : public ::testing::Test {
 protected:
  // A store of each case's own: a language or profile one case stores is not the next one's.
  test::TestHome home_;
  void SetUp() override {
    dm_ = std::make_unique<TDM>(std::filesystem::path(QUORV_PROGRAM_DIR));
  }
  std::unique_ptr<TQUORVMONMAIN> MakeWindow() {
    return std::make_unique<TQUORVMONMAIN>(*dm_, RecordingParts(rec_));
  }
  static void Report(TQUORVMONMAIN& w, std::uint8_t id, std::vector<std::uint8_t> data) {
    w.uiHIDData1Data("", "", id, data.data(), static_cast<std::uint16_t>(data.size()));
  }

  Recorder rec_;
  std::unique_ptr<TDM> dm_;
};

TEST_F(MonitorWindowTest, StartsHiddenWithTrayHintAndMenu) {
  auto w = MakeWindow();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->TrayIcon().Hint(), QString("GAMING MOUSE DRIVER"));
  EXPECT_FALSE(w->TrayIcon().Icon().isNull());
  const auto actions = w->PopupMenu().actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QString("Config"));
  EXPECT_FALSE(actions[1]->isVisible());  // About is hidden
  EXPECT_EQ(actions[2]->text(), QString("Exit"));
  EXPECT_TRUE(rec_.driver.empty());  // nothing reaches the driver before a device check
}

TEST_F(MonitorWindowTest, AboutPanelShowsAndItsOkButtonHidesIt) {
  auto w = MakeWindow();
  w->About1Click();
  EXPECT_TRUE(w->isVisible());
  auto* ok = w->findChild<QAbstractButton*>("BtnOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QString("OK"));
  ok->click();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MonitorWindowTest, AboutPanelIsABorderlessPictureCentredOnTheScreen) {
  auto w = MakeWindow();
  w->About1Click();
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(w->size(), QSize(504, 400));
  const QRect screen = w->screen()->availableGeometry();
  EXPECT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 2);

  // Drawn as a person sees it: the panel's picture behind the texts, the link picture
  // beside the address (no text of its own), the OK button at the bottom right.
  const QImage shot = w->grab().toImage();
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR "/../screenshots");
  QDir().mkpath(folder);
  shot.save(folder + QStringLiteral("/monitor_about_panel.png"));
  const QColor edge = shot.pixelColor(1, 200), inside = shot.pixelColor(250, 300);
  EXPECT_NE(edge, inside) << "the background picture has an edge and a darker inside";
  auto* go = w->findChild<QAbstractButton*>("BtnGoWeb");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->text().isEmpty());
  const QRect link = go->geometry();
  int drawn = 0;
  for (int y = link.top(); y <= link.bottom(); ++y) {
    for (int x = link.left(); x <= link.right(); ++x) drawn += shot.pixelColor(x, y) != shot.pixelColor(link.left(), link.top());
  }
  EXPECT_GT(drawn, 30) << "the link picture is drawn";
  auto* web = w->findChild<QLabel*>("TextWeb");
  ASSERT_NE(web, nullptr);
  EXPECT_LT(web->geometry().right(), link.left()) << "the address and its link picture do not overlap";
}

// The about panel's address is a language text like any other: a language file that makes
// it a path or gives it another scheme opens nothing when its link picture is clicked.
TEST_F(MonitorWindowTest, TheWebLinkOpensOnlyAWebAddress) {
  const struct {
    const char16_t* shown;
    bool opens;
  } cases[] = {{u"/etc/passwd", false}, {u"file:///etc/passwd", false}, {u"mailto:someone@quorv.example", false},
               {u"https://www.quorv.example/de", true}};
  std::vector<QString> opened;
  platform::SetShellOpenFunction([&](const QString& argument) {
    opened.push_back(argument);
    return true;
  });
  for (const auto& c : cases) {
    const std::u16string shown(c.shown);
    SCOPED_TRACE(QString::fromStdU16String(shown).toStdString());
    const auto program = std::filesystem::temp_directory_path() / ("quorv-mon-link-" + std::to_string(::getpid()));
    const auto stream = WriteLanguageStream({{u"https://www.quorv.example/"}, {{u"0409", {u"https://www.quorv.example/=" + shown}}}});
    test::WriteFileBytes(program / "ui.local", std::string(stream.begin(), stream.end()));
    {
      test::ScopedProgramFolder folder(program);
      dm_->FAllProfileSettingInfo.CurrentLanguage = 0;
      auto w = MakeWindow();
      w->About1Click();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
      auto* web = w->findChild<QLabel*>("TextWeb");
      auto* go = w->findChild<QAbstractButton*>("BtnGoWeb");
      ASSERT_TRUE(web && go);
      EXPECT_EQ(web->text(), QString::fromStdU16String(shown));
      opened.clear();
      QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
      QCoreApplication::processEvents();
      EXPECT_EQ(opened, c.opens ? std::vector<QString>{QString::fromStdU16String(shown)} : std::vector<QString>{});
    }
    std::filesystem::remove_all(program);
  }
  platform::SetShellOpenFunction({});
}

TEST_F(MonitorWindowTest, MenuFollowsTheStoredLanguage) {
  auto w = MakeWindow();
  const int chinese = w->Language().GetLanguageIndexByShortID("CH");
  ASSERT_GE(chinese, 0);
  dm_->FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(chinese);
  w->UpdateTrayLanguage();
  const auto actions = w->PopupMenu().actions();
  EXPECT_NE(actions[0]->text(), QString("Config"));
  EXPECT_EQ(actions[0]->text(), w->Language().Translate("Config"));
  EXPECT_NE(actions[2]->text(), QString("Exit"));
}

TEST_F(MonitorWindowTest, CpiLevelBurstPostsEachLevelAndSendsOneToTheDriver) {
  ConfigPeer peer;
  auto w = MakeWindow();
  for (int i = 0; i < 3; ++i) Report(*w, 8, {2, 3, 0, 0, 0, 0, 0});
  EXPECT_EQ(rec_.Count(IOCTL_SET_CURRENT_CPI), 0);
  ASSERT_TRUE(WaitFor([&] { return peer.Count("7042 3 0") == 3; }, 5s));
  ASSERT_TRUE(WaitFor([&] { return rec_.Count(IOCTL_SET_CURRENT_CPI) > 0; }, 2s));
  PumpEvents(300ms);
  ASSERT_EQ(rec_.Count(IOCTL_SET_CURRENT_CPI), 1);
  EXPECT_EQ(rec_.driver.back().bytes, (std::vector<std::uint8_t>{3, 0}));
  EXPECT_EQ(std::uint16_t{w->CpiUnit().CurrentCpi}, 3);
}

TEST_F(MonitorWindowTest, ReportRateAndKind7GoToTheConfigurationProgram) {
  ConfigPeer peer;
  auto w = MakeWindow();
  Report(*w, 8, {6, 2, 0, 0, 0, 0, 0});
  Report(*w, 8, {7, 9, 0, 0, 0, 0, 0});
  EXPECT_TRUE(WaitFor([&] { return peer.Count("7043 2 0") == 1 && peer.Count("7044 9 0") == 1; }, 5s));
}

TEST_F(MonitorWindowTest, ProfileSwitchOnTheMouseAsksTheConfigurationProgram) {
  ConfigPeer peer;
  auto w = MakeWindow();
  Report(*w, 8, {1, 5, 0, 0, 0, 0, 0});
  PumpEvents(200ms);
  EXPECT_TRUE(peer.Lines().empty());
  EXPECT_TRUE(rec_.driver.empty());

  Report(*w, 8, {1, 4, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return peer.Count("7040 4 0") == 1; }, 5s));
  // The level was read between the session commands and the table sent before the ask.
  EXPECT_EQ(rec_.sessions, (std::vector<int>{0, 1}));
  EXPECT_EQ(rec_.Count(IOCTL_SET_CPI_UNIT), 1);
  EXPECT_EQ(w->CurrentCpiIndex(), 2);
  EXPECT_EQ(dm_->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 2);
}

TEST_F(MonitorWindowTest, ProfileSwitchWithoutConfigurationProgramSwitchesTheMonitor) {
  auto w = MakeWindow();
  ASSERT_NE(dm_->ProfileIndex(), 4);
  Report(*w, 8, {1, 4, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return dm_->ProfileIndex() == 4; }, 2s));
  EXPECT_EQ(rec_.Count(IOCTL_SET_CPI_UNIT), 1);
}

TEST_F(MonitorWindowTest, KeyReportRunsTheMicrophoneMuteOfItsButton) {
  auto w = MakeWindow();
  dm_->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[2].FunctionIndex = 28;
  Report(*w, 7, {0x04, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return rec_.mutes == 1; }, 2s));
  Report(*w, 7, {0x04, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return rec_.mutes == 2; }, 2s));
  Report(*w, 7, {0x02, 0, 0, 0, 0, 0, 0});  // button 1 keeps another function
  Report(*w, 7, {0, 0x01, 0, 0, 0, 0, 0});  // key 8 has no button entry
  Report(*w, 7, {0, 0, 0x20, 0, 0, 0, 0});  // key 21: a key, not a switch to profile 0
  PumpEvents(200ms);
  EXPECT_EQ(rec_.mutes, 2);
  EXPECT_TRUE(rec_.driver.empty());
  EXPECT_EQ(dm_->ProfileIndex(), 2);
}

TEST_F(MonitorWindowTest, ProfileChangedMessageReloadsAndSendsTheTable) {
  auto w = MakeWindow();
  TDM configProgram(std::filesystem::path(QUORV_PROGRAM_DIR));  // the other program's store
  configProgram.SwitchToProfile(1);
  configProgram.SaveBackAllProfileSettingInfo();
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 0, 0);
  EXPECT_EQ(dm_->ProfileIndex(), 1);
  EXPECT_EQ(rec_.Count(IOCTL_SET_CPI_UNIT), 1);
  EXPECT_EQ(rec_.sessions, (std::vector<int>{0, 1}));
}

// The driver table sent after a change of profile, whichever way the change comes, is the
// new profile's: the stored profiles are given CPI levels of their own, so a table still
// built from the old profile shows.
TEST_F(MonitorWindowTest, TheDriverTableAfterAProfileChangeIsTheNewProfiles) {
  {
    TDM store(std::filesystem::path(QUORV_PROGRAM_DIR));  // what the configuration program saved
    for (int p = 0; p < kProfileCount; ++p) {
      TMouseProfileInfo profile;
      ASSERT_TRUE(store.ReadProfileInfo(profile, p));
      profile.ConfigInfo.CPIState[0].CPIX = static_cast<std::uint16_t>(1100 + 100 * p);
      profile.ConfigInfo.CPIState[0].CPIY = static_cast<std::uint16_t>(2100 + 100 * p);
      ASSERT_TRUE(store.SaveBackToProfileInfo(profile, p));
    }
    ASSERT_TRUE(store.SaveBackAllProfileInfo());
  }
  dm_ = std::make_unique<TDM>(std::filesystem::path(QUORV_PROGRAM_DIR));
  auto w = MakeWindow();
  const auto firstLevelOfLastTable = [this] {
    CPI_UNIT unit{};
    for (const DriverCall& call : rec_.driver)
      if (call.code == IOCTL_SET_CPI_UNIT && call.bytes.size() == sizeof unit) std::memcpy(&unit, call.bytes.data(), sizeof unit);
    // The table is packed: its fields are copied out, never bound by reference.
    const std::uint32_t x = unit.STCpi[0].X, y = unit.STCpi[0].Y;
    return std::pair<std::uint32_t, std::uint32_t>(x, y);
  };
  const auto levelOfProfile = [](int p) { return std::pair<std::uint32_t, std::uint32_t>(1100 + 100 * p, 2100 + 100 * p); };

  // The configuration program switched to the second profile and told the monitor.
  TDM configProgram(std::filesystem::path(QUORV_PROGRAM_DIR));
  ASSERT_TRUE(configProgram.SwitchToProfile(1));
  ASSERT_TRUE(configProgram.SaveBackAllProfileSettingInfo());
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 0, 0);
  ASSERT_EQ(rec_.Count(IOCTL_SET_CPI_UNIT), 1);
  EXPECT_EQ(firstLevelOfLastTable(), levelOfProfile(1));

  // The mouse switched to the fifth profile with no configuration program running.
  Report(*w, 8, {1, 4, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return rec_.Count(IOCTL_SET_CPI_UNIT) == 2; }, 2s));
  EXPECT_EQ(firstLevelOfLastTable(), levelOfProfile(4));
}

// The stored language reaches the tray menu when the configuration program says it changed.
TEST_F(MonitorWindowTest, LanguageChangedMessageReloadsTheStoredLanguage) {
  auto w = MakeWindow();
  const int chinese = w->Language().GetLanguageIndexByShortID("CH");
  ASSERT_GE(chinese, 0);
  TDM configProgram(std::filesystem::path(QUORV_PROGRAM_DIR));
  configProgram.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(chinese);
  ASSERT_TRUE(configProgram.SaveBackAllProfileSettingInfo());
  EXPECT_EQ(w->PopupMenu().actions()[0]->text(), QString("Config"));
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_LANGUAGE_CHANGED, 0, 0);
  EXPECT_EQ(dm_->FAllProfileSettingInfo.CurrentLanguage, chinese);
  const auto actions = w->PopupMenu().actions();
  EXPECT_NE(actions[0]->text(), QString("Config"));
  EXPECT_EQ(actions[0]->text(), w->Language().Translate("Config"));
  EXPECT_EQ(actions[2]->text(), w->Language().Translate("Exit"));
}

// A click on the tray icon raises the running configuration program, or starts the one of
// the monitor's folder, from that folder, when none runs.
TEST_F(MonitorWindowTest, TrayClickRaisesTheConfigurationProgramOrStartsItFromTheMonitorsFolder) {
  auto w = MakeWindow();
  ASSERT_TRUE(w->TrayIcon().OnClick);
  {
    ConfigPeer peer;
    w->TrayIcon().OnClick();
    EXPECT_TRUE(WaitFor([&] { return peer.Count("raise") == 1; }, 5s));
  }
  ASSERT_TRUE(WaitFor([] { return !platform::FindWindow(ConfigWindowClassName); }, 5s));

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quorv-mon-folder-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path started = folder / "started";
  {
    std::ofstream program(folder / "QUORV");
    program << "#!/bin/sh\npwd > \"$(dirname \"$0\")/started.tmp\" && mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n";
  }
  std::filesystem::permissions(folder / "QUORV", std::filesystem::perms::owner_all);
  platform::SetProgramFolderForTesting(folder);
  w->TrayIcon().OnClick();
  const bool ran = WaitFor([&] { return std::filesystem::exists(started); }, 5s);
  platform::SetProgramFolderForTesting({});
  ASSERT_TRUE(ran) << "the configuration program of the monitor's folder was not started";
  std::string workingFolder = test::ReadTextFile(started.string());
  while (!workingFolder.empty() && workingFolder.back() == '\n') workingFolder.pop_back();
  EXPECT_EQ(std::filesystem::canonical(workingFolder), std::filesystem::canonical(folder));
  std::filesystem::remove_all(folder);
}

// The wheel hook runs while the current profile gives a wheel direction another function,
// and stops when the wheel keeps its own functions again.
TEST_F(MonitorWindowTest, WheelHookStartsAndStopsWithTheWheelEntries) {
  test::ScriptedHookLibrary script;
  auto w = MakeWindow();
  const auto wheel = [&script] {
    TMSLLHOOKSTRUCT m{};
    m.mouseData = static_cast<std::uint32_t>(120) << 16;
    return script.PlayMouse(kWM_MOUSEWHEEL, m);
  };
  const auto storeWheelUp = [](std::uint16_t row) {
    TDM configProgram(std::filesystem::path(QUORV_PROGRAM_DIR));
    configProgram.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo[0].FunctionGroup = 1;
    configProgram.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo[0].FunctionIndex = row;
    ASSERT_TRUE(configProgram.SaveCurrentProfileInfoToRegistry());
    ASSERT_TRUE(configProgram.SaveBackAllProfileSettingInfo());
  };
  w->SetupWheelHooks();
  EXPECT_EQ(wheel(), -1) << "the factory wheel needs no hook";

  storeWheelUp(5);  // wheel up gives another function
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 0, 0);
  EXPECT_NE(wheel(), -1) << "the wheel hook runs";

  storeWheelUp(0);  // back to its own function
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 0, 0);
  EXPECT_EQ(wheel(), -1) << "the wheel hook stopped";
}

// The window that tells of damaged data wears the dark skin in the monitor as in the
// configuration program: its detail box is dark with light text, not the desktop's white
// box with black text.
TEST_F(MonitorWindowTest, TheReportOfDamagedDataShowsItsDetailInTheDarkSkin) {
  const QPalette before = QApplication::palette();
  test::TestHome home;
  ASSERT_NO_FATAL_FAILURE(test::DamageStoredSettings());
  TDM dm(QUORV_PROGRAM_DIR);
  auto window = std::make_unique<TQUORVMONMAIN>(dm, RecordingParts(rec_));
  ShowStoreNotices(dm, window->Language(), window->LanguageFileError());
  ASSERT_TRUE(test::WaitFor([] { return !test::ShownReports().empty(); }, std::chrono::seconds(5)));
  QPointer<TFrmDialog> shown = test::ShownReports().back();
  auto* details = shown->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
  ASSERT_NE(details, nullptr);
  ASSERT_FALSE(details->toPlainText().isEmpty());
  const QImage box = details->viewport()->grab().toImage();
  int light = 0, dark = 0;
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) {
      const int grey = qGray(box.pixel(x, y));
      if (grey > 170) ++light;
      if (grey < 60) ++dark;
    }
  const int all = box.width() * box.height();
  EXPECT_GT(dark, all * 3 / 4) << "the box's ground is dark";
  EXPECT_GT(light, 20) << "its text is light";
  EXPECT_LT(light, all / 4);
  delete shown.data();
  window.reset();
  QApplication::setPalette(before);
}

// Beside its window the monitor speaks the window's language: the box of a missing hook
// library (its caption, text and button), shown once the window is whole and answered with
// Return, and the buttons of its report windows.
TEST_F(MonitorWindowTest, WhatItShowsBesideTheWindowSpeaksTheStoredLanguage) {
  platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);  // the shipped ui.local
  platform::ForgetUnreadableFilesForTesting();
  TuiLanguage order(nullptr);  // ui.local's languages, then the tray's own
  ASSERT_TRUE(order.LoadFromStream(TrayLanguageTable()));
  struct Case {
    const char* language;
    const char* title;
    const char* text;
    const char* button;
  };
  const Case cases[] = {
      {"0409", "Error", "libuiHook.so can not be found!", "OK"},
      {"0407", "Fehler", "libuiHook.so wurde nicht gefunden!", "OK"},
      {"0804", "错误", "找不到 libuiHook.so！", "确定"},
      {"CH", "错误", "找不到 libuiHook.so！", "确定"},
  };
  InstallPlatformReports();
  TuiHook::SetLibraryPath(QUORV_TEST_PROGRAM_DIR "/no-such-libuiHook.so");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const int index = order.GetLanguageIndexByShortID(QString::fromLatin1(c.language));
    ASSERT_GE(index, 0);
    dm_->FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(index);
    test::TShownMessage shown;
    test::ModalAnswers answers;
    answers.Then(test::RecordMessage(shown, test::PressKey(Qt::Key_Return)));
    auto w = MakeWindow();
    EXPECT_TRUE(answers.Seen().isEmpty()) << "no box while the window is being made";
    ASSERT_TRUE(WaitFor([&] { return answers.AllUsed(); }, 5s));
    EXPECT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 5s)) << "Return answers the box";
    EXPECT_EQ(answers.Unanswered(), 0);
    EXPECT_EQ(shown.Title, QString::fromUtf8(c.title));
    EXPECT_EQ(shown.Text, QString::fromUtf8(c.text));
    EXPECT_EQ(shown.Button, QString::fromUtf8(c.button));

    const std::filesystem::path icon = home_.Root() / "images" / c.language / "icons" / "logo.ico";  // new each case
    platform::NoteUnreadableFile(icon, icon.string() + " is not a regular file", "the built-in icon is used");
    ShowUnreadableFiles(w->Language());
    ASSERT_TRUE(WaitFor([] { return !test::ShownReports().empty(); }, 5s));
    TFrmDialog* report = test::ShownReports().back();
    EXPECT_TRUE(test::FindButton(report, QString::fromUtf8(c.button))) << "the report window's button";
    delete report;
  }
  TuiHook::SetLibraryPath("");
  TuiHook::SetErrorReporter({});
  platform::ForgetUnreadableFilesForTesting();
  platform::SetProgramFolderForTesting({});
}

class MonitorWithMouseTest : public MonitorWindowTest {
 protected:
  void SetUp() override {
    MonitorWindowTest::SetUp();
    platform::InstallDefaultHidBackends();
    mouse_ = std::make_unique<test::VirtualMouseProcess>();
  }
  std::unique_ptr<test::VirtualMouseProcess> mouse_;
};

TEST_F(MonitorWithMouseTest, ArrivalBurstGivesOneCheckAfterTheLastArrival) {
  auto w = MakeWindow();
  std::vector<std::chrono::steady_clock::time_point> checks;
  w->OnDeviceChecked = [&] { checks.push_back(std::chrono::steady_clock::now()); };
  PumpEvents(1700ms);  // past the arrival the event component raises itself after start
  std::chrono::steady_clock::time_point last;
  for (int i = 0; i < 3; ++i) {
    if (i) PumpEvents(200ms);
    w->uiHIDEvent1DeviceArrival();
    last = std::chrono::steady_clock::now();
  }
  EXPECT_TRUE(checks.empty());
  ASSERT_TRUE(WaitFor([&] { return !checks.empty(); }, 5s));
  PumpEvents(500ms);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_GE(checks[0] - last, 1500ms);
  // The check found the mouse: readers run, the level was read and the table sent.
  EXPECT_EQ(rec_.Count(IOCTL_SET_CPI_UNIT), 1);
  EXPECT_GE(w->HidData().RunningReaderCount(), 1u);
}

// The session the configuration program asks for after each Apply (start, the level's read,
// end: four reports) finds and opens the mouse once, and reads the level the mouse is on.
TEST_F(MonitorWithMouseTest, TheLevelSessionAfterAnApplyFindsAndOpensTheMouseOnce) {
  auto w = std::make_unique<TQUORVMONMAIN>(*dm_, TQUORVMONMAIN::TParts{std::make_unique<FakeTray>(), {}, {}});
  bool checked = false;
  w->OnDeviceChecked = [&] { checked = true; };
  ASSERT_TRUE(WaitFor([&] { return checked; }, 8s));  // the start's own check is not counted
  mouse_->Event(2, 4);                                 // the level changes on the mouse

  const auto before = platform::GetHidAccessCounters();
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 2, dm_->ProfileIndex());
  const auto cost = platform::GetHidAccessCounters() - before;
  EXPECT_EQ(cost.Enumerations, 1u);
  EXPECT_EQ(cost.Opens, 1u);
  EXPECT_EQ(w->CurrentCpiIndex(), 4);
  EXPECT_EQ(w->HidData().KeptOpenCount(), 0u);  // closed with the session
}

TEST_F(MonitorWithMouseTest, ExitAsksTheConfigurationProgramToEndAndReleasesTheTable) {
  ConfigPeer peer;
  auto w = std::make_unique<TQUORVMONMAIN>(*dm_, TQUORVMONMAIN::TParts{std::make_unique<FakeTray>(), {}, {}});
  w->ApplyCpiUnit();
  ASSERT_EQ(mouse_->Driver().rfind("cpi-unit 99 14 01 00", 0), 0u) << mouse_->Driver();
  w->Exit1Click();
  w.reset();  // the window goes with the event loop's end
  EXPECT_TRUE(WaitFor([&] { return peer.Count("7036 0 0") == 1; }, 5s));
  EXPECT_EQ(mouse_->Driver().rfind("cpi-unit 99 14 00 00", 0), 0u) << mouse_->Driver();
}

TEST_F(MonitorWithMouseTest, ReleaseWithoutAnyBuildSendsZeros) {
  auto w = std::make_unique<TQUORVMONMAIN>(*dm_, TQUORVMONMAIN::TParts{std::make_unique<FakeTray>(), {}, {}});
  w.reset();
  std::string zeros = "cpi-unit";
  for (int i = 0; i < 238; ++i) zeros += " 00";
  EXPECT_EQ(mouse_->Driver().substr(0, zeros.size()), zeros);
}

// The mouse as an in-process collection, where a handle can be made to fail between two
// reports of a session.
class MonitorWithFakeMouseTest : public MonitorWindowTest {
 protected:
  void SetUp() override {
    MonitorWindowTest::SetUp();
    fake_ = test::FakeHidBackend::Install();
    mouse_ = fake_->Add("mouse", {"HID\\VID_04D9&PID_FA50&MI_01&Col01"}, {0x0001, 0xFFA0, 8, 0, 64});
  }
  void TearDown() override { fake_->Uninstall(); }
  // What reached the mouse after the first `from` reports: the command byte and its first argument.
  std::vector<std::pair<int, int>> CommandsSince(std::size_t from) {
    std::vector<std::pair<int, int>> commands;
    const auto written = fake_->Written(mouse_);
    for (std::size_t i = from; i < written.size(); ++i) commands.emplace_back(written[i][1], written[i][2]);
    return commands;
  }
  std::shared_ptr<test::FakeHidBackend> fake_;
  std::string mouse_;
};

// The mouse goes and comes back between the session's start and its read: the handle the
// start opened is dead. The read fails on it and drops it, and the session's end finds the
// mouse again; the next session opens it once again.
TEST_F(MonitorWithFakeMouseTest, AHandleThatFailsInTheSessionIsDroppedAndTheMouseFoundAgain) {
  bool pullOut = false;
  auto parts = RecordingParts(rec_);
  parts.Device.SendSessionCommand = [&](TuiHIDData& hid, std::uint8_t phase) {
    const platform::WinError result = SendSessionCommand(hid, phase);
    if (phase == 0 && pullOut) {
      fake_->Unplug(mouse_);
      fake_->Replug(mouse_);
    }
    return result;
  };
  parts.Device.ReadCurrentCPIIndex = [](TuiHIDData& hid, std::int32_t profile, std::int32_t& level) {
    return ReadCurrentCPIIndex(hid, profile, level);
  };
  auto w = std::make_unique<TQUORVMONMAIN>(*dm_, std::move(parts));
  bool checked = false;
  w->OnDeviceChecked = [&] { checked = true; };
  ASSERT_TRUE(WaitFor([&] { return checked; }, 8s));
  // The check's reader holds a handle of its own; only the session's handles are looked at.
  w->HidData().HidStopRead();
  ASSERT_TRUE(WaitFor([&] { return w->HidData().RunningReaderCount() == 0; }, 2s));

  pullOut = true;
  std::size_t sent = fake_->Written(mouse_).size();
  auto before = platform::GetHidAccessCounters();
  w->RefreshCurrentCpiIndex();
  auto cost = platform::GetHidAccessCounters() - before;
  EXPECT_EQ(cost.Enumerations, 2u);
  EXPECT_EQ(cost.Opens, 2u);
  EXPECT_EQ(CommandsSince(sent), (std::vector<std::pair<int, int>>{{0x0B, 0}, {0x0B, 1}}));
  EXPECT_EQ(w->HidData().KeptOpenCount(), 0u);

  pullOut = false;
  sent = fake_->Written(mouse_).size();
  before = platform::GetHidAccessCounters();
  w->RefreshCurrentCpiIndex();
  cost = platform::GetHidAccessCounters() - before;
  EXPECT_EQ(cost.Enumerations, 1u);
  EXPECT_EQ(cost.Opens, 1u);
  // The read's request carries the CPI block's address of profile slot 0 (64).
  EXPECT_EQ(CommandsSince(sent), (std::vector<std::pair<int, int>>{{0x0B, 0}, {0x08, 64}, {0x0B, 1}}));
  EXPECT_EQ(fake_->OpenHandles(mouse_), 0u);
}

}  // namespace
}  // namespace quorv
