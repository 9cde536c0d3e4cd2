/*
 * Tests the program's dialogs without a desktop: the message and confirmation dialogs, the macro
 * name dialog with its glow, and the routines that save and load profile files. A ModalAnswers
 * object takes queued actions, and judging by the results, each one answers the next modal widget
 * that opens, in order. Each test queues its answers before it calls the function that shows a
 * dialog. The profile file tests put a ScriptedChooser in place through SetProfileFileChooser and
 * use a FakeDataModule that holds a working profile and its byte copy. Faults are injected through
 * the platform write hooks, which are cleared again, and capabilities are dropped to reach the
 * permission path.
 */
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QImage>

#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_image.h"
#include "ui/image_data_base.h"
#include "ui/controls/skin_label.h"
#include "config/dialogs/macro_name_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "platform/atomic_file.h"
#include "platform/x11_compositing.h"
#include "ui/language/qt_translations.h"
#include "ui/language/translate.h"
#include "ui/store_report_texts.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using test::ClickButton;
using test::Inspect;
using test::ModalAnswers;

// Returns the text of the QLabel child that has this object name.
QString LabelText(QWidget* dialog, const char* name) { return dialog->findChild<QLabel*>(name)->text(); }

TEST(MessageDialogs, TextIsFollowedByTheDetailOnItsOwnIndentedLine) {
  EXPECT_EQ(MessageDialogText("FILE ERROR!", ""), "FILE ERROR!");
  EXPECT_EQ(MessageDialogText("FILE ERROR!", "x.rom"), "FILE ERROR!\n    x.rom");
}

// Three dialogs are answered in turn: OK gives 1, CANCEL gives 2, and closing the window with no
// button also gives 2.
TEST(MessageDialogs, ShowCallerTextsAndReturnOneOrTwo) {
  ModalAnswers answers;
  QString title, text;
  // Inspect reads the labels before it clicks OK, so title and text are already filled when the
  // first call returns.
  answers.Then(Inspect(
                   [&](QWidget* w) {
                     title = LabelText(w, "LabelTitle");
                     text = LabelText(w, "LabelText");
                   },
                   ClickButton("OK")))
      .Then(ClickButton("CANCEL"))
      .Then([](QWidget* w) { w->close(); });
  EXPECT_EQ(ShowMessageDialog("WARNING", "THE SETTINGS WAS CHANGED", "detail"), 1);
  EXPECT_EQ(title, "WARNING");
  EXPECT_EQ(text, "THE SETTINGS WAS CHANGED\n    detail");
  EXPECT_EQ(ShowMessageDialog("WARNING", "TEXT"), 2);
  EXPECT_EQ(ShowMessageDialog("WARNING", "TEXT"), 2);
  EXPECT_TRUE(answers.AllUsed());
}

// The explanation goes into LabelText2. An empty explanation still opens a dialog, and that dialog
// takes the second queued answer.
TEST(MessageDialogs, ConfirmationShowsQuestionAndExplanation) {
  ModalAnswers answers;
  QString second;
  answers.Then(Inspect([&](QWidget* w) { second = LabelText(w, "LabelText2"); }, ClickButton("OK")))
      .Then(ClickButton("CANCEL"));
  EXPECT_EQ(ShowConfirmDialog("WARNING!", "DELETE THE MACRO?", "It cannot be undone."), 1);
  EXPECT_EQ(second, "It cannot be undone.");
  EXPECT_EQ(ShowConfirmDialog("WARNING!", "DELETE THE MACRO?", ""), 2);
}

// The name is cut to 50 UTF-16 units. Forty-nine 'a' plus a two-unit character make 51 units, and
// cutting at 50 would split the pair, so the whole character goes and 49 remain. A lone space is
// kept and not trimmed.
TEST(MacroNameDialog, LimitKeepsFiftyUnitsWithoutSplittingAPair) {
  EXPECT_EQ(LimitMacroName(QString(60, 'a')), QString(50, 'a'));
  EXPECT_EQ(LimitMacroName(" "), " ");
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  EXPECT_EQ(LimitMacroName(QString(49, 'a') + emoji), QString(49, 'a'));
}

// Both Return and keypad Enter accept. Text over 50 characters comes back cut. OK on an empty box
// still answers 1 with an empty name.
TEST(MacroNameDialog, AnswersByButtonOrEnter) {
  const struct {
    const char* how;
    test::ModalAction action;
    int result;
    QString name;
  } cases[] = {
      {"Enter", test::TypeText("Combo A", test::PressKey(Qt::Key_Return)), 1, "Combo A"},
      {"keypad Enter", test::TypeText("B", test::PressKey(Qt::Key_Enter)), 1, "B"},
      {"OK with 60 characters", test::TypeText(QString(60, 'x'), ClickButton("OK")), 1, QString(50, 'x')},
      {"OK with an empty box", ClickButton("OK"), 1, ""},
      {"CANCEL after typing", test::TypeText("typed", ClickButton("CANCEL")), 2, ""},
  };
  for (const auto& c : cases) {
    ModalAnswers answers;
    answers.Then(c.action);
    // The name starts as "before" to show that every answer overwrites it: even CANCEL after
    // typing leaves it empty.
    QString name = "before";
    EXPECT_EQ(AskMacroName(name), c.result) << c.how;
    EXPECT_EQ(name, c.name) << c.how;
  }
}

// The steps are: activate the dialog, move the focus to OK, then send ActivationChange by hand.
// The dialog must hand the focus back to the name box.
TEST(MacroNameDialog, NameBoxHasTheFocusWhenShownAndWhenActivatedAgain) {
  ModalAnswers answers;
  bool focusedAtShow = false, focusedAgain = false;
  bool activeAgain = false, focusMovedAway = false;
  answers.Then([&](QWidget* w) {
    auto* box = w->findChild<TSkinEdit*>("TextboxMacroName");
    focusedAtShow = w->focusWidget() == box;
    w->activateWindow();
    activeAgain = QTest::qWaitForWindowActive(w);
    test::FindButton(w, "OK")->setFocus();
    focusMovedAway = w->focusWidget() != box;
    // The window system's word that the dialog is the active window again.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w, &activation);
    focusedAgain = w->focusWidget() == box;
    test::FindButton(w, "CANCEL")->click();
  });
  QString name;
  AskMacroName(name);
  EXPECT_TRUE(focusedAtShow);
  // ASSERT stops here when the window system never activated the dialog, so the focus checks below
  // only run on a real reactivation.
  ASSERT_TRUE(activeAgain) << "the dialog never became the active window";
  ASSERT_TRUE(focusMovedAway);
  EXPECT_TRUE(focusedAgain) << "the name box takes the focus back when the dialog is activated again";
}

// The dialog's background picture glows blue ("#FF065CD5", softness 0.6) into the margin
// around it: on every side the halo is strongest by the picture and fades outward.
// On an X screen without a compositing manager nothing translucent can show: there the
// window is cut to its picture, and what lies under it shows around the picture instead.
TEST(MacroNameDialog, ABlueGlowSurroundsTheBackground) {
  // The picture sits at (5,5) with size 468x282 in a window of 478x292, which leaves a 5-pixel
  // margin on each side for the glow (478−468 = 10, 292−282 = 10).
  TFrmCreat dialog(ImageDataBase());
  dialog.show();
  QApplication::processEvents();
  const QRect back = dialog.BackgroundImage()->geometry();
  ASSERT_EQ(back, QRect(5, 5, 468, 282));
  const QPoint middle = back.center();
  // Off X, translucency is assumed to show. On xcb it depends on a compositing manager, and an
  // unknown answer counts as none.
  const bool translucencyShows = QGuiApplication::platformName() != QLatin1String("xcb") ||
                                 platform::X11CompositingManagerRunning().value_or(false);
  if (!translucencyShows) {
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.mask(), QRegion(back));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(200);
    const QRect frame = dialog.geometry();
    // The screen is grabbed instead of the widget, because only the screen shows what lies under
    // the masked margin.
    const QImage screen = dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    ASSERT_EQ(screen.size(), frame.size());
    // Four points are sampled 2 pixels outside the picture. None may look like the glow, and each
    // must match the frame corner on its own side: the left and top points compare with (0,0), the
    // right and bottom points with the opposite corner.
    const QPoint outside[] = {{back.left() - 2, middle.y()}, {back.right() + 2, middle.y()},
                              {middle.x(), back.top() - 2}, {middle.x(), back.bottom() + 2}};
    for (const QPoint& at : outside) {
      const QColor pixel = screen.pixelColor(at);
      EXPECT_FALSE(std::abs(pixel.blue() - 0xD5) < 40 && std::abs(pixel.green() - 0x5C) < 40 && pixel.red() < 50)
          << "the glow shows at " << at.x() << "," << at.y();
      EXPECT_EQ(pixel, screen.pixelColor(at.x() < back.left() || at.y() < back.top() ? QPoint(0, 0)
                                                                                    : QPoint(frame.width() - 1, frame.height() - 1)))
          << "the margin is what lies under the window, like its corner";
    }
    dialog.hide();
    return;
  }
  // grab() renders the widget with its alpha, and converting to ARGB32 lets pixelColor read that
  // alpha directly.
  const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(478, 292));
  // From the picture's edge outward, on each side.
  const struct {
    const char* side;
    QPoint edge, step;
  } sides[] = {
      {"left", QPoint(back.left() - 1, middle.y()), QPoint(-1, 0)},
      {"right", QPoint(back.right() + 1, middle.y()), QPoint(1, 0)},
      {"top", QPoint(middle.x(), back.top() - 1), QPoint(0, -1)},
      {"bottom", QPoint(middle.x(), back.bottom() + 1), QPoint(0, 1)},
  };
  for (const auto& s : sides) {
    // Starting at 256 lets the first pixel (alpha at most 255) pass. Then each of the five pixels
    // going outward must be strictly fainter than the one before it.
    int previousAlpha = 256;
    for (int i = 0; i < 5; ++i) {
      const QPoint at = s.edge + s.step * i;
      const QColor pixel = image.pixelColor(at);
      EXPECT_LT(pixel.alpha(), previousAlpha) << s.side << " " << i;
      previousAlpha = pixel.alpha();
      if (i < 3) {
        EXPECT_GT(pixel.alpha(), 0) << s.side << " " << i;
        // The glow's colour: deep blue.
        EXPECT_NEAR(pixel.red(), 0x06, 12) << s.side << " " << i;
        EXPECT_NEAR(pixel.green(), 0x5C, 12) << s.side << " " << i;
        EXPECT_NEAR(pixel.blue(), 0xD5, 12) << s.side << " " << i;
      }
    }
    // The pixel right at the picture's edge must be strongly opaque, above 160 of 255.
    EXPECT_GT(image.pixelColor(s.edge).alpha(), 160) << s.side;
  }
  // The window's own corner stays clear.
  EXPECT_LT(image.pixelColor(0, 0).alpha(), 40);
  dialog.hide();
}

// The data module's side, as the file routines use it: a working copy and its stored copy.
class FakeDataModule : public TProfileFileHost {
 public:
  // The whole profile is zeroed, then each byte of OtherConfig is set to its own index so a
  // byte-wise comparison catches data that moved. SaveBack copies the profile into the stream, and
  // changed is cleared so each test starts from an unchanged profile.
  FakeDataModule() : current(std::make_unique<TMouseProfileInfo>()) {
    std::memset(current.get(), 0, sizeof(TMouseProfileInfo));
    current->ProfileHeader.FFileVersion = 261;
    for (std::size_t i = 0; i < sizeof(current->OtherConfig); ++i) current->OtherConfig[i] = static_cast<std::uint8_t>(i);
    current->ConfigInfo.FireKeyCount = 7;
    SaveBack();
    changed = false;
  }
  TMouseProfileInfo& CurrentProfileInfo() override { return *current; }
  const TMemoryStream& CurrentProfileStream() const override { return stream; }
  // A registry save also refreshes the byte copy. The counters let tests check how many saves the
  // file routines asked for.
  void SaveCurrentProfileInfoToRegistry() override {
    SaveBack();
    ++registrySaves;
  }
  void SaveBackToProfileGroupSettingInfo() override { ++groupSaves; }
  void SaveProfileGroupSettingInfoToRegistry() override { ++groupSaves; }

  // The stream is a raw byte copy of the whole struct, which is what the memcmp checks in the
  // tests compare against.
  void SaveBack() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(current.get());
    stream.assign(bytes, bytes + sizeof(TMouseProfileInfo));
    changed = true;
  }

  std::unique_ptr<TMouseProfileInfo> current;
  TMemoryStream stream;
  bool changed = false;
  int registrySaves = 0;
  int groupSaves = 0;
};

// Both calls return the same scripted answer, and an empty answer acts as a cancel. The arguments
// are kept so tests can check what the routines passed.
class ScriptedChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString& folder, const QString& filter) override {
    seenFolder = folder;
    seenFilter = filter;
    return answer;
  }
  QString GetSaveFileName(const QString& folder, const QString& filter, const QString& suffix) override {
    seenFolder = folder;
    seenFilter = filter;
    seenSuffix = suffix;
    return answer;
  }
  QString answer, seenFolder, seenFilter, seenSuffix;
};

class ProfileFileTest : public ::testing::Test {
 protected:
  // Files go to Documents/Profile under the test home. TearDown removes the chooser and the rename
  // hook so later tests see the real ones.
  void SetUp() override {
    chooser_ = std::make_shared<ScriptedChooser>();
    SetProfileFileChooser(chooser_);
    folder_ = QString::fromStdString((home_.Documents() / "Profile").string());
    QDir().mkpath(folder_);
  }
  void TearDown() override {
    SetProfileFileChooser(nullptr);
    platform::SetBeforeRenameHookForTesting({});
  }
  QString File(const char* name) const { return folder_ + "/" + name; }

  test::TestHome home_;
  std::shared_ptr<ScriptedChooser> chooser_;
  QString folder_;
  FakeDataModule dm_;
};

TEST_F(ProfileFileTest, SaveThenLoadGivesAnIdenticalProfileMarkedChanged) {
  chooser_->answer = File("mine.pfd");
  ASSERT_EQ(SaveProfileToFile(dm_, folder_), kProfileSaved);
  // The chooser is given the folder with a trailing slash.
  EXPECT_EQ(chooser_->seenFolder, folder_ + "/");
  EXPECT_EQ(chooser_->seenFilter, "pfd (*.pfd)");
  EXPECT_EQ(chooser_->seenSuffix, "pfd");
  const TMemoryStream saved = dm_.stream;

  // The count is changed after saving, so a load that did nothing would leave 99 and fail the byte
  // comparison below.
  dm_.current->ConfigInfo.FireKeyCount = 99;  // edited after saving
  dm_.SaveBack();
  dm_.changed = false;
  ASSERT_EQ(LoadProfileFromFile(dm_, folder_), kProfileLoaded);
  EXPECT_EQ(dm_.stream, saved);
  EXPECT_EQ(std::memcmp(dm_.current.get(), saved.data(), saved.size()), 0);
  EXPECT_TRUE(dm_.changed);
  // A load leads to one registry save and two calls counted in groupSaves.
  EXPECT_EQ(dm_.registrySaves, 1);
  EXPECT_EQ(dm_.groupSaves, 2);
}

// The bad files are: 100 bytes starting with the version, a full-size file whose version is zero,
// a file one byte too long, and an empty file. A missing file is tried as well. Each must be
// refused without touching the profile or any save counter.
TEST_F(ProfileFileTest, FileThatIsNoWholeProfileChangesNothing) {
  std::string shortFile(100, '\0');
  const std::int32_t version = 261;
  std::memcpy(shortFile.data(), &version, 4);
  std::string wrongVersion(sizeof(TMouseProfileInfo), '\0');
  std::string longFile(sizeof(TMouseProfileInfo) + 1, '\0');
  std::memcpy(longFile.data(), &version, 4);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"short.pfd", shortFile}, {"version.pfd", wrongVersion}, {"long.pfd", longFile}, {"empty.pfd", ""}};
  const TMemoryStream before = dm_.stream;
  for (const auto& c : cases) {
    test::WriteFileBytes(std::filesystem::path(File(c.name).toStdString()), c.bytes);
    chooser_->answer = File(c.name);
    EXPECT_EQ(LoadProfileFromFile(dm_, folder_), kProfileNotAProfile) << c.name;
  }
  chooser_->answer = File("missing.pfd");
  EXPECT_EQ(LoadProfileFromFile(dm_, folder_), kProfileNotAProfile);
  EXPECT_EQ(dm_.stream, before);
  EXPECT_EQ(std::memcmp(dm_.current.get(), before.data(), before.size()), 0);
  EXPECT_FALSE(dm_.changed);
  EXPECT_EQ(dm_.registrySaves + dm_.groupSaves, 0);
}

// With an empty answer both routines stop. The folder stays empty, so the save wrote no file at
// all, not even a temporary one.
TEST_F(ProfileFileTest, CancellingEitherChooserChangesNothing) {
  chooser_->answer.clear();
  EXPECT_EQ(LoadProfileFromFile(dm_, folder_), kProfileLoadCancelled);
  EXPECT_EQ(SaveProfileToFile(dm_, folder_), kProfileNotSaved);
  EXPECT_FALSE(dm_.changed);
  EXPECT_TRUE(QDir(folder_).isEmpty());
}

// A write that fails for another cause than a permission (a full disk, a write cut short)
// is told with the file's name and the system's reason, not as a permission problem.
TEST_F(ProfileFileTest, FailedWriteNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  // One case makes the write fail with ENOSPC. The other makes the before-rename hook return
  // false. Both hooks are cleared right after the save, so the next case starts clean.
  const struct {
    const char* cause;
    std::function<void()> inject;
    QString reason;
  } cases[] = {
      {"full disk", [] { platform::SetWriteFaultForTesting([](const std::filesystem::path&) { return ENOSPC; }); },
       QString::fromLatin1(std::strerror(ENOSPC))},
      {"write cut short", [] { platform::SetBeforeRenameHookForTesting([] { return false; }); },
       QStringLiteral("abandoned before the rename")},
  };
  for (const auto& c : cases) {
    test::WriteFileBytes(std::filesystem::path(File("old.pfd").toStdString()), "old");
    chooser_->answer = File("old.pfd");
    c.inject();
    ModalAnswers answers;
    QString text, details;
    answers.Then(Inspect(
        [&](QWidget* w) {
          // qobject_cast and findChild are checked, so a different dialog leaves the texts empty
          // and fails the expectations instead of crashing.
          auto* dialog = qobject_cast<TFrmDialog*>(w);
          auto* box = w->findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
          text = dialog ? dialog->LabelText->text() : QString();
          details = box ? box->toPlainText() : QString();
        },
        ClickButton("OK")));
    EXPECT_EQ(SaveProfileToFile(dm_, folder_), kProfileNotSaved) << c.cause;
    platform::SetWriteFaultForTesting({});
    platform::SetBeforeRenameHookForTesting({});
    EXPECT_EQ(text, Translate(QString::fromLatin1(ProfileFileNotSavedText))) << c.cause;
    // The details must begin with the bare file name, then contain the full path and the reason.
    // The file still reads "old" afterwards.
    EXPECT_TRUE(details.startsWith(QStringLiteral("old.pfd: "))) << c.cause << ": " << details.toStdString();
    EXPECT_TRUE(details.contains(File("old.pfd"))) << c.cause << ": " << details.toStdString();
    EXPECT_TRUE(details.contains(c.reason)) << c.cause << ": " << details.toStdString();
    EXPECT_EQ(test::ReadFileBytes(std::filesystem::path(File("old.pfd").toStdString())), "old") << c.cause;
  }
}

// Root writes everywhere; without the capability to override file modes it meets a
// folder's rights as any user does. Restored when the object goes.
class WithoutFileModeOverride {
 public:
  // capget fills both 32-bit words of the version 3 layout. Each capability is cleared in word
  // cap/32 at bit cap%32 of the effective set. If capget fails nothing is changed, and active_ is
  // set only when capset succeeds, so the destructor restores only what was changed. Copying is
  // deleted so the restore happens once.
  WithoutFileModeOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) dropped[cap / 32].effective &= ~(1u << (cap % 32));
    active_ = ::syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~WithoutFileModeOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutFileModeOverride(const WithoutFileModeOverride&) = delete;
  WithoutFileModeOverride& operator=(const WithoutFileModeOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

// The folder becomes 0555. If the process can still write into it, the test is skipped, because
// the refusal path cannot be reached.
TEST_F(ProfileFileTest, ReadOnlyFolderIsReportedAndNothingIsWritten) {
  const WithoutFileModeOverride asAnyUser;
  ASSERT_EQ(::chmod(folder_.toLocal8Bit().constData(), 0555), 0);
  if (::faccessat(AT_FDCWD, folder_.toLocal8Bit().constData(), W_OK, AT_EACCESS) == 0) GTEST_SKIP() << "this process writes into read-only folders";
  chooser_->answer = File("mine.pfd");
  ModalAnswers answers;
  QString message;
  // The refusal comes as a QMessageBox with this exact text, and nothing named mine.pfd may exist
  // afterwards.
  answers.Then(Inspect([&](QWidget* w) { message = static_cast<QMessageBox*>(w)->text(); }, ClickButton("OK")));
  EXPECT_EQ(SaveProfileToFile(dm_, folder_), kProfileNotSaved);
  EXPECT_EQ(answers.Answered(), 1);
  EXPECT_EQ(message, "No permission to save file!please change directory!");
  ::chmod(folder_.toLocal8Bit().constData(), 0755);
  EXPECT_FALSE(QFile::exists(File("mine.pfd")));
}

// Saving next to an existing tmp2323 folder must still write a full-size profile and leave that
// folder in place.
TEST_F(ProfileFileTest, AFolderNamedTmp2323DoesNotBlockSaving) {
  QDir(folder_).mkdir("tmp2323");
  chooser_->answer = File("mine.pfd");
  EXPECT_EQ(SaveProfileToFile(dm_, folder_), kProfileSaved);
  EXPECT_EQ(QFileInfo(File("mine.pfd")).size(), static_cast<qint64>(sizeof(TMouseProfileInfo)));
  EXPECT_TRUE(QDir(folder_ + "/tmp2323").exists());
}

// The file dialogs are Qt's own: with Qt's texts in the program's language they speak it,
// and a language without a locale leaves them English.
TEST_F(ProfileFileTest, TheFileDialogsSpeakTheLanguageQtIsGiven) {
  // Opens a real Qt file dialog and collects the texts of its visible buttons with the '&'
  // mnemonics removed. It then clicks Cancel in the button box with a mouse event, and the
  // cancelled chooser returns an empty string.
  const auto buttonTexts = [this](const std::function<QString(TQtFileChooser&)>& open) {
    QStringList texts;
    ModalAnswers answers;
    answers.Then(Inspect(
        [&](QWidget* w) {
          for (QAbstractButton* button : w->findChildren<QAbstractButton*>())
            if (button->isVisible()) texts << button->text().remove(QLatin1Char('&'));
          auto* buttons = w->findChild<QDialogButtonBox*>();
          if (QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr)
            test::SendMouseClick(cancel, cancel->rect().center());
        }));
    TQtFileChooser chooser;
    EXPECT_EQ(open(chooser), QString());
    EXPECT_TRUE(answers.AllUsed());
    return texts;
  };
  const auto save = [this](TQtFileChooser& c) { return c.GetSaveFileName(folder_, "pfd (*.pfd)", "pfd"); };
  const auto load = [this](TQtFileChooser& c) { return c.GetOpenFileName(folder_, "pfd (*.pfd)"); };
  struct Case {
    const char* language;
    const char *saveButton, *openButton, *cancelButton;
  };
  // The last two language codes must leave the English button texts.
  const Case cases[] = {
      {"0407", "Speichern", "\u00d6ffnen", "Abbrechen"},
      {"0c0a", "Guardar", "Abrir", "Cancelar"},
      {"0409", "Save", "Open", "Cancel"},
      {"zzzz", "Save", "Open", "Cancel"},
      {"", "Save", "Open", "Cancel"},
  };
  for (const Case& c : cases) {
    ApplyLanguageToQt(QString::fromLatin1(c.language));
    const QStringList saving = buttonTexts(save), opening = buttonTexts(load);
    EXPECT_TRUE(saving.contains(QString::fromUtf8(c.saveButton))) << c.language << ": " << saving.join(", ").toStdString();
    EXPECT_TRUE(saving.contains(QString::fromUtf8(c.cancelButton))) << c.language << ": " << saving.join(", ").toStdString();
    EXPECT_TRUE(opening.contains(QString::fromUtf8(c.openButton))) << c.language << ": " << opening.join(", ").toStdString();
  }
  // After the reset the dialogs are English again and the default QLocale is the system one, so no
  // language carries over to later tests.
  ResetQtLanguage();
  EXPECT_TRUE(buttonTexts(save).contains("Cancel"));
  EXPECT_EQ(QLocale(), QLocale::system());
}

TEST_F(ProfileFileTest, RoundTripThroughTheDataModule) {
  // Uses the real data module from the program folder. The count 42 is saved into the group's
  // stream and then to the file. It is then changed to 5 and marked unchanged, and the load must
  // bring back 42, the saved bytes, and the changed mark.
  TDM dm(std::filesystem::path(QUORV_PROGRAM_DIR));
  const std::int32_t index = dm.ProfileIndex();
  dm.FCurrentProfileInfo.ConfigInfo.FireKeyCount = 42;
  dm.SaveBackToCurrentProfileInfo();
  const TMemoryStream saved = dm.ProfileGroup(index).Stream();
  chooser_->answer = File("dm.pfd");
  ASSERT_EQ(SaveProfileToFile(dm, folder_), kProfileSaved);

  dm.FCurrentProfileInfo.ConfigInfo.FireKeyCount = 5;
  dm.SaveBackToCurrentProfileInfo();
  dm.SetProfileChanged(index, false);
  ASSERT_EQ(LoadProfileFromFile(dm, folder_), kProfileLoaded);
  EXPECT_EQ(dm.FCurrentProfileInfo.ConfigInfo.FireKeyCount, 42);
  EXPECT_EQ(dm.ProfileGroup(index).Stream(), saved);
  EXPECT_TRUE(dm.IsProfileChanged(index));
}

}  // namespace
}  // namespace quorv
