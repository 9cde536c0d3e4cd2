// What the profile store costs the disk, counted by the platform's atomic writes and seen
// in the files themselves: a start with nothing changed writes nothing; an Apply of one
// edited profile writes its registry value and its file, each once; the steps of a linked
// CPI track bar are kept in memory, and the value and the file of each other profile are
// written once, and synced once, when the drag or burst of steps ends, however it ends.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/hid_backends_setup.h"
#include "platform/registry.h"
#include "platform/system_mouse_settings.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using platform::FileWriteCounters;
using platform::GetFileWriteCounters;
using test::MainFormFixture;

// Every file of the store (registry values, profile files, macro database) with what
// tells a replaced file from the one it replaced.
class StoreFiles {
 public:
  StoreFiles() : files_(Take()) {}
  // The files replaced or created since the snapshot.
  std::set<fs::path> Replaced() const {
    std::set<fs::path> replaced;
    for (const auto& [path, identity] : Take()) {
      const auto old = files_.find(path);
      if (old == files_.end() || old->second != identity) replaced.insert(path);
    }
    return replaced;
  }

 private:
  using Identity = std::pair<ino_t, std::int64_t>;
  static std::map<fs::path, Identity> Take() {
    std::map<fs::path, Identity> files;
    for (const fs::path& folder : {platform::ConfigHome(), platform::DocumentsFolder()}) {
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files[entry.path()] = {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
      }
    }
    return files;
  }
  std::map<fs::path, Identity> files_;
};

fs::path RegistryValueOf(TDM& dm, int profile) {
  const auto key = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, dm.ProfileGroup(profile).KeyPath(), false);
  return key->Folder() / (platform::EncodeRegistryName(dm.ProfileGroup(profile).FileName()) + ".value");
}

fs::path FileOf(TDM& dm, int profile) {
  return fs::path(dm.ProfileGroup(profile).FilePath()) / dm.ProfileGroup(profile).FileName();
}

QPoint Centre(const QWidget* widget) { return widget->rect().center(); }

// SAVE AS answered with a file name, as a person types it into the file dialog.
struct TScriptedSaveChooser : TProfileFileChooser {
  QString GetOpenFileName(const QString&, const QString&) override { return {}; }
  QString GetSaveFileName(const QString&, const QString&, const QString&) override { return Answer; }
  QString Answer;
};

class StoreWrites : public ::testing::Test {
 protected:
  StoreWrites() {
    platform::InstallDefaultHidBackends();
    previous_ = platform::InstallMouseSettings(std::make_shared<platform::RecordingMouseSettings>());
  }
  ~StoreWrites() override {
    TuiThread::JoinAll();
    platform::InstallMouseSettings(previous_);
  }

 private:
  // A store of the test's own: the drags below leave their table in it.
  test::TestHome home_;
  std::shared_ptr<platform::SystemMouseSettings> previous_;
};

TEST_F(StoreWrites, AStartWithNothingChangedWritesNothing) {
  { MainFormFixture first; }  // builds the store, then closes without a question
  for (int start = 2; start <= 3; ++start) {
    const StoreFiles files;
    const FileWriteCounters before = GetFileWriteCounters();
    {
      MainFormFixture again;
      again.Window->show();
      QCoreApplication::processEvents();
      EXPECT_TRUE(again.Reports.empty());
    }
    const FileWriteCounters cost = GetFileWriteCounters() - before;
    EXPECT_EQ(cost.Writes, 0u) << "start " << start;
    EXPECT_EQ(cost.Renames, 0u) << "start " << start;
    EXPECT_EQ(cost.Fsyncs, 0u) << "start " << start;
    EXPECT_EQ(files.Replaced(), std::set<fs::path>{}) << "start " << start;
  }
}

TEST_F(StoreWrites, ApplyWritesTheEditedProfileOnceToItsValueAndItsFile) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  ASSERT_TRUE(test::WaitFor([&] { return f.Window->BtnApply->isEnabled(); }));  // the mouse has arrived
  test::SendMouseClick(f.Window->BtnApply, Centre(f.Window->BtnApply));  // everything stored and sent once
  ASSERT_TRUE(f.Reports.empty());

  f.Window->TrackPointSpeed->setFocus();
  test::SendKeyClick(f.Window->TrackPointSpeed, Qt::Key_Right);
  const int current = f.DM->ProfileIndex();
  ASSERT_TRUE(f.DM->IsProfileChanged(current));

  const StoreFiles files;
  const FileWriteCounters before = GetFileWriteCounters();
  test::SendMouseClick(f.Window->BtnApply, Centre(f.Window->BtnApply));
  const FileWriteCounters cost = GetFileWriteCounters() - before;
  EXPECT_TRUE(f.Reports.empty());
  EXPECT_FALSE(f.DM->IsProfileChanged(current));  // it went to the mouse

  EXPECT_EQ(files.Replaced(), (std::set<fs::path>{RegistryValueOf(*f.DM, current), FileOf(*f.DM, current)}));
  EXPECT_EQ(cost.Writes, 2u);
  EXPECT_EQ(cost.Renames, 2u);
  EXPECT_EQ(cost.Fsyncs, 4u);  // each file and its folder
}

// The files a CPI edit replaces: the registry value and the file of every other profile.
std::set<fs::path> OtherProfilesFiles(TDM& dm) {
  std::set<fs::path> others;
  for (int p = 0; p < kProfileCount; ++p) {
    if (p == dm.ProfileIndex()) continue;
    others.insert(RegistryValueOf(dm, p));
    others.insert(FileOf(dm, p));
  }
  return others;
}

std::size_t FoldersOf(const std::set<fs::path>& files) {
  std::set<fs::path> folders;
  for (const fs::path& file : files) folders.insert(file.parent_path());
  return folders.size();
}

// Whether every other profile's value and file hold what its stream holds now.
bool StoreIsCurrent(TDM& dm) {
  for (int p = 0; p < kProfileCount; ++p) {
    if (p == dm.ProfileIndex()) continue;
    const auto& stream = dm.ProfileGroup(p).Stream();
    if (platform::ReadWholeFile(RegistryValueOf(dm, p)) != stream || platform::ReadWholeFile(FileOf(dm, p)) != stream)
      return false;
  }
  return true;
}

// The store's bytes of every other profile's value and file, to see that a drag leaves
// them alone until it ends.
std::map<fs::path, std::optional<std::vector<std::uint8_t>>> StoredBytes(const std::set<fs::path>& files) {
  std::map<fs::path, std::optional<std::vector<std::uint8_t>>> bytes;
  for (const fs::path& file : files) bytes[file] = platform::ReadWholeFile(file);
  return bytes;
}

// What a drag or burst cost once it ended: each file it changed written once, with the
// last step's bytes; flushed once each and each folder synced once.
void ExpectEachChangedFileWrittenAndSyncedOnce(TDM& dm, const std::set<fs::path>& others, const FileWriteCounters& cost) {
  EXPECT_EQ(cost.Writes, others.size());
  EXPECT_EQ(cost.Renames, others.size());
  EXPECT_EQ(cost.Bytes, others.size() * sizeof(TMouseProfileInfo));
  EXPECT_EQ(cost.Fsyncs, others.size() + FoldersOf(others));
  EXPECT_TRUE(StoreIsCurrent(dm));
}

TEST_F(StoreWrites, ABurstOfKeyStepsOnALinkedCPITrackBarWritesEachChangedFileOnceAfterTheLast) {
  MainFormFixture f;
  f.Window->show();
  test::SendMouseClick(f.Window->BtnCPI, Centre(f.Window->BtnCPI));
  TSkinTrackBar* track = f.Window->TrackCPIX[0];
  track->setFocus();

  const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
  const auto stored = StoredBytes(others);
  const StoreFiles files;
  const FileWriteCounters before = GetFileWriteCounters();
  for (int step = 1; step <= 3; ++step) {
    test::SendKeyClick(track, Qt::Key_Right);
    const FileWriteCounters cost = GetFileWriteCounters() - before;
    EXPECT_EQ(cost.Writes, 0u) << "step " << step;
    EXPECT_EQ(cost.Fsyncs, 0u) << "step " << step;
  }
  EXPECT_EQ(StoredBytes(others), stored);
  // The burst ends with a pause of the steps.
  ASSERT_TRUE(test::WaitFor([&] { return (GetFileWriteCounters() - before).Renames == others.size(); }));
  EXPECT_EQ(files.Replaced(), others);
  ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, GetFileWriteCounters() - before);
  EXPECT_TRUE(f.Reports.empty());
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.CPIState[0].CPIY, 1150);  // linked: Y followed
}

// Presses the linked level-1 X bar of the DPI page and moves it up by 100 pixels; the
// number of steps the bar took.
int DragLinkedBarUp(MainFormFixture& f, bool release) {
  test::SendMouseClick(f.Window->BtnCPI, Centre(f.Window->BtnCPI));
  TSkinTrackBar* track = f.Window->TrackCPIX[0];
  EXPECT_TRUE(f.Window->CheckCPI[0]->isChecked());
  const int x = track->width() / 2, from = track->height() - 40;
  int steps = 0;
  const auto counting = QObject::connect(track, &QAbstractSlider::valueChanged, [&steps] { ++steps; });
  test::SendMousePress(track, {x, from});
  for (int y = from - 1; y >= from - 100; --y) test::SendMouseMove(track, {x, y});
  if (release) test::SendMouseRelease(track, {x, from - 100});
  QObject::disconnect(counting);
  return steps;
}

TEST_F(StoreWrites, ALinkedCPIDragWritesEachFileItChangedOnceWhenTheBarIsReleased) {
  MainFormFixture f;
  f.Window->show();
  const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
  const auto stored = StoredBytes(others);
  const FileWriteCounters before = GetFileWriteCounters();
  TSkinTrackBar* track = f.Window->TrackCPIX[0];
  ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);
  EXPECT_TRUE(track->isSliderDown());
  const FileWriteCounters during = GetFileWriteCounters() - before;
  EXPECT_EQ(during.Writes, 0u);
  EXPECT_EQ(during.Fsyncs, 0u);
  EXPECT_EQ(StoredBytes(others), stored) << "nothing is written while the bar moves";

  test::SendMouseRelease(track, {track->width() / 2, track->height() - 140});
  ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, GetFileWriteCounters() - before);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.Reports.empty());
}

// A report window that opens in the middle of a drag takes the bar's release: the drag
// ends when it opens, with every file it changed stored and synced while the report is
// up. The bar lets go, and a SAVE AS afterwards is written and synced as ever.
TEST_F(StoreWrites, ADragEndedByAModalReportStoresItsFilesAndASaveAsAfterItSyncs) {
  MainFormFixture f;
  f.Window->show();
  const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
  const FileWriteCounters before = GetFileWriteCounters();
  ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);

  std::optional<FileWriteCounters> whileShown;
  bool currentWhileShown = false;
  test::ModalAnswers answers;
  answers.Then(test::Inspect(
      [&](QWidget*) {
        whileShown = GetFileWriteCounters() - before;
        currentWhileShown = StoreIsCurrent(*f.DM);
      },
      test::ClickButton(QStringLiteral("OK"))));
  QTimer::singleShot(0, [] { ShowReportDialog(QStringLiteral("WARNING"), QStringLiteral("A REPORT"), {}); });
  ASSERT_TRUE(test::WaitFor([&] { return answers.AllUsed() && !QApplication::activeModalWidget(); }));
  ASSERT_TRUE(whileShown);
  ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, *whileShown);
  EXPECT_TRUE(currentWhileShown);
  EXPECT_FALSE(f.Window->TrackCPIX[0]->isSliderDown()) << "the bar still follows a mouse that let go";

  const auto chooser = std::make_shared<TScriptedSaveChooser>();
  chooser->Answer = QString::fromStdString((platform::DocumentsFolder() / "after-drag.pfd").string());
  SetProfileFileChooser(chooser);
  const FileWriteCounters saveBefore = GetFileWriteCounters();
  test::SendMouseClick(f.Window->BtnSave, Centre(f.Window->BtnSave));
  SetProfileFileChooser(nullptr);
  const FileWriteCounters saveAs = GetFileWriteCounters() - saveBefore;
  EXPECT_EQ(saveAs.Renames, 1u);
  EXPECT_EQ(saveAs.Fsyncs, 2u);  // the file before its rename, then its folder
  EXPECT_EQ(platform::ReadWholeFile(chooser->Answer.toStdString()), f.DM->ProfileGroup(f.DM->ProfileIndex()).Stream());
  EXPECT_TRUE(f.Reports.empty());
}

// A window that loses the focus in the middle of a drag (another window is activated) may
// never see the release: the drag ends there, its files stored, and the bar lets go.
TEST_F(StoreWrites, ADragEndsWhenTheWindowLosesTheFocus) {
  MainFormFixture f;
  f.Window->show();
  f.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Window.get()));
  const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
  const FileWriteCounters before = GetFileWriteCounters();
  ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);
  EXPECT_EQ((GetFileWriteCounters() - before).Writes, 0u);

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, GetFileWriteCounters() - before);
  EXPECT_FALSE(f.Window->TrackCPIX[0]->isSliderDown());
}

// A profile key pressed on the mouse in the middle of a drag reaches the window as the
// monitor's choice; the monitor then reads the chosen profile from the store. The drag's
// table is stored before the switch is told, so the monitor reads it.
TEST_F(StoreWrites, AProfileChosenOnTheMouseInTheMiddleOfADragFindsTheDragsTableStored) {
  MainFormFixture f;
  f.Window->show();
  ASSERT_TRUE(f.Window->IsRegisteredOnMessageBus());
  ASSERT_NE(f.DM->ProfileIndex(), 0);
  ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);
  const std::uint16_t dragged = f.DM->FCurrentProfileInfo.ConfigInfo.CPIState[0].CPIX;

  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SELECT_PROFILE, 0, 0);
  ASSERT_TRUE(test::WaitFor([&] { return f.DM->ProfileIndex() == 0; }));
  for (const fs::path& place : {RegistryValueOf(*f.DM, 0), FileOf(*f.DM, 0)}) {
    const auto bytes = platform::ReadWholeFile(place);
    ASSERT_TRUE(bytes && bytes->size() == sizeof(TMouseProfileInfo)) << place;
    auto record = std::make_unique<TMouseProfileInfo>();
    std::memcpy(record.get(), bytes->data(), sizeof *record);
    EXPECT_EQ(record->ConfigInfo.CPIState[0].CPIX, dragged) << place;
  }
  EXPECT_TRUE(f.Reports.empty());
}

// The window closed in the middle of a drag (by the desktop: the drag holds the mouse)
// stores what the drag changed first. On a full disk that is told with the files and the
// reason before the question whether to save, the stored files keep their old bytes and
// the profiles stay changed.
TEST_F(StoreWrites, ClosingTheWindowInTheMiddleOfADragStoresItsFilesOrTellsWhyNot) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "full disk" : "room on the disk");
    test::TestHome home;
    MainFormFixture f;
    f.Window->show();
    const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
    const auto stored = StoredBytes(others);
    ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);
    if (fullDisk) platform::SetWriteFaultForTesting([](const fs::path&) { return ENOSPC; });

    QString told;
    test::ModalAnswers answers;
    if (fullDisk) {
      answers.Then(test::Inspect(
          [&told](QWidget* dialog) {
            if (auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"))) told = details->toPlainText();
          },
          test::ClickButton(QStringLiteral("OK"))));
    }
    answers.Then(test::ClickButton(QStringLiteral("CANCEL")));  // the question: do not save again
    const FileWriteCounters before = GetFileWriteCounters();
    f.Window->close();
    platform::SetWriteFaultForTesting({});
    EXPECT_TRUE(answers.AllUsed());
    EXPECT_EQ(answers.Seen().size(), fullDisk ? 2 : 1);
    if (fullDisk) {
      for (int p = 0; p < kProfileCount; ++p) {
        if (p == f.DM->ProfileIndex()) continue;
        const QString name = QStringLiteral("Profile%1.pfd").arg(p + 1);
        EXPECT_TRUE(told.contains(name + QStringLiteral(" (registry)")) && told.contains(name + QStringLiteral(" (file)")))
            << told.toStdString();
      }
      EXPECT_TRUE(told.contains(QString::fromLatin1(std::strerror(ENOSPC)))) << told.toStdString();
      EXPECT_EQ(StoredBytes(others), stored);
      for (int p = 0; p < kProfileCount; ++p) {
        if (p != f.DM->ProfileIndex()) {
          EXPECT_TRUE(f.DM->IsProfileChanged(p)) << p;
        }
      }
    } else {
      ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, GetFileWriteCounters() - before);
    }
  }
}

// The desktop session ends in the middle of a drag. The drag's files are stored and synced
// without a window, whether or not the session manager lets the program interact; a save
// that fails then is logged, and shown in the save report only where it may interact.
TEST_F(StoreWrites, TheSessionEndingInTheMiddleOfADragStoresItsFilesAndShowsAFailureOnlyWhereItMayInteract) {
  struct Case {
    const char* name;
    bool fullDisk;
    bool mayInteract;
  };
  for (const Case& c : {Case{"stored, may not interact", false, false}, Case{"stored, may interact", false, true},
                        Case{"full disk, may not interact", true, false}, Case{"full disk, may interact", true, true}}) {
    SCOPED_TRACE(c.name);
    test::TestHome home;
    MainFormFixture f;
    f.Window->show();
    const std::set<fs::path> others = OtherProfilesFiles(*f.DM);
    const auto stored = StoredBytes(others);
    ASSERT_GE(DragLinkedBarUp(f, /*release=*/false), 10);
    if (c.fullDisk) platform::SetWriteFaultForTesting([](const fs::path&) { return ENOSPC; });

    QString told;
    test::ModalAnswers answers;
    const bool reported = c.fullDisk && c.mayInteract;
    if (reported) {
      answers.Then(test::Inspect(
          [&told](QWidget* dialog) {
            if (auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"))) told = details->toPlainText();
          },
          test::ClickButton(QStringLiteral("OK"))));
    }
    const FileWriteCounters before = GetFileWriteCounters();
    {
      const test::LoggedWarnings log;
      f.Window->CommitSessionData(c.mayInteract);
      platform::SetWriteFaultForTesting({});
      QCoreApplication::processEvents();
      EXPECT_EQ(!test::LoggedWarnings::Lines().filter(QStringLiteral("not saved: ")).isEmpty(), c.fullDisk)
          << test::LoggedWarnings::Lines().join(u'\n').toStdString();
      if (c.fullDisk) {
        EXPECT_FALSE(test::LoggedWarnings::Lines().filter(QString::fromLatin1(std::strerror(ENOSPC))).isEmpty());
      }
    }
    EXPECT_TRUE(answers.AllUsed());
    EXPECT_EQ(answers.Seen().size(), reported ? 1 : 0) << answers.Seen().join(u',').toStdString();
    EXPECT_TRUE(f.Reports.empty());
    if (c.fullDisk) {
      EXPECT_EQ(StoredBytes(others), stored);
      if (reported) {
        EXPECT_TRUE(told.contains(QString::fromLatin1(std::strerror(ENOSPC)))) << told.toStdString();
      }
    } else {
      ExpectEachChangedFileWrittenAndSyncedOnce(*f.DM, others, GetFileWriteCounters() - before);
    }
  }
}

// The mouse is on another CPI level than the store says: Apply stores the mouse's level in
// the profile's registry value and in its file alike, and waits for the disk once per file
// and once per folder.
TEST_F(StoreWrites, AnApplyThatFindsTheMouseOnAnotherLevelStoresItInTheValueAndTheFileAndSyncsEachOnce) {
  test::VirtualMouseProcess mouse;
  MainFormFixture f;
  f.Window->show();
  ASSERT_TRUE(test::WaitFor([&] { return f.Window->BtnApply->isEnabled(); }));  // the mouse has arrived
  const int current = f.DM->ProfileIndex();
  const std::int32_t stored = f.DM->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex;
  const std::int32_t level = stored == 2 ? 3 : 2;
  mouse.Event(2, level);  // the mouse's own current level, changed on the mouse

  const StoreFiles files;
  const FileWriteCounters before = GetFileWriteCounters();
  test::SendMouseClick(f.Window->BtnApply, Centre(f.Window->BtnApply));
  const FileWriteCounters cost = GetFileWriteCounters() - before;
  EXPECT_TRUE(f.Reports.empty());

  auto record = std::make_unique<TMouseProfileInfo>();
  for (const fs::path& place : {RegistryValueOf(*f.DM, current), FileOf(*f.DM, current)}) {
    const auto bytes = platform::ReadWholeFile(place);
    ASSERT_TRUE(bytes && bytes->size() >= sizeof *record) << place;
    std::memcpy(record.get(), bytes->data(), sizeof *record);
    EXPECT_EQ(record->ConfigInfo.CurrentCPIIndex, level) << place;
  }
  const std::set<fs::path> replaced = files.Replaced();
  EXPECT_TRUE(replaced.count(RegistryValueOf(*f.DM, current)) && replaced.count(FileOf(*f.DM, current)));
  EXPECT_EQ(cost.Fsyncs, replaced.size() + FoldersOf(replaced));
  EXPECT_FALSE(f.DM->IsProfileChanged(current));
}

}  // namespace
}  // namespace quorv
