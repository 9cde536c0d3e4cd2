// The key capture dialogs, driven through the scripted hook library: keys are played into
// the callback that the dialog's hook component enabled, while the modal dialog is shown.
#include <QDir>
#include <QImage>
#include <QAbstractButton>
#include <cstring>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_expander.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_radio.h"
#include "config/dialogs/combo_key_dialog.h"
#include "config/dialogs/fire_key_dialog.h"
#include "config/dialogs/single_key_dialog.h"
#include "ui/image_data_base.h"
#include "core/text16.h"
#include "tests/support/drawn_texts.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/tab_walk.h"

namespace quorv {
namespace {

using test::ClickButton;
using test::Inspect;
using test::ModalAnswers;


constexpr std::uint32_t kVkReturn = 13, kVkDelete = 46, kVkLShift = 160, kVkRControl = 163, kVkLControl = 162;

class KeyCaptureTest : public ::testing::Test {
 protected:

  // Plays one key event; returns the blocked flag, or -1 when no keyboard hook is enabled.
  int Key(std::uint32_t vk, bool down, std::uint32_t held = 0, bool extended = false) {
    // Fills one low-level keyboard record. The scan code is set equal to the virtual key, and all
    // fields not set here stay zero.
    TKBDLLHOOKSTRUCT k{};
    k.vkCode = vk;
    k.scanCode = vk;
    // The extended bit is set only when asked for. The up bit marks a release, so a press carries
    // neither bit unless the key is extended.
    k.flags = (extended ? kLLKHF_EXTENDED : 0u) | (down ? 0u : kLLKHF_UP);
    // Each event is stamped 500 ms after the one before, starting at 1500. Two events made here
    // never fall within the combo dialog's 100 ms window, so only hand-built records with their
    // own times combine.
    k.time = (clock += 500);
    k.heldModifiers = held;
    // The press code is passed for a press and the release code for a release. The result is
    // whatever the scripted library reports for this event.
    return script.PlayKey(0, down ? 0x100 : 0x101, k);
  }
  // A press and then a release with the same held modifiers and extended flag, 500 ms apart. The
  // single key dialog sees the release last.
  void Tap(std::uint32_t vk, std::uint32_t held = 0, bool extended = false) {
    Key(vk, true, held, extended);
    Key(vk, false, held, extended);
  }
  // This is true while some dialog's hook component has a keyboard hook enabled in the scripted
  // library. Tests read it while a dialog is shown and again after it closes.
  bool CaptureRunning() { return script.KeyboardHooked(); }

  // gtest builds a fresh fixture for each test, so each test starts with its own scripted library
  // and its own clock.
  test::ScriptedHookLibrary script;
  std::uint32_t clock = 1000;
};

// Finds the dialog's line edit by object name and returns what it shows at that moment.
QString BoxText(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name)->text(); }

template <typename Record>
Record Zeroed() {
  // Every byte is cleared, padding included. This lets the memcmp checks further down compare
  // whole records without stray bytes.
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// The single key dialog keeps whatever key the last event named, press or release. With Shift held
// around A, the last event is the Shift release, so the result is L SHIFT and not A.
TEST_F(KeyCaptureTest, SingleKeyTakesTheLastKeyEventPressOrRelease) {
  const struct {
    const char* what;
    std::function<void()> play;
    std::uint16_t key, extended;
    QString text;
  } cases[] = {
      {"A pressed and released", [&] { Tap('A'); }, 'A', 0, "A"},
      {"Shift held around A", [&] {
         Key(kVkLShift, true, kHeldLeftShift);
         Tap('A', kHeldLeftShift);
         Key(kVkLShift, false);
       }, kVkLShift, 0, "L SHIFT"},
      {"right Ctrl, an extended key", [&] { Tap(kVkRControl, 0, true); }, kVkRControl, 1, "R CTRL"},
      {"Enter", [&] { Tap(kVkReturn); }, kVkReturn, 0, "ENTER"},
      {"extended Delete", [&] { Tap(kVkDelete, 0, true); }, kVkDelete, 1, "DEL"},
  };
  for (const auto& c : cases) {
    // The record starts on 'B' with the text "kept". This shows both the opening text taken from
    // the record and that the text field is left alone.
    auto record = Zeroed<TSINGLEKEYINFO>();
    record.nKeyValue1 = 'B';
    WriteText16(record.SingleKeyText, u"kept");
    QString opening, shown;
    ModalAnswers answers;
    answers.Then(Inspect(
        [&](QWidget* w) {
          opening = BoxText(w, "TextSingle");
          c.play();
          shown = BoxText(w, "TextSingle");
        },
        ClickButton("OK")));
    // OK gives 1. Then the record must hold the last key and its extended flag.
    EXPECT_EQ(EditSingleKey(record), 1) << c.what;
    EXPECT_EQ(opening, "B") << c.what;
    EXPECT_EQ(shown, c.text) << c.what;
    EXPECT_EQ(record.nKeyValue1, c.key) << c.what;
    EXPECT_EQ(record.nKey1Extended, c.extended) << c.what;
    EXPECT_EQ(ReadText16(record.SingleKeyText), u"kept") << c.what;  // texts are never written
    EXPECT_FALSE(CaptureRunning()) << c.what;
  }
}

TEST_F(KeyCaptureTest, OkWithoutAKeyGivesTheRecordBackUnchanged) {
  // Each record is given values. 7 and 33 lie inside the count boxes' 1..255 range, so OK taking
  // the shown counts returns them unchanged.
  auto single = Zeroed<TSINGLEKEYINFO>();
  single.nKeyValue1 = 'Q';
  auto combo = Zeroed<TCOMBOKEYINFO>();
  combo.nKeyValue1 = 'C';
  combo.nModifier = 2;
  auto fire = Zeroed<TADVANCEDFIREKEYINFO>();
  fire.KeyCode = 20;  // HID usage of Q
  fire.KeyValue.nKeyValue1 = 'Q';
  fire.nLoopCount = 7;
  fire.DelyValue = 33;
  // Byte copies taken before the dialogs open, compared whole after OK.
  const auto single0 = single;
  const auto combo0 = combo;
  const auto fire0 = fire;
  ModalAnswers answers;
  // The three answers are used in order, one per dialog opened below.
  answers.Then(ClickButton("OK")).Then(ClickButton("OK")).Then(ClickButton("OK"));
  EXPECT_EQ(EditSingleKey(single), 1);
  EXPECT_EQ(EditComboKey(combo), 1);
  EXPECT_EQ(EditFireKey(fire), 1);
  EXPECT_EQ(std::memcmp(&single, &single0, sizeof single), 0);
  EXPECT_EQ(std::memcmp(&combo, &combo0, sizeof combo), 0);
  EXPECT_EQ(std::memcmp(&fire, &fire0, sizeof fire), 0);
}

// Each dialog is changed and then cancelled. Cancel gives 2, yet the caller's record still
// receives the dialog's working copy.
TEST_F(KeyCaptureTest, CancelReturnsTwoWithTheWorkingCopyWrittenBack) {
  auto single = Zeroed<TSINGLEKEYINFO>();
  auto combo = Zeroed<TCOMBOKEYINFO>();
  auto fire = Zeroed<TADVANCEDFIREKEYINFO>();
  fire.nLoopCount = 9;
  fire.DelyValue = 90;
  ModalAnswers answers;
  // In the combo dialog, X is pressed with Ctrl held and never released. This gives key X with
  // modifier bit 2, which ComboKeyText shows as Ctrl.
  answers.Then(Inspect([&](QWidget*) { Tap('Z'); }, ClickButton("CANCEL")))
      .Then(Inspect([&](QWidget*) { Key('X', true, kHeldLeftCtrl); }, ClickButton("CANCEL")))
      .Then(Inspect(
          [&](QWidget* w) {
            // The fire count is set to 100, but nLoopCount stays 9 because counts are copied only
            // on OK. Choosing the third radio button sets the middle button as the fire type in
            // the working copy.
            w->findChild<TSkinNumberBox*>("NumBoxFire")->SetValue(100);
            w->findChild<TSkinRadioButton*>("RadioButton3")->click();
          },
          ClickButton("CANCEL")));
  EXPECT_EQ(EditSingleKey(single), 2);
  EXPECT_EQ(EditComboKey(combo), 2);
  EXPECT_EQ(EditFireKey(fire), 2);
  // The caller ignores the record on 2; what it holds is the dialog's working copy.
  EXPECT_EQ(single.nKeyValue1, 'Z');
  EXPECT_EQ(combo.nKeyValue1, 'X');
  EXPECT_EQ(combo.nModifier, 2);
  EXPECT_EQ(fire.KeyCode, kFireMiddleButton);
  EXPECT_EQ(fire.nLoopCount, 9);  // the counts are taken on OK only
  EXPECT_EQ(fire.DelyValue, 90);
  EXPECT_FALSE(CaptureRunning());
}

TEST_F(KeyCaptureTest, EachDialogSwitchesTheHookOffWhenItCloses) {
  // One flag per dialog, filled while that dialog is shown.
  bool runningWhileShown[3] = {};
  ModalAnswers answers;
  // Each answer writes into its own array element, in the order the dialogs open.
  for (bool& running : runningWhileShown) {
    answers.Then(Inspect([&](QWidget*) { running = CaptureRunning(); }, ClickButton("OK")));
  }
  // The dialogs themselves are still alive here, so their hook components are too.
  TFrmSingleKey single(ImageDataBase());
  // The dialog is built and shown directly instead of through an Edit function. This shows that
  // closing the dialog, not destroying it, turns capture off.
  EXPECT_EQ(single.ShowModal(), 1);
  EXPECT_FALSE(CaptureRunning());
  TFrmCombo combo(ImageDataBase());
  EXPECT_EQ(combo.ShowModal(), 1);
  EXPECT_FALSE(CaptureRunning());
  auto fire = Zeroed<TADVANCEDFIREKEYINFO>();  // no key yet: opens on "Keyboard Key:" with capture on
  EXPECT_EQ(EditFireKey(fire), 1);
  EXPECT_FALSE(CaptureRunning());
  EXPECT_TRUE(runningWhileShown[0]);
  EXPECT_TRUE(runningWhileShown[1]);
  EXPECT_TRUE(runningWhileShown[2]);
}

TEST_F(KeyCaptureTest, ComboOpeningTextFollowsTheRecord) {
  // Modifier bits as these cases show: 1 Alt, 2 Ctrl, 4 Shift, 8 WIN. Text order is always Alt,
  // Ctrl, Shift, WIN, then the first key, then the second if present.
  const struct {
    std::uint16_t modifier, key1, extended1, key2;
    QString text;
  } cases[] = {
      {2, 'A', 0, 0, "Ctrl+A"},
      {1 | 2 | 4 | 8, 'A', 0, 'B', "Alt+Ctrl+Shift+WIN+A+B"},
      {15, 0, 0, 0, ""},  // no first key: empty whatever the modifiers
      {8, kVkDelete, 1, 0, "WIN+DEL"},
      {0, 400, 0, 0, ""},  // a code outside the key tables has no description
  };
  for (const auto& c : cases) {
    auto record = Zeroed<TCOMBOKEYINFO>();
    record.nModifier = c.modifier;
    record.nKeyValue1 = c.key1;
    record.nKey1Extended = c.extended1;
    record.nKeyValue2 = c.key2;
    // The expected text is streamed so a failing case names itself, though empty expectations
    // print blank.
    EXPECT_EQ(ComboKeyText(record), c.text) << c.text.toStdString();
  }
  QString opening;
  ModalAnswers answers;
  answers.Then(Inspect([&](QWidget* w) { opening = BoxText(w, "TextCombo"); }, ClickButton("OK")));
  auto record = Zeroed<TCOMBOKEYINFO>();
  // Bit 4 with 'F' must open as "Shift+F". Only the opening text is checked here, not the return
  // value.
  record.nModifier = 4;
  record.nKeyValue1 = 'F';
  EditComboKey(record);
  EXPECT_EQ(opening, "Shift+F");
}

TEST_F(KeyCaptureTest, ComboCapturesModifiersAndTwoKeys) {
  // The record starts empty apart from its text, which must survive the capture.
  auto record = Zeroed<TCOMBOKEYINFO>();
  WriteText16(record.ComboKeyText, u"kept");
  QString afterCtrlShiftA, afterTwoKeys;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        // Both modifier bits are held from the Shift press onward, so A is pressed with Ctrl and
        // Shift held.
        const std::uint32_t held = kHeldLeftCtrl | kHeldLeftShift;
        Key(kVkLControl, true, kHeldLeftCtrl);
        Key(kVkLShift, true, held);
        Key('A', true, held);
        // The box is read while A is still down. The releases that follow end the combination
        // without changing it.
        afterCtrlShiftA = BoxText(w, "TextCombo");
        Key('A', false, held);
        Key(kVkLShift, false, kHeldLeftCtrl);
        Key(kVkLControl, false);
        // Two keys pressed within 100 ms make one combination.
        TKBDLLHOOKSTRUCT k{};
        k.vkCode = 'K';
        k.time = 50000;
        k.heldModifiers = kHeldLeftAlt;
        script.PlayKey(0, 0x100, k);
        k.vkCode = kVkDelete;
        // Delete is sent as extended, so the second key's extended flag is expected to be 1.
        k.flags = kLLKHF_EXTENDED;
        k.time = 50040;
        script.PlayKey(0, 0x100, k);
        afterTwoKeys = BoxText(w, "TextCombo");
      },
      ClickButton("OK")));
  EXPECT_EQ(EditComboKey(record), 1);
  EXPECT_EQ(afterCtrlShiftA, "Ctrl+Shift+A");
  // Only a non-empty text is asked of the two-key combination.
  EXPECT_FALSE(afterTwoKeys.isEmpty());
  EXPECT_EQ(record.nKeyValue1, 'K');
  EXPECT_EQ(record.nKey1Extended, 0);
  EXPECT_EQ(record.nKeyValue2, kVkDelete);
  EXPECT_EQ(record.nKey2Extended, 1);
  EXPECT_EQ(record.nModifier, 1);  // Alt
  EXPECT_EQ(ReadText16(record.ComboKeyText), u"kept");
}

// A snapshot of the fire dialog as it opened, taken inside the modal answer and checked after it
// closes.
struct TFireView {
  QString checked;
  QString text;
  bool boxEnabled = false;
  bool capturing = false;
  int fire = 0, delay = 0;
};

TEST_F(KeyCaptureTest, FireDialogOpensOnTheRecordsTypeAndCounts) {
  // Type by KeyCode: left, right and middle button constants, or a keyboard code. A KeyCode of 0
  // also opens on "Keyboard Key:" with capture running.
  const struct {
    std::uint16_t keyCode, loops, delay, key;
    const char* radio;
    QString text;
    bool capturing;
    int fire, delayShown;
  } cases[] = {
      {kFireLeftButton, 3, 40, 0, "RadioButton1", "", false, 3, 40},
      {kFireRightButton, 0, 0, 'A', "RadioButton2", "", false, 2, 60},  // no counts yet: 2 and 60
      {kFireMiddleButton, 5, 0, 0, "RadioButton3", "", false, 5, 1},    // the delay box clamps to 1
      {0, 0, 0, 0, "RadioButton4", "", true, 2, 60},                     // never had a fire key
      {4, 300, 999, 'A', "RadioButton4", "A", true, 255, 255},          // counts clamp to 255
  };
  for (const auto& c : cases) {
    auto record = Zeroed<TADVANCEDFIREKEYINFO>();
    record.KeyCode = c.keyCode;
    record.nLoopCount = c.loops;
    record.DelyValue = c.delay;
    record.KeyValue.nKeyValue1 = c.key;
    TFireView view;
    ModalAnswers answers;
    answers.Then(Inspect(
        [&](QWidget* w) {
          // The names of all checked radio buttons are joined. If two were checked, the string
          // would not equal a single expected name.
          for (auto* radio : w->findChildren<TSkinRadioButton*>()) {
            if (radio->isChecked()) view.checked += radio->objectName();
          }
          auto* box = w->findChild<TSkinEdit*>("TextSingle");
          view.text = box->text();
          // The key box is expected to be enabled exactly when capture runs, that is, only for the
          // keyboard type.
          view.boxEnabled = box->isEnabled();
          view.capturing = CaptureRunning();
          view.fire = w->findChild<TSkinNumberBox*>("NumBoxFire")->Value();
          view.delay = w->findChild<TSkinNumberBox*>("NumboxDelay")->Value();
        },
        ClickButton("OK")));
    // OK copies the shown counts back. So the clamped or default values, such as 255 for 300 or 1
    // for a delay of 0, end up in the record.
    EXPECT_EQ(EditFireKey(record), 1);
    const std::string what = "KeyCode " + std::to_string(c.keyCode);
    EXPECT_EQ(view.checked, c.radio) << what;
    EXPECT_EQ(view.text, c.text) << what;
    EXPECT_EQ(view.boxEnabled, c.capturing) << what;
    EXPECT_EQ(view.capturing, c.capturing) << what;
    EXPECT_EQ(view.fire, c.fire) << what;
    EXPECT_EQ(view.delay, c.delayShown) << what;
    // OK takes the counts the boxes show.
    EXPECT_EQ(record.nLoopCount, c.fire) << what;
    EXPECT_EQ(record.DelyValue, c.delayShown) << what;
  }
}

TEST_F(KeyCaptureTest, FireKeyCapturesAKeyAndKeepsItAcrossATypeChange) {
  auto record = Zeroed<TADVANCEDFIREKEYINFO>();
  record.KeyCode = kFireRightButton;
  // The fire key code and capture state recorded after each step inside the dialog.
  struct {
    std::uint16_t code = 0;
    bool capturing = false;
  } afterR, afterKeyboard, afterCapture, afterM, afterBack;
  QString shown;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        // The modal widget handed over is the fire dialog, so its members are reached directly.
        auto& dialog = *static_cast<TFrmFire*>(w);
        afterR = {dialog.FAdvFireKeyInfo.KeyCode, CaptureRunning()};
        // Switching from a mouse button to the keyboard type with no key known gives code 0 and
        // starts capture.
        dialog.RadioButton4->click();
        afterKeyboard = {dialog.FAdvFireKeyInfo.KeyCode, CaptureRunning()};
        // The extended Delete turns into HID usage 76 and the text DEL.
        Tap(kVkDelete, 0, true);
        shown = dialog.TextSingle->text();
        afterCapture = {dialog.FAdvFireKeyInfo.KeyCode, CaptureRunning()};
        // The middle button type stops capture. Switching back to the keyboard type must restore
        // 76, so the captured key survives the detour.
        dialog.RadioButton3->click();
        afterM = {dialog.FAdvFireKeyInfo.KeyCode, CaptureRunning()};
        dialog.RadioButton4->click();
        afterBack = {dialog.FAdvFireKeyInfo.KeyCode, CaptureRunning()};
      },
      ClickButton("OK")));
  EXPECT_EQ(EditFireKey(record), 1);
  EXPECT_EQ(afterR.code, kFireRightButton);
  EXPECT_FALSE(afterR.capturing);
  EXPECT_EQ(afterKeyboard.code, 0);  // no key known yet
  EXPECT_TRUE(afterKeyboard.capturing);
  EXPECT_EQ(shown, "DEL");
  EXPECT_EQ(afterCapture.code, 76);  // HID usage of the extended Delete key
  EXPECT_EQ(afterM.code, kFireMiddleButton);
  EXPECT_FALSE(afterM.capturing);
  EXPECT_EQ(afterBack.code, 76);
  EXPECT_TRUE(afterBack.capturing);
  EXPECT_EQ(record.KeyCode, 76);
  EXPECT_EQ(record.KeyValue.nKeyValue1, kVkDelete);
  EXPECT_EQ(record.KeyValue.nKey1Extended, 1);
  EXPECT_FALSE(CaptureRunning());
}

// The record starts on key 'A' (HID usage 4) with counts 3 and 50.
TEST_F(KeyCaptureTest, DigitsTypedIntoACountBoxAreNotTakenAsTheFireKey) {
  auto record = Zeroed<TADVANCEDFIREKEYINFO>();
  record.KeyCode = 4;
  record.KeyValue.nKeyValue1 = 'A';
  record.nLoopCount = 3;
  record.DelyValue = 50;
  std::uint16_t keyWhileTyping = 0;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        auto& dialog = *static_cast<TFrmFire*>(w);
        // With the fire count box focused and its text selected, typed digits replace the count.
        dialog.NumBoxFire->setFocus();
        dialog.NumBoxFire->selectAll();
        // The hook sees the typed keys as well as the box does.
        Tap('1');
        test::SendKeyClick(dialog.NumBoxFire, Qt::Key_1, "1");
        test::SendKeyClick(dialog.NumBoxFire, Qt::Key_2, "2");
        Tap('2');
        keyWhileTyping = dialog.FAdvFireKeyInfo.KeyValue.nKeyValue1;
        // A click into the key box gives the keyboard back to the capture.
        dialog.TextSingle->setFocus();
        Tap('B');
      },
      ClickButton("OK")));  // the typed count is taken although the box was never left
  EXPECT_EQ(EditFireKey(record), 1);
  EXPECT_EQ(keyWhileTyping, 'A');
  // "12" replaced the selected 3 and was taken on OK without the box losing focus.
  EXPECT_EQ(record.nLoopCount, 12);
  EXPECT_EQ(record.DelyValue, 50);
  EXPECT_EQ(record.KeyValue.nKeyValue1, 'B');
  EXPECT_EQ(record.KeyCode, 5);
}

TEST_F(KeyCaptureTest, WithoutTheHookLibraryTheDialogsOpenAndCaptureNothing) {
  // This points the hook component at a file that is not there, so no library can be loaded.
  TuiHook::SetLibraryPath(QUORV_TEST_PROGRAM_DIR "/no-such-libuiHook.so");
  auto single = Zeroed<TSINGLEKEYINFO>();
  single.nKeyValue1 = 'S';
  auto fire = Zeroed<TADVANCEDFIREKEYINFO>();
  QString opening;
  ModalAnswers answers;
  // The first answer reads the single key dialog's opening text. The second simply confirms the
  // fire dialog.
  answers.Then(Inspect([&](QWidget* w) { opening = BoxText(w, "TextSingle"); }, ClickButton("OK")))
      .Then(ClickButton("OK"));
  EXPECT_EQ(EditSingleKey(single), 1);
  EXPECT_EQ(EditFireKey(fire), 1);
  EXPECT_EQ(opening, "S");
  EXPECT_EQ(single.nKeyValue1, 'S');
  EXPECT_EQ(fire.KeyCode, 0);
  // The fire record started with zero counts. OK stores the default counts the boxes showed, even
  // without a hook.
  EXPECT_EQ(fire.nLoopCount, kDefaultFireCount);
  EXPECT_EQ(fire.DelyValue, kDefaultFireDelay);
  // One report per dialog opened. The first is in English, the default language here.
  ASSERT_EQ(script.Errors().size(), 2u);
  EXPECT_EQ(script.Errors()[0], "Error: libuiHook.so can not be found!");
}

TEST_F(KeyCaptureTest, WhileCapturingButtonsAndChoicesTakeNoKeyboardFocus) {
  // The dialogs are only constructed, not shown. Checking "Keyboard Key:" puts the fire dialog
  // into its capturing state.
  TFrmFire fire(ImageDataBase());
  fire.RadioButton4->setChecked(true);  // "Keyboard Key:" captures
  TFrmSingleKey single(ImageDataBase());
  TFrmCombo combo(ImageDataBase());
  for (QWidget* dialog : {static_cast<QWidget*>(&fire), static_cast<QWidget*>(&single), static_cast<QWidget*>(&combo)}) {
    // This covers every radio button and both OK and CANCEL in each dialog. None may take focus,
    // so keys cannot move focus away from the capture.
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
  }
}

// --- the fire dialog's keyboard outside a capture ---

// Makes the shown dialog the active window, so that keys pressed on it reach its focus.
void Activate(QWidget* dialog) {
  dialog->activateWindow();
  // The test fails if the window does not become active. An ASSERT here returns only from this
  // helper.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
}

void Press(QWidget* dialog, Qt::Key key) {
  // The key goes to the window handle, so Qt routes it to the focused widget as a real key would.
  // processEvents lets focus moves and dialog closes finish before the caller looks.
  QTest::keyClick(dialog->windowHandle(), key);
  QCoreApplication::processEvents();
}

void TabTo(QWidget* dialog, const QString& name) {
  // At most 16 Tab presses. If the name is never reached, the assert fails instead of looping.
  for (int i = 0; i < 16 && test::FocusedName() != name; ++i) Press(dialog, Qt::Key_Tab);
  ASSERT_EQ(test::FocusedName(), name);
}

// A mouse button type keeps capture off, so Tab walks all eight controls in reading order, each
// showing its focus mark. CANCEL answers with 2.
TEST_F(KeyCaptureTest, WithAMouseButtonChosenTabReachesEveryControlInReadingOrder) {
  auto record = Zeroed<TADVANCEDFIREKEYINFO>();
  record.KeyCode = kFireRightButton;
  std::vector<test::TabStopSeen> stops;
  bool capturing = true;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        Activate(w);
        stops = test::WalkTabChain(w, "RadioButton1");
        capturing = CaptureRunning();
      },
      ClickButton("CANCEL")));
  EXPECT_EQ(EditFireKey(record), 2);
  EXPECT_EQ(test::Names(stops), QStringList({"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                             "NumBoxFire", "NumboxDelay", "BTNOK", "BTNCANCEL"}));
  for (const auto& stop : stops) EXPECT_TRUE(stop.MarkShown) << stop.Name.toStdString();
  EXPECT_FALSE(capturing);
}

TEST_F(KeyCaptureTest, WithAMouseButtonChosenEscapeAndReturnAnswerAsInTheOtherDialogs) {
  // A count is typed first, then the keys; the focus is moved by Tab only.
  const struct {
    const char* what;
    std::uint16_t keyCode;
    int tabs;  // from "L" to the control that has the focus when the key is pressed
    Qt::Key key;
    int result;
    std::uint16_t loops;  // what the record holds afterwards
  } cases[] = {
      {"Escape on a choice", kFireLeftButton, 0, Qt::Key_Escape, 2, 9},
      {"Escape on OK", kFireMiddleButton, 6, Qt::Key_Escape, 2, 9},
      {"Return on a choice presses OK", kFireRightButton, 2, Qt::Key_Return, 1, 47},
      {"Return on CANCEL presses it", kFireLeftButton, 7, Qt::Key_Return, 2, 9},
      {"Return on OK", kFireMiddleButton, 6, Qt::Key_Return, 1, 47},
  };
  for (const auto& c : cases) {
    auto record = Zeroed<TADVANCEDFIREKEYINFO>();
    record.KeyCode = c.keyCode;
    record.nLoopCount = 9;
    record.DelyValue = 90;
    bool typedStaysInTheBox = false, closedByTheKey = false;
    ModalAnswers answers;
    answers.Then(Inspect(
        [&](QWidget* w) {
      Activate(w);
      // Eight stops from the fire count walk the whole chain back to it, so the typing below goes
      // into that box.
      ASSERT_EQ(test::WalkTabChain(w, "NumBoxFire").size(), 8u);  // back on the fire count
      // Ctrl+A selects the box's text, and "47" typed into the focused widget replaces it.
      QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(QApplication::focusWidget(), "47");
      // Return in the box takes the count and answers nothing.
      Press(w, Qt::Key_Return);
      // Return in the count box must leave the dialog open.
      typedStaysInTheBox = w->isVisible();
      TabTo(w, "RadioButton1");
      for (int i = 0; i < c.tabs; ++i) Press(w, Qt::Key_Tab);
      // With focus on a radio button, Return presses OK and Escape cancels. Either way the chosen
      // type stays as it was.
      Press(w, c.key);
      closedByTheKey = !w->isVisible();
        },
        [](QWidget* w) {
          // The second answer runs only if the key left the dialog open. It rejects the dialog so
          // EditFireKey returns, and closedByTheKey then reports the failure.
          if (w->isVisible()) static_cast<QDialog*>(w)->reject();  // never left hanging
        }));
    EXPECT_EQ(EditFireKey(record), c.result) << c.what;
    EXPECT_TRUE(closedByTheKey) << c.what;
    EXPECT_TRUE(typedStaysInTheBox) << c.what;
    EXPECT_EQ(record.KeyCode, c.keyCode) << c.what;  // the choice is never toggled by the key
    // OK keeps the typed 47, while Escape or CANCEL leaves the record's 9.
    EXPECT_EQ(record.nLoopCount, c.loops) << c.what;
    EXPECT_EQ(record.DelyValue, 90) << c.what;
  }
}

TEST_F(KeyCaptureTest, WhileAKeyIsCapturedTabEscapeAndReturnAreKeysToCapture) {
  auto record = Zeroed<TADVANCEDFIREKEYINFO>();
  record.KeyCode = kFireLeftButton;
  record.nLoopCount = 3;
  record.DelyValue = 30;
  constexpr std::uint32_t kVkTab = 9, kVkEscape = 27;
  struct Step {
    QString focus, shown;
    bool open = false;
  };
  std::vector<Step> steps;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        // The record opens on the left button with counts 3 and 30, so capture starts only after
        // the keyboard choice below.
        auto& dialog = *static_cast<TFrmFire*>(w);
        Activate(w);
        // Chosen by the keyboard: Tab to "Keyboard Key:", Space.
        TabTo(w, "RadioButton4");
        // Space on the focused fourth radio button chooses "Keyboard Key:", which enables the
        // hook.
        Press(w, Qt::Key_Space);
        ASSERT_TRUE(CaptureRunning());
        // The hook and the window both see each key.
        for (auto [vk, key] : {std::pair{kVkTab, Qt::Key_Tab}, std::pair{kVkEscape, Qt::Key_Escape},
                               std::pair{kVkReturn, Qt::Key_Return}}) {
          // The hook sees the key first and then the window gets the same key. While capturing,
          // Tab must not move focus, and Escape and Return must not close the dialog.
          Tap(vk);
          Press(w, key);
          // Each step records the focused widget, the key box text and whether the dialog is still
          // open.
          steps.push_back({test::FocusedName(), dialog.TextSingle->text(), w->isVisible()});
        }
      },
      ClickButton("OK")));
  EXPECT_EQ(EditFireKey(record), 1);
  ASSERT_EQ(steps.size(), 3u);
  const char* shown[] = {"TAB", "ESC", "ENTER"};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].focus, "TextSingle") << i;
    EXPECT_EQ(steps[i].shown, shown[i]) << i;
    EXPECT_TRUE(steps[i].open) << i;
  }
  // Return was the last key captured. OK leaves the count at 3 because no count was typed.
  EXPECT_EQ(record.KeyValue.nKeyValue1, kVkReturn);
  EXPECT_EQ(record.nLoopCount, 3);
}

TEST(SkinExpander, HeaderClickFoldsAndOpensTheContent) {
  // A 200 x 120 expander titled "Type". Its content starts right below the header.
  TSkinExpander expander("Type");
  expander.resize(200, 120);
  expander.show();
  EXPECT_EQ(expander.Content()->geometry().top(), TSkinExpander::kHeaderHeight);
  // A click at y 10 is expected to fold the expander. The height shrinks to the header alone and
  // the content is hidden.
  test::SendMouseClick(&expander, QPoint(50, 10));
  EXPECT_FALSE(expander.IsExpanded());
  EXPECT_EQ(expander.height(), TSkinExpander::kHeaderHeight);
  EXPECT_FALSE(expander.Content()->isVisible());
  // The same point, y 10, opens it again to its full 120.
  test::SendMouseClick(&expander, QPoint(50, 100 - 90));
  EXPECT_TRUE(expander.IsExpanded());
  EXPECT_EQ(expander.height(), 120);
  EXPECT_TRUE(expander.Content()->isVisible());
  test::SendMouseClick(&expander, QPoint(50, 80));  // a click on the panel folds nothing
  EXPECT_TRUE(expander.IsExpanded());
}

QString ShotPath(const QString& name) {
  // Pictures go into a screenshots folder beside the program directory. mkpath creates the folder
  // if needed and is harmless if it exists.
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR) + QStringLiteral("/../screenshots");
  QDir().mkpath(folder);
  return QDir(folder).absoluteFilePath(name);
}

// A picture of the dialog as it stands, saved for a person to look at, and what it shows
// checked: the dialog's size, every text in its place, and what its boxes hold (`shown`:
// the key, the numbers).
std::function<void(QWidget*)> CheckPicture(const QString& name, const QStringList& shown,
                                           std::vector<std::string>& faults) {
  // Problems are collected into faults instead of failing at once, so all three dialogs are
  // pictured and checked in one run. faults is captured by reference and must outlive each use of
  // the check.
  return [name, shown, &faults](QWidget* dialog) {
    const QImage shot = dialog->grab().toImage();
    // Every key dialog is expected to draw at 478 x 292.
    if (shot.size() != QSize(478, 292)) faults.push_back(name.toStdString() + ": drawn " + std::to_string(shot.width()) + " x " + std::to_string(shot.height()));
    if (!shot.save(ShotPath(name))) faults.push_back(name.toStdString() + ": not saved");
    for (const QString& missing : test::TextsNotDrawn(dialog, shot)) faults.push_back(name.toStdString() + ": " + missing.toStdString() + " not drawn");
    QStringList boxes;
    for (auto* box : dialog->findChildren<QLineEdit*>())
      if (box->isVisibleTo(dialog)) boxes << box->text();
    if (boxes != shown)
      faults.push_back(name.toStdString() + ": the boxes show \"" + boxes.join(QStringLiteral("\", \"")).toStdString() + "\"");
  };
}

TEST_F(KeyCaptureTest, PicturesOfTheKeyDialogsShowTheirTextsAndTheKey) {
  std::vector<std::string> faults;
  {
    auto record = Zeroed<TSINGLEKEYINFO>();
    ModalAnswers answers;
    // The first inspection taps right Ctrl. The nested one then pictures the dialog with R CTRL in
    // its box, and only after that is OK clicked.
    answers.Then(Inspect([&](QWidget*) { Tap(kVkRControl, 0, true); },
                         Inspect(CheckPicture("single-key-dialog.png", {"R CTRL"}, faults), ClickButton("OK"))));
    EditSingleKey(record);
  }
  {
    auto record = Zeroed<TCOMBOKEYINFO>();
    // Ctrl and Shift bits with S must open as "Ctrl+Shift+S".
    record.nModifier = 2 | 4;
    record.nKeyValue1 = 'S';
    ModalAnswers answers;
    answers.Then(Inspect(CheckPicture("combo-key-dialog.png", {"Ctrl+Shift+S"}, faults), ClickButton("OK")));
    EditComboKey(record);
  }
  {
    auto record = Zeroed<TADVANCEDFIREKEYINFO>();
    // With a keyboard code and a space key, the fire dialog opens capturing, with SPACEBAR and the
    // counts 3 and 45 in its three boxes.
    record.KeyCode = 44;  // space bar
    record.KeyValue.nKeyValue1 = ' ';
    record.nLoopCount = 3;
    record.DelyValue = 45;
    ModalAnswers answers;
    answers.Then(Inspect(CheckPicture("fire-key-dialog.png", {"SPACEBAR", "3", "45"}, faults), ClickButton("OK")));
    EditFireKey(record);
  }
  std::string report;
  // All collected faults go into one message, each on its own indented line.
  for (const auto& fault : faults) report += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << report;
}

}  // namespace
}  // namespace quorv
