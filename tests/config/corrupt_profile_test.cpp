// A profile whose indexes point outside their tables (a damaged registry value or profile
// file) must not bring the main window down: it opens and shows what it can, APPLY sends
// the profile or refuses it with its reason, and the store holds what the window holds;
// the same when the profile arrives through LOAD FILE.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QFile>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_radio.h"
#include "config/menus/ui_menu_ex.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/registry.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;

struct TCorruption {
  const char* Name;
  std::function<void(TMOUSECONFIGINFO&)> Apply;
};

const std::vector<TCorruption>& Corruptions() {
  static const std::vector<TCorruption> table = {
      {"FunctionIndex", [](TMOUSECONFIGINFO& c) {
         for (auto& e : c.ButtonFuncInfo) { e.MenuItemID = 0; e.FunctionIndex = 60000; }
         for (auto& e : c.VWheelButtonFuncInfo) { e.MenuItemID = 0; e.FunctionIndex = 60000; }
       }},
      {"MenuItemID", [](TMOUSECONFIGINFO& c) {
         const std::int32_t ids[] = {-5, 99, 999999, 1000000, 2147483647, 1099, 990199};
         int i = 0;
         for (auto& e : c.ButtonFuncInfo) e.MenuItemID = ids[i++ % std::size(ids)];
         for (auto& e : c.VWheelButtonFuncInfo) e.MenuItemID = ids[i++ % std::size(ids)];
       }},
      {"CurrentCPIIndex high", [](TMOUSECONFIGINFO& c) { c.CurrentCPIIndex = 1000000; }},
      {"CurrentCPIIndex negative", [](TMOUSECONFIGINFO& c) { c.CurrentCPIIndex = -3; }},
      {"SelectedLight", [](TMOUSECONFIGINFO& c) { c.SelectedLight = 77; }},
      {"ButtonCount negative", [](TMOUSECONFIGINFO& c) { c.ButtonCount = -1; }},
      {"ButtonCount high", [](TMOUSECONFIGINFO& c) { c.ButtonCount = 1000; }},
      {"CPILevel", [](TMOUSECONFIGINFO& c) { c.CPILevel = 60000; }},
  };
  return table;
}

// What a user does with the window: every refresh, every marker, Apply.
void ExerciseWindow(MainFormFixture& f) {
  RunGuarded([&] { f.Window->RefreshAllFromAllSettings(); });
  for (TSkinButton* marker : f.Window->FConfigButtonSet) {
    if (!marker) continue;
    test::ModalAnswers none;
    RunGuarded([&] { marker->click(); });
    QCoreApplication::processEvents();
  }
}

// The captions of the seven button markers and the two wheel markers, as shown.
std::vector<QString> MarkerCaptions(const TQUORVCFGMAIN& window) {
  std::vector<QString> captions;
  for (const TSkinButton* marker : window.FConfigButtonSet) captions.push_back(marker->text());
  for (int wheel = 0; wheel < 2; ++wheel) captions.push_back(window.FWheelConfigButtonSet[wheel]->text());
  return captions;
}

const std::vector<QString> kFactoryCaptions = {"LEFT CLICK", "RIGHT CLICK",      "MIDDLE BUTTON", "BACKWARD", "FORWARD",
                                               "FIRE KEY...", "DPI SWITCH CYCLE", "SCROLL UP",     "SCROLL DOWN"};

// Each button marker clicked as a person clicks it opens the function menu for its button
// (the wheel markers only show their functions).
void ClickEveryMarker(TQUORVCFGMAIN& window) {
  for (int b = 0; b < kButtonCount; ++b) {
    test::SendMouseClickInMiddle(window.FConfigButtonSet[b]);
    EXPECT_EQ(window.FSelectedButtonIndex, b);
    EXPECT_TRUE(window.UIMENUEX1->IsMenuOpen()) << "button " << b;
    window.UIMENUEX1->Items().CloseWholeMenu();
  }
}

// APPLY pressed with a mouse present: the texts of the message windows it showed.
std::vector<QString> PressApply(MainFormFixture& f) {
  std::vector<QString> shown;
  test::ModalAnswers answers;
  for (int i = 0; i < 3; ++i) {
    answers.Then(test::Inspect(
        [&shown](QWidget* w) {
          const auto* text = w->findChild<QLabel*>("LabelText");
          shown.push_back(text ? text->text() : w->windowTitle());
        },
        test::ClickButton("OK")));
  }
  f.Window->BtnApply->setEnabled(true);
  test::SendMouseClickInMiddle(f.Window->BtnApply);
  EXPECT_TRUE(test::WaitFor([&] { return f.Window->BtnApply->isEnabled(); }));
  TuiThread::JoinAll();
  return shown;
}

// The current profile as the store now holds it.
TMouseProfileInfo StoredCurrentProfile(const TDM& dm) {
  TMouseProfileInfo stored{};
  auto key = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, dm.FOptionsFromConfigFile.ProfileRegFolder, false);
  EXPECT_TRUE(key);
  if (!key) return stored;
  const auto bytes = key->ReadBinary("Profile" + std::to_string(dm.ProfileIndex() + 1) + ".pfd");
  EXPECT_TRUE(bytes && bytes->size() == sizeof stored);
  if (bytes && bytes->size() == sizeof stored) std::memcpy(&stored, bytes->data(), sizeof stored);
  return stored;
}

bool SameBytes(const TMouseProfileInfo& a, const TMouseProfileInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A count of buttons far beyond the seven: the window opens on what its seven markers can
// show, and APPLY saves the profile as it is but sends nothing, telling why.
TEST(CorruptProfile, ADamagedButtonCountStillOpensTheWindow) {
  test::TestHome home;
  platform::InstallDefaultHidBackends();
  test::VirtualMouseProcess mouse;
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.ButtonCount = 1000; });
  f.Window->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.Reports.empty());
  EXPECT_EQ(MarkerCaptions(*f.Window), kFactoryCaptions);
  ClickEveryMarker(*f.Window);
  mouse.Log(true);

  const std::vector<QString> shown = PressApply(f);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith("THESE SETTINGS CAN NOT BE WRITTEN TO THE MOUSE, NOTHING WAS SENT!")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("ButtonCount 1000 of profile 3 is above 7")) << shown[0].toStdString();
  EXPECT_TRUE(mouse.Log().empty()) << "nothing reached the mouse";
  const TMouseProfileInfo stored = StoredCurrentProfile(*f.DM);
  EXPECT_EQ(stored.ConfigInfo.ButtonCount, 1000);
  EXPECT_TRUE(SameBytes(stored, f.DM->FCurrentProfileInfo)) << "the profile is stored as the window holds it";
  EXPECT_TRUE(f.Reports.empty());
}

// Every index of a profile pointing outside its table: the window opens without a report,
// shows what it can (a function no menu knows has no caption; a current level out of range
// marks no level), every marker opens its menu, and APPLY either sends the profile (the
// mouse's own level read back into it) or refuses it before anything is sent. Either way
// the store ends holding exactly the profile the window holds.
TEST(CorruptProfile, WindowStartsOrReportsOnEveryOutOfRangeIndex) {
  platform::InstallDefaultHidBackends();
  const std::vector<QString> noCaptions(kFactoryCaptions.size());
  std::vector<QString> countBelowZero(kButtonCount, "Default");  // the markers keep the caption they were made with
  countBelowZero.insert(countBelowZero.end(), {"SCROLL UP", "SCROLL DOWN"});
  const struct {
    const char* name;
    std::vector<QString> captions;
    int levelShown;         // the current CPI level marked before APPLY; -1 none
    const char* refusal;    // part of the message of a refused APPLY; null when it is sent
    std::function<bool(const TMOUSECONFIGINFO&)> stored;  // the damaged field as stored after APPLY
  } expected[] = {
      {"FunctionIndex", noCaptions, 0, nullptr,
       [](const TMOUSECONFIGINFO& c) { return c.ButtonFuncInfo[6].FunctionIndex == 60000; }},
      {"MenuItemID", noCaptions, 0, nullptr, [](const TMOUSECONFIGINFO& c) { return c.ButtonFuncInfo[0].MenuItemID == -5; }},
      {"CurrentCPIIndex high", kFactoryCaptions, -1, nullptr,
       [](const TMOUSECONFIGINFO& c) { return c.CurrentCPIIndex == 0; }},  // the mouse's level
      {"CurrentCPIIndex negative", kFactoryCaptions, -1, nullptr,
       [](const TMOUSECONFIGINFO& c) { return c.CurrentCPIIndex == 0; }},
      {"SelectedLight", kFactoryCaptions, 0, nullptr, [](const TMOUSECONFIGINFO& c) { return c.SelectedLight == 77; }},
      {"ButtonCount negative", countBelowZero, 0, nullptr, [](const TMOUSECONFIGINFO& c) { return c.ButtonCount == -1; }},
      {"ButtonCount high", kFactoryCaptions, 0, "ButtonCount 1000 of profile 3 is above 7",
       [](const TMOUSECONFIGINFO& c) { return c.ButtonCount == 1000; }},
      {"CPILevel", kFactoryCaptions, 0, nullptr, [](const TMOUSECONFIGINFO& c) { return c.CPILevel == 60000; }},
  };
  ASSERT_EQ(std::size(expected), Corruptions().size());
  for (std::size_t i = 0; i < Corruptions().size(); ++i) {
    const TCorruption& corruption = Corruptions()[i];
    const auto& want = expected[i];
    ASSERT_STREQ(want.name, corruption.Name);
    SCOPED_TRACE(corruption.Name);
    test::TestHome home;
    test::VirtualMouseProcess mouse;
    MainFormFixture f([&](TDM& dm) { corruption.Apply(dm.FCurrentProfileInfo.ConfigInfo); });
    f.Window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.Reports.empty());
    EXPECT_EQ(MarkerCaptions(*f.Window), want.captions);
    for (int level = 0; level < 5; ++level) EXPECT_EQ(f.Window->DPIL[level]->isChecked(), level == want.levelShown) << level;
    ClickEveryMarker(*f.Window);
    mouse.Log(true);

    const std::vector<QString> shown = PressApply(f);
    if (want.refusal) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_TRUE(shown[0].contains(want.refusal)) << shown[0].toStdString();
      EXPECT_TRUE(mouse.Log().empty()) << "nothing reached the mouse";
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
      EXPECT_FALSE(mouse.Log().empty()) << "the profile reached the mouse";
    }
    const TMouseProfileInfo stored = StoredCurrentProfile(*f.DM);
    EXPECT_TRUE(want.stored(stored.ConfigInfo));
    EXPECT_TRUE(SameBytes(stored, f.DM->FCurrentProfileInfo)) << "the store holds what the window holds";
    EXPECT_TRUE(f.Reports.empty());
  }
}

class ScriptedChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString&, const QString&) override { return answer; }
  QString GetSaveFileName(const QString&, const QString&, const QString&) override { return answer; }
  QString answer;
};

// A profile file with a damaged field, loaded into a running window: a button count the
// markers cannot show is refused with the version message and changes nothing; any other
// damage is loaded and stored as it is, and the next start opens on it without a report.
TEST(CorruptProfile, LoadFileIntoARunningWindowRefusesOrStoresTheDamagedProfile) {
  platform::InstallDefaultHidBackends();
  auto chooser = std::make_shared<ScriptedChooser>();
  SetProfileFileChooser(chooser);
  for (const TCorruption& corruption : Corruptions()) {
    SCOPED_TRACE(corruption.Name);
    test::TestHome home;
    MainFormFixture f;
    f.Window->show();
    const TMouseProfileInfo before = f.DM->FCurrentProfileInfo;
    TMouseProfileInfo bad = before;
    corruption.Apply(bad.ConfigInfo);
    const bool refused = bad.ConfigInfo.ButtonCount < 0 || bad.ConfigInfo.ButtonCount > kButtonCount;
    QDir().mkpath(f.Window->FProfilePath);
    chooser->answer = QDir(f.Window->FProfilePath).filePath(QStringLiteral("bad.pfd"));
    QFile file(chooser->answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(&bad), sizeof bad);
    file.close();
    std::vector<QString> shown;
    {
      test::ModalAnswers answers;
      answers.Then(test::Inspect(
          [&shown](QWidget* w) {
            const auto* text = w->findChild<QLabel*>("LabelText");
            shown.push_back(text ? text->text() : w->windowTitle());
          },
          test::ClickButton("OK")));
      f.Window->BtnLoad->click();
    }
    EXPECT_EQ(shown, refused ? std::vector<QString>{"GAMING MOUSE PROFILE VERSION INCORRECT!"} : std::vector<QString>{});
    const TMouseProfileInfo& expected = refused ? before : bad;
    EXPECT_TRUE(SameBytes(f.DM->FCurrentProfileInfo, expected)) << "what the window holds";
    if (!refused) {
      EXPECT_TRUE(SameBytes(StoredCurrentProfile(*f.DM), expected)) << "what the store holds";
    }
    ExerciseWindow(f);
    EXPECT_TRUE(f.Reports.empty());
    // The next start reads whatever the load stored.
    f.Window.reset();
    MainFormFixture again;
    again.Window->show();
    ExerciseWindow(again);
    // A refused load stored nothing: the next start makes the factory profile afresh, whose
    // header holds the time it was made.
    EXPECT_EQ(std::memcmp(&again.DM->FCurrentProfileInfo.ConfigInfo, &expected.ConfigInfo, sizeof expected.ConfigInfo), 0)
        << "the next start";
    EXPECT_TRUE(again.Reports.empty());
  }
  SetProfileFileChooser(nullptr);
}

}  // namespace
}  // namespace quorv
