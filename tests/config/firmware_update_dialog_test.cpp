// The firmware update window against the real virtual mouse: the whole update from the
// mouse through its boot loader and back, an unplug halfway, the file checks, and a
// picture of the window.
#include "config/dialogs/firmware_update_dialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/image_data_base.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/device_commands.h"
#include "core/text16.h"
#include "core/ui_hid_data.h"
#include "platform/hid_backends_setup.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::ClickButton;
using test::Inspect;
using test::VirtualMouseProcess;

// Lets the event loop run for `ms`, as the time a person takes between opening the
// window and starting the update.
void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::string Must(const std::vector<std::string>& args) {
  const auto result = VirtualMouseProcess::Run(args);
  EXPECT_EQ(result.ExitCode, 0) << args[0] << ": " << result.Err;
  return result.Out;
}

class FirmwareUpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallDefaultHidBackends();
    ASSERT_TRUE(folder.isValid());
  }

  // Writes an image of `binSize` bytes (cut to `fileSize` bytes) and returns its path.
  QString WriteImage(std::uint32_t binSize, std::size_t fileSize = sizeof(TFIRMWARE_BIN_INFO)) {
    image = std::make_unique<TFIRMWARE_BIN_INFO>();
    std::memset(image.get(), 0, sizeof(TFIRMWARE_BIN_INFO));
    image->FFLAG = kFirmwareFlag;
    image->FBINSIZE = binSize;
    for (std::size_t i = 0; i < binSize; ++i) image->FBIN[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    WriteText(image->FMODEL, "QUORV GM-7");
    WriteText(image->FVERSION, "V2.05 build 17");  // only 11 characters are shown
    const QString path = folder.filePath(QStringLiteral("update%1.ROM").arg(++files));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(reinterpret_cast<const char*>(image.get()), sizeof(TFIRMWARE_BIN_INFO));
    bytes.resize(static_cast<qsizetype>(fileSize));  // longer: zero bytes appended
    file.write(bytes);
    return path;
  }

  // Runs the update; the text of the message that ends it.
  QString Update(TFRMUPDATE& dialog) {
    QString message;
    test::ModalAnswers answers;
    answers.Then(Inspect([&](QWidget* w) { message = w->findChild<QLabel*>("LabelText")->text(); },
                         ClickButton("OK")));
    dialog.DoStartUpdate();
    EXPECT_TRUE(answers.AllUsed());
    return message;
  }

  // The commands the mouse and its boot loader took, in order: "6", "4", "2@word+length"...
  static std::vector<std::string> Commands(const std::vector<std::string>& log) {
    std::vector<std::string> commands;
    for (const auto& line : log) {
      if (line.rfind("boot-get ", 0) == 0) continue;
      const bool boot = line.rfind("boot-set ", 0) == 0;
      const auto bytes = test::ParseHexBytes(line.substr(boot ? 9 : 4));
      std::string command = std::to_string(bytes[1]);
      if (bytes[1] == 2 || bytes[1] == 3) {
        command += "@" + std::to_string(bytes[2] | bytes[3] << 8) + "+" + std::to_string(bytes[4] | bytes[5] << 8);
      }
      commands.push_back((boot ? "boot " : "") + command);
    }
    return commands;
  }

  static void ShortenWaits(TFRMUPDATE& dialog) {
    // Long enough for the window to rebuild its readers after the boot loader arrives
    // (1500 ms after the last arrival), so the boot loader's status reports reach it.
    dialog.Timing().SwitchWait = 2400;
    dialog.Timing().FindRetry = 200;
    dialog.Timing().FindWindow = 2000;
  }

  QTemporaryDir folder;
  std::unique_ptr<TFIRMWARE_BIN_INFO> image;
  int files = 0;
};

TEST_F(FirmwareUpdateWindowTest, TheMouseTakesTheImageThroughItsBootLoaderAndComesBack) {
  VirtualMouseProcess mouse;
  Must({"boot-delay", "300"});
  TFRMUPDATE dialog(ImageDataBase());
  ShortenWaits(dialog);
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));
  EXPECT_EQ(dialog.LabelMODEL->text(), "QUORV GM-7");
  EXPECT_EQ(dialog.LabelVERSION->text(), "V2.05 build");
  EXPECT_TRUE(dialog.BSBTNSTARTUPDATE->isEnabled());
  mouse.Log(true);
  Spin(1600);  // past the window's own start-up arrival, which rebuilds its readers

  // The window may be closed by the window manager at any time; not during the update.
  bool closed = false, checkedDuringUpdate = false;
  QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
  QTimer::singleShot(300, &dialog, [&] {
    EXPECT_TRUE(dialog.Updating());
    EXPECT_FALSE(dialog.BTNOK->isEnabled());
    EXPECT_TRUE(dialog.AniUpdate->isVisibleTo(&dialog));
    dialog.reject();
    checkedDuringUpdate = true;
  });
  EXPECT_EQ(Update(dialog), "UPDATE COMPLETED!\n    OK!");
  EXPECT_TRUE(checkedDuringUpdate);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(dialog.BTNOK->isEnabled());
  EXPECT_FALSE(dialog.AniUpdate->isVisibleTo(&dialog));
  for (const char* label : {"labelSTATUS1", "labelSTATUS2", "labelSTATUS3"}) {
    EXPECT_EQ(dialog.findChild<QLabel*>(label)->text(), "OK!") << label;
  }
  EXPECT_EQ(dialog.BootSystemStatus(), kBootCompatible) << "the boot loader's status reports did not arrive";

  EXPECT_EQ(Commands(mouse.Log()),
            (std::vector<std::string>{"6", "boot 4", "boot 2@0+2000", "boot 2@1000+2000", "boot 2@2000+500",
                                      "boot 3@0+2000", "boot 3@1000+2000", "boot 3@2000+500", "boot 5", "boot 1"}));
  EXPECT_EQ(Must({"firmware"}), "mode mouse\nerased yes\nwritten 4500\nconfirmed yes\nupdates 1\n");
  const auto flash = test::ParseHexBytes(Must({"firmware", "0", "4501"}));
  ASSERT_EQ(flash.size(), 4501u);
  EXPECT_EQ(std::memcmp(flash.data(), image->FBIN, 4500), 0);
  EXPECT_EQ(flash[4500], 0xFF) << "nothing past the image was written";

  // The window as it stands after the update.
  const QString shots = QStringLiteral(QUORV_PROGRAM_DIR) + QStringLiteral("/../screenshots");
  QDir().mkpath(shots);
  const QString shot = QDir(shots).absoluteFilePath(QStringLiteral("firmware-update-dialog.png"));
  dialog.grab().save(shot);
  EXPECT_FALSE(QImage(shot).isNull());
  dialog.reject();
  EXPECT_TRUE(closed);
  EXPECT_EQ(dialog.result(), TSkinDialog::kModalCancel);
}

// The boot loader restarts before it answers either finishing command; both did their work.
// The read-back had confirmed the flash, so the update is reported as completed and the
// mouse is back, answering its commands.
TEST_F(FirmwareUpdateWindowTest, FinishingCommandsLeftUnansweredStillCompleteTheUpdate) {
  VirtualMouseProcess mouse;
  Must({"boot-loader"});
  Must({"boot-fault", "unanswered", "5"});
  Must({"boot-fault", "unanswered", "1"});
  TFRMUPDATE dialog(ImageDataBase());
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));
  mouse.Log(true);
  EXPECT_EQ(Update(dialog), "UPDATE COMPLETED!\n    OK!");
  for (const char* label : {"labelSTATUS1", "labelSTATUS2", "labelSTATUS3"}) {
    EXPECT_EQ(dialog.findChild<QLabel*>(label)->text(), "OK!") << label;
  }
  EXPECT_EQ(Commands(mouse.Log()),
            (std::vector<std::string>{"boot 4", "boot 2@0+2000", "boot 2@1000+2000", "boot 2@2000+500",
                                      "boot 3@0+2000", "boot 3@1000+2000", "boot 3@2000+500", "boot 5", "boot 1"}));
  EXPECT_EQ(Must({"firmware"}), "mode mouse\nerased yes\nwritten 4500\nconfirmed yes\nupdates 1\n");
  TuiHIDData mouseCommands;
  mouseCommands.SetUsageAndPage({1, 0xFFA0});
  std::vector<std::uint8_t> memory(16);
  ASSERT_EQ(ReadDeviceMemory(mouseCommands, memory, 0), 0u) << "the mouse did not come back";
  EXPECT_EQ(memory, test::ParseHexBytes(Must({"memory", "0", "16"})));
}

TEST_F(FirmwareUpdateWindowTest, ABootLoaderPulledHalfwayEndsInACheckErrorAndIsNeverFinished) {
  VirtualMouseProcess mouse;
  Must({"boot-loader"});  // already in its boot loader: no switch, no wait
  Must({"boot-fault", "unplug-after", "2"});
  TFRMUPDATE dialog(ImageDataBase());
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(10000)));
  mouse.Log(true);
  EXPECT_EQ(Update(dialog), "check error,please update again!");
  const auto commands = Commands(mouse.Log());
  EXPECT_EQ(commands, (std::vector<std::string>{"boot 4", "boot 2@0+2000", "boot 2@1000+2000"}));
  EXPECT_EQ(dialog.findChild<QLabel*>("labelSTATUS3")->text(), "N/A");
  EXPECT_TRUE(dialog.BSBTNSTARTUPDATE->isEnabled());
  EXPECT_NE(Must({"firmware"}).find("updates 0"), std::string::npos);
}

TEST_F(FirmwareUpdateWindowTest, ACorruptReadBackIsACheckErrorAndNoMouseAtAllFails) {
  {
    VirtualMouseProcess mouse;
    Must({"boot-loader"});
    Must({"boot-fault", "corrupt", "2500"});
    TFRMUPDATE dialog(ImageDataBase());
    ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));
    EXPECT_EQ(Update(dialog), "check error,please update again!");
    EXPECT_NE(Must({"firmware"}).find("mode boot-loader"), std::string::npos);
  }
  TFRMUPDATE dialog(ImageDataBase());
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));
  EXPECT_EQ(Update(dialog), "Update Failed!");
  for (const char* label : {"labelSTATUS1", "labelSTATUS2", "labelSTATUS3"}) {
    EXPECT_EQ(dialog.findChild<QLabel*>(label)->text(), "Failed!") << label;
  }
}

TEST_F(FirmwareUpdateWindowTest, InGermanTheStatusesAreGermanAndTheButtonsWaitForTheLastMessage) {
  TuiLanguage language(nullptr);  // the shipped ui.local of the program folder
  language.SetLang(QStringLiteral("0407"));
  language.InstallAsTranslateFunction();
  TFRMUPDATE dialog(ImageDataBase());
  for (const char* label : {"LabelMODEL", "LabelVERSION", "labelSTATUS1", "labelSTATUS2", "labelSTATUS3"}) {
    EXPECT_EQ(dialog.findChild<QLabel*>(label)->text(), "K. A.") << label;
  }
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));

  // No mouse and no boot loader: the update fails at once. While its message is open the
  // window's buttons stay off, so nothing starts again before the message is answered.
  QString message;
  bool buttonsOffDuringMessage = false;
  test::ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        message = w->findChild<QLabel*>("LabelText")->text();
        buttonsOffDuringMessage = !dialog.BTNOK->isEnabled() && !dialog.BTNCANCEL->isEnabled() &&
                                  !dialog.BSBTNopenupdatefile->isEnabled() && !dialog.BSBTNSTARTUPDATE->isEnabled();
      },
      ClickButton("OK")));
  dialog.DoStartUpdate();
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(message, "Aktualisierung fehlgeschlagen!");
  EXPECT_TRUE(buttonsOffDuringMessage);
  EXPECT_TRUE(dialog.BTNOK->isEnabled());
  EXPECT_TRUE(dialog.BSBTNSTARTUPDATE->isEnabled());
  for (const char* label : {"labelSTATUS1", "labelSTATUS2", "labelSTATUS3"}) {
    EXPECT_EQ(dialog.findChild<QLabel*>(label)->text(), "Fehlgeschlagen!") << label;
  }
  SetTranslateFunction({});
}

TEST_F(FirmwareUpdateWindowTest, ABadFileIsRefusedAndHidesTheUpdatePanel) {
  TFRMUPDATE dialog(ImageDataBase());
  EXPECT_FALSE(dialog.LayoutFOUNDNEWVERSION->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.BSBTNSTARTUPDATE->isEnabled());
  ASSERT_TRUE(dialog.OpenUpdateFile(WriteImage(4500)));
  EXPECT_TRUE(dialog.LayoutFOUNDNEWVERSION->isVisibleTo(&dialog));

  const QString tooLong = WriteImage(4500, sizeof(TFIRMWARE_BIN_INFO) + 1);
  const QString tooShort = WriteImage(4500, 1000);
  const QString missing = folder.filePath(QStringLiteral("missing.ROM"));
  // Chosen in the file dialog in place of an image, nothing is waited on nor read whole.
  const auto at = [this](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  ASSERT_EQ(::mkfifo(at("pipe.ROM").c_str(), 0600), 0);
  std::filesystem::create_symlink(at("pipe.ROM"), at("link-to-pipe.ROM"));
  std::filesystem::create_symlink("/dev/zero", at("zero.ROM"));
  std::filesystem::create_directory(at("folder.ROM"));
  test::WriteFileBytes(at("sparse.ROM"), "");
  std::filesystem::resize_file(at("sparse.ROM"), 1ull << 30);
  for (const QString& path : {tooLong, tooShort, missing, folder.filePath("pipe.ROM"), folder.filePath("link-to-pipe.ROM"),
                              folder.filePath("zero.ROM"), folder.filePath("folder.ROM"), folder.filePath("sparse.ROM")}) {
    QString message;
    test::ModalAnswers answers;
    answers.Then(Inspect([&](QWidget* w) { message = w->findChild<QLabel*>("LabelText")->text(); },
                         ClickButton("OK")));
    EXPECT_FALSE(dialog.OpenUpdateFile(path)) << path.toStdString();
    EXPECT_EQ(message, "FILE ERROR!") << path.toStdString();
    EXPECT_FALSE(dialog.LayoutFOUNDNEWVERSION->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.BSBTNSTARTUPDATE->isEnabled());
    EXPECT_FALSE(dialog.FReadyForUpdate);
  }
  EXPECT_EQ(dialog.ReadyBINInfo().FBINSIZE, 4500u) << "a refused file changed the image in use";
}

TEST_F(FirmwareUpdateWindowTest, TheLauncherShowsTheWindowModallyAndReturnsItsResult) {
  test::ModalAnswers answers;
  answers.Then(ClickButton("OK")).Then(ClickButton("CANCEL"));
  EXPECT_EQ(ShowFirmwareUpdate(), TSkinDialog::kModalOk);
  EXPECT_EQ(ShowFirmwareUpdate(), TSkinDialog::kModalCancel);
  EXPECT_EQ(answers.Seen().size(), 2);
}

}  // namespace
}  // namespace quorv
