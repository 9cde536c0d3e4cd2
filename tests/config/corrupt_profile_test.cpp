// A profile whose indexes point outside their tables (a damaged registry value or profile
// file) must not bring the main window down: it either reports a range error or falls
// back, both at start and when the profile arrives through LOAD FILE.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/skin_button.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "platform/hid_backends_setup.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"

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

TEST(CorruptProfile, ADamagedButtonCountStillOpensTheWindow) {
  test::TestHome home;
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.ButtonCount = 1000; });
  f.Window->show();
  ExerciseWindow(f);
}

TEST(CorruptProfile, WindowStartsOrReportsOnEveryOutOfRangeIndex) {
  for (const TCorruption& corruption : Corruptions()) {
    test::TestHome home;
    std::unique_ptr<MainFormFixture> f;
    try {
      f = std::make_unique<MainFormFixture>([&](TDM& dm) { corruption.Apply(dm.FCurrentProfileInfo.ConfigInfo); });
    } catch (const ERangeError&) {
      continue;  // the program start reports it as a range error
    }
    f->Window->show();
    ExerciseWindow(*f);
    SUCCEED() << corruption.Name;
  }
}

class ScriptedChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString&, const QString&) override { return answer; }
  QString GetSaveFileName(const QString&, const QString&, const QString&) override { return answer; }
  QString answer;
};

TEST(CorruptProfile, LoadFileIntoARunningWindowNeverCrashes) {
  platform::InstallDefaultHidBackends();
  auto chooser = std::make_shared<ScriptedChooser>();
  SetProfileFileChooser(chooser);
  for (const TCorruption& corruption : Corruptions()) {
    test::TestHome home;
    MainFormFixture f;
    f.Window->show();
    TMouseProfileInfo bad = f.DM->FCurrentProfileInfo;
    corruption.Apply(bad.ConfigInfo);
    QDir().mkpath(f.Window->FProfilePath);
    chooser->answer = QDir(f.Window->FProfilePath).filePath(QStringLiteral("bad.pfd"));
    QFile file(chooser->answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(&bad), sizeof bad);
    file.close();
    {
      test::ModalAnswers answers;
      answers.Then(test::ClickButton("OK"));
      f.Window->BtnLoad->click();
    }
    ExerciseWindow(f);
    // The next start reads whatever the load stored.
    f.Window.reset();
    try {
      MainFormFixture again;
      again.Window->show();
      ExerciseWindow(again);
    } catch (const ERangeError&) {
    }
    SUCCEED() << corruption.Name;
  }
  SetProfileFileChooser(nullptr);
}

}  // namespace
}  // namespace quorv
