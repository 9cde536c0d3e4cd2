// The macro database met at start, built byte by byte: a database holding all 21 sets, one
// whose header contradicts its set slots, one longer than its image. The start must lose no
// stored macro: it writes nothing it need not write, keeps damaged bytes aside before it
// writes, and tells the user what it found damaged.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>
#include <vector>

#include "config/main_window/button_function_assignment.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/store_report_texts.h"
#include "ui/language/translate.h"
#include "core/macro_set_db.h"
#include "core/program_constants.h"
#include "core/text16.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::MainFormFixture;
using test::WaitFor;

constexpr std::size_t kImageSize = sizeof(TuiMacroSetDb);

std::size_t SetOffset(int set) { return 4 + 27840 * static_cast<std::size_t>(set); }
std::size_t MacroOffset(int set, int macro) { return SetOffset(set) + 64 + 896 * static_cast<std::size_t>(macro); }

void PutU16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void PutText(std::string& bytes, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) PutU16(bytes, at + 2 * i, static_cast<unsigned char>(text[i]));
}

std::string SetName(int set) { return "Set" + std::to_string(set + 1); }
std::string MacroName(int set, int macro) { return "S" + std::to_string(set + 1) + "M" + std::to_string(macro + 1); }

// An image whose header reads `count` over `sets` stored sets, set i holding i % 3 + 1
// macros with one key press and release each.
std::string Image(std::uint16_t count, int sets) {
  std::string image(kImageSize, '\0');
  PutU16(image, 0, count);
  for (int set = 0; set < sets; ++set) {
    PutText(image, SetOffset(set), SetName(set));
    const int macros = set % 3 + 1;
    PutU16(image, SetOffset(set) + 60, static_cast<std::uint16_t>(macros));
    for (int m = 0; m < macros; ++m) {
      const std::size_t at = MacroOffset(set, m);
      for (int a = 0; a < 2; ++a) {
        PutU16(image, at + 6 * a, 4);                                // a keyboard key
        PutU16(image, at + 6 * a + 2, static_cast<std::uint16_t>(1 - a));  // press, release
        image[at + 6 * a + 4] = static_cast<char>('A' + set);
      }
      PutU16(image, at + 768, 2);  // MacroListCount
      PutU16(image, at + 778, static_cast<std::uint16_t>(m));
      PutText(image, at + 782, MacroName(set, m));
      PutU16(image, at + 884, 261);  // Version
    }
  }
  return image;
}

struct TShownReport {
  QString Text;
  QString Details;
};

test::ModalAction Record(std::vector<TShownReport>& shown) {
  return test::Inspect(
      [&shown](QWidget* dialog) {
        auto* frame = qobject_cast<TFrmDialog*>(dialog);
        auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
        shown.push_back({frame ? frame->LabelText->text() : QString(), details ? details->toPlainText() : QString()});
      },
      test::ClickButton(QStringLiteral("OK")));
}

class MacroDatabaseStart : public ::testing::Test {
 protected:
  MacroDatabaseStart() {
    platform::InstallDefaultHidBackends();
    fs::create_directories(database.parent_path());
  }
  ~MacroDatabaseStart() override { TuiThread::JoinAll(); }

  // The files kept aside beside the database.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(database.parent_path())) {
      if (entry.path().filename().string().rfind("MacroSet.MSDB.damaged-", 0) == 0) kept.push_back(entry.path());
    }
    return kept;
  }

  test::TestHome home;
  const fs::path database = home.Documents() / "Profile" / "MacroDB" / "MacroSet.MSDB";
};

// All 21 sets stored, none of them "DefaultMacroSet": the start finds no room for it, so
// it works on the first set as it stands. Nothing is written at start, by an Apply that
// changes nothing, nor by closing; nothing is told, since nothing is damaged.
TEST_F(MacroDatabaseStart, AFullDatabaseIsNeitherChangedNorWrittenAtStart) {
  const std::string image = Image(21, 21);
  test::WriteFileBytes(database, image);
  {
    test::VirtualMouseProcess mouse;
    test::ModalAnswers none;
    MainFormFixture f;
    f.Window->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(test::ReadFileBytes(database), image) << "the start wrote the database";

    TuiMacroSetClass& store = *f.Window->FMacroSetClass;
    EXPECT_EQ(store.MacroSetCount(), 21);
    EXPECT_FALSE(store.MacroSetExist("DefaultMacroSet"));
    EXPECT_EQ(store.CurrentMacroSetIndex(), 0);
    EXPECT_EQ(store.CurrentMacroSetName(), SetName(0));
    EXPECT_EQ(store.GetMacroListNamesByMacroSetIndex(0), (std::vector<std::string>{MacroName(0, 0)}));
    ASSERT_EQ(store.CurrentMacroClass().MacroListCount(), 1);
    EXPECT_EQ(ReadText(store.CurrentMacroClass().GetMacroKeyItem(0).szMacroName), MacroName(0, 0));
    const std::vector<QString> captions = MacroSubmenuCaptions(store.CurrentMacroClass());
    ASSERT_EQ(captions.size(), 2u);  // MACRO MANAGER, then the first set's macro
    EXPECT_TRUE(captions[1].contains(QString::fromStdString(MacroName(0, 0)))) << captions[1].toStdString();

    f.Window->BtnApply->setEnabled(true);  // as the mouse's arrival does
    mouse.Log(true);
    test::SendMouseClick(f.Window->BtnApply, f.Window->BtnApply->rect().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(mouse.Log().empty()) << "the Apply ran";
    EXPECT_EQ(test::ReadFileBytes(database), image) << "an Apply that changed no macro wrote the database";
    EXPECT_EQ(none.Unanswered(), 0) << "nothing is told";
    EXPECT_TRUE(f.Reports.empty());
  }
  EXPECT_EQ(test::ReadFileBytes(database), image);
  EXPECT_TRUE(KeptAside().empty());
}

// The same full database through a start of the program itself, ended by the monitor's
// quit request: the file is as it was.
TEST_F(MacroDatabaseStart, TheProgramStartedOnAFullDatabaseLeavesItAsItWas) {
  const std::string image = Image(21, 21);
  test::WriteFileBytes(database, image);
  platform::WindowEndpoint monitor(MonitorWindowClassName);  // stands in for QUORVMON
  ASSERT_TRUE(monitor.Register());

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(QUORV_PROGRAM_DIR "/QUORV"), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, std::chrono::seconds(20)));
  ASSERT_TRUE(platform::PostMessageTo(ConfigWindowClassName, platform::WM_QUIT_REQUEST, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(10)));
  if (program.state() != QProcess::NotRunning) program.kill();
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(test::ReadFileBytes(database), image);
  EXPECT_TRUE(KeptAside().empty());
}

// A header whose set count reads 0 over three stored sets with their macros is told at
// start as damaged data, and its bytes are kept aside whole before the default set is
// written.
TEST_F(MacroDatabaseStart, ASetCountOfNoSetsOverStoredSetsIsToldAndKeptAside) {
  const std::string image = Image(0, 3);
  test::WriteFileBytes(database, image);
  std::vector<TShownReport> shown;
  {
    test::ModalAnswers answers;
    answers.Then(Record(shown));
    MainFormFixture f;
    f.Window->show();
    EXPECT_TRUE(WaitFor([&] { return shown.size() == 1; }));
    EXPECT_EQ(answers.Unanswered(), 0);
    EXPECT_EQ(f.Window->FMacroSetClass->CurrentMacroSetName(), "DefaultMacroSet");
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, Translate(QString::fromLatin1(DamagedDataText)));
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("MacroSet.MSDB"))) << shown[0].Details.toStdString();
  EXPECT_TRUE(shown[0].Details.contains(QStringLiteral("set count reads 0"))) << shown[0].Details.toStdString();
  const std::vector<fs::path> kept = KeptAside();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(shown[0].Details.contains(QString::fromStdString(kept[0].filename().string())));
  EXPECT_TRUE(test::ReadFileBytes(kept[0]) == image) << "the stored sets are kept byte for byte";

  TuiMacroSetClass saved;
  saved.LoadMacrosetDB(database);
  EXPECT_EQ(saved.GetMacroListNamesByMacroSetName("DefaultMacroSet"), (std::vector<std::string>{"Macro1", "Macro2"}));
  EXPECT_TRUE(saved.TakeDamageNotices().empty());
}

// A database longer than its image (584644 + 700000 bytes) is taken as it is: its sets are
// loaded, nothing is told, nothing is set aside or rewritten.
TEST_F(MacroDatabaseStart, ADatabaseLongerThanItsImageIsTakenAsItIs) {
  std::string image = Image(3, 3);
  PutText(image, SetOffset(1), "DefaultMacroSet");
  image.resize(kImageSize + 700000, '\x7F');
  test::WriteFileBytes(database, image);
  {
    test::ModalAnswers none;
    MainFormFixture f;
    f.Window->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(none.Unanswered(), 0) << "nothing is told";
    const TuiMacroSetClass& store = *f.Window->FMacroSetClass;
    EXPECT_EQ(store.MacroSetCount(), 3);
    EXPECT_EQ(store.CurrentMacroSetIndex(), 1);
    EXPECT_EQ(store.GetMacroListNamesByMacroSetName("DefaultMacroSet"),
              (std::vector<std::string>{MacroName(1, 0), MacroName(1, 1)}));
  }
  EXPECT_TRUE(test::ReadFileBytes(database) == image);
  EXPECT_TRUE(KeptAside().empty());
}

}  // namespace
}  // namespace quorv
