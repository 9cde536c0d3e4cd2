// The button functions of the main window: what each menu item id stores in a button's
// entry, the MACRO submenu and macro assignments, the click guard and the macro limit,
// the captions and hints of the markers, and the key dialogs driven through the scripted
// hook library. The menus' click handler is called with ids directly.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

#include "config/main_window/button_function_assignment.h"
#include "ui/controls/skin_button.h"
#include "config/main_window/main_form.h"
#include "config/menus/ui_menu_ex.h"
#include "core/function_tables.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_hook.h"
#include "core/ui_profile.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "platform/window_messages.h"
#include "core/program_constants.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"

namespace quorv {
namespace {

using test::ClickButton;
using test::Inspect;
using test::MainFormFixture;
using test::ModalAnswers;


class ButtonFunctionsTest : public ::testing::Test {
 protected:
  ButtonFunctionsTest() : f() {}

  TBUTTONFUNCINFO& Button(int b) { return f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[b]; }
  TBUTTONFUNCINFO& Wheel(int w) { return f.DM->FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo[w]; }
  // The text the window's marker for button b shows now. The assertions compare it with menu
  // captions to prove the marker was refreshed after a choice.
  QString Caption(int b) { return f.Window->FConfigButtonSet[b]->text(); }
  // The click handler receives only a menu id, so the selected button index must be set first; it
  // decides which entry the id is written into.
  void Choose(int b, std::uint32_t id) {
    f.Window->FSelectedButtonIndex = b;
    f.Window->uiMenuEx1ItemsClick(QString(), id);
  }
  TuiMacroSetClass& Store() { return *f.Window->FMacroSetClass; }
  std::int32_t AddMacro(const std::string& name) {
    EXPECT_TRUE(Store().CreateNewMacro(name));
    return Store().CurrentMacroClass().IndexOfMacroName(name);
  }

  MainFormFixture f;
};

TEST_F(ButtonFunctionsTest, EachMenuIdStoresItsFunction) {
  struct Case {
    std::uint32_t id;
    std::uint16_t row;
    std::uint8_t group;
    std::int32_t code;
    THID_CODE_INFO hid;
    const char* caption;
  };
  // Each row gives a menu id and what it must store: the table row in FunctionIndex, the group,
  // the code and, for group 10 only, the HID usage. For example, id 1005 must give row 33, group
  // 10, code 14 and usage {233, 0, 0}, with the caption "VOLUME UP".
  const Case cases[] = {
      {1, 0, 1, 1, {}, "LEFT CLICK"},         {2, 1, 1, 2, {}, "RIGHT CLICK"},
      {3, 2, 1, 3, {}, "MIDDLE BUTTON"},      {4, 3, 1, 5, {}, "FORWARD"},
      {5, 4, 1, 4, {}, "BACKWARD"},           {14, 43, 1, 13, {}, "PROFILE SWITCH"},
      {1301, 40, 1, 8, {}, "DPI SWITCH CYCLE"}, {1302, 41, 1, 10, {}, "DPI +"},
      {1303, 42, 1, 9, {}, "DPI -"},          {1501, 45, 1, 23, {}, "REPORT RATE +"},
      {1502, 46, 1, 24, {}, "REPORT RATE -"}, {16, 47, 10, 14, {0, 0, 0}, "DISABLE"},
      {907, 21, 10, 14, {0x23, 0x02, 0}, "BROWSER HOME"},
      {914, 28, 10, 14, {0, 0, 0}, "MAIL"},
      {1005, 33, 10, 14, {233, 0, 0}, "VOLUME UP"},
      {1008, 36, 10, 19, {0x83, 0x01, 0}, "MEDIA PLAYER"},
      {802, 8, 3, 15, {}, "COPY"},
      {904, 18, 3, 15, {}, "RUN"},
  };
  // Every case is written onto button 3 in turn, so each one also overwrites the previous case's
  // entry and caption.
  for (const Case& c : cases) {
    // Start from a usage that the HID cases must overwrite.
    Button(3).HidCode = {0x55, 0x66, 0x77};
    Choose(3, c.id);
    const TBUTTONFUNCINFO& e = Button(3);
    EXPECT_EQ(e.FunctionIndex, c.row) << c.id;
    EXPECT_EQ(e.FunctionGroup, c.group) << c.id;
    EXPECT_EQ(e.FunctionCode, c.code) << c.id;
    EXPECT_EQ(e.MenuItemID, static_cast<std::int32_t>(c.id)) << c.id;
    EXPECT_EQ(e.ButtonIndex, 3) << c.id;  // never touched
    // The usage is compared only for group 10. Ids 16 and 914 expect all zeros, which proves the
    // planted {0x55, 0x66, 0x77} is cleared; keeping any old part, such as the modifier, would
    // fail here.
    if (c.group == 10) {
      EXPECT_EQ(e.HidCode.nKeyValue1, c.hid.nKeyValue1) << c.id;
      EXPECT_EQ(e.HidCode.nKeyValue2, c.hid.nKeyValue2) << c.id;
      EXPECT_EQ(e.HidCode.nModifier, c.hid.nModifier) << c.id;
    }
    EXPECT_EQ(Caption(3), QString::fromLatin1(c.caption)) << c.id;
  }
  // "COPY" is Ctrl + C; "LEFT CLICK" tells buttons 0 and 1 from the others.
  Choose(3, 802);
  EXPECT_EQ(Button(3).ComboKey.nKeyValue1, 'C');
  EXPECT_EQ(Button(3).ComboKey.nModifier, 2);
  // FuncParam[0] comes out as 1 on button 4 and 0 on button 1 for the same id.
  Choose(4, 1);
  EXPECT_EQ(Button(4).FuncParam[0], 1);
  Choose(1, 1);
  EXPECT_EQ(Button(1).FuncParam[0], 0);
  // The flag is never reset in this test, so this only shows that some choice set it; the folder
  // and dialog tests reset it on each turn.
  EXPECT_TRUE(SettingsChanged);
  // Every assignment reached the stored copy of the profile.
  const TMemoryStream& stream = f.DM->ProfileGroup(f.DM->ProfileIndex()).Stream();
  ASSERT_GE(stream.size(), sizeof(TMouseProfileInfo));
  TMouseProfileInfo stored;
  // A byte-wise copy, then a byte comparison of the whole button array: every field of every entry
  // must match the live profile, not only button 3.
  std::memcpy(&stored, stream.data(), sizeof stored);
  EXPECT_EQ(std::memcmp(&stored.ConfigInfo.ButtonFuncInfo, &f.DM->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo,
                        sizeof stored.ConfigInfo.ButtonFuncInfo),
            0);
}

// Ids that open submenus, plus 99, which names nothing. Each must leave the entry byte-identical
// and the caption at the factory "BACKWARD", yet still set SettingsChanged.
TEST_F(ButtonFunctionsTest, FoldersAssignNothingAndTheCaptionKeepsTheFunction) {
  const TBUTTONFUNCINFO before = Button(3);
  for (std::uint32_t folder : {8u, 9u, 10u, 11u, 13u, 15u, 99u}) {
    SettingsChanged = false;
    Choose(3, folder);
    EXPECT_EQ(std::memcmp(&Button(3), &before, sizeof before), 0) << folder;
    EXPECT_EQ(Caption(3), "BACKWARD") << folder;
    EXPECT_TRUE(SettingsChanged) << folder;
  }
}

// Button 0 holds the only left click, so any choice for it is refused with one message box. The
// entry stays as it was, and the flag is still set.
TEST_F(ButtonFunctionsTest, TheLastLeftClickCannotBeReplaced) {
  ModalAnswers answers;
  // The single queued answer first checks that the box offers an OK button, then presses it.
  answers.Then(Inspect([](QWidget* w) { EXPECT_TRUE(test::FindButton(w, "OK")); }, ClickButton("OK")));
  const TBUTTONFUNCINFO before = Button(0);
  SettingsChanged = false;
  Choose(0, 1);  // even "LEFT CLICK" itself
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(std::memcmp(&Button(0), &before, sizeof before), 0);
  EXPECT_TRUE(SettingsChanged);
  // With a second left click on button 2, button 0 is free.
  Choose(2, 1);
  Choose(0, 2);
  EXPECT_EQ(Button(0).FunctionCode, 2);
  // Zero unanswered boxes shows that no second message appeared for the allowed change.
  EXPECT_EQ(answers.Unanswered(), 0);
}

class KeyDialogsTest : public ButtonFunctionsTest {
 protected:
  // Plays one key-down record (0x100, flags 0) and then one key-up record (0x101, kLLKHF_UP)
  // through the scripted hook. The scan code is simply set to the key code.
  void Tap(std::uint32_t vk) {
    for (const bool down : {true, false}) {
      TKBDLLHOOKSTRUCT k{};
      k.vkCode = vk;
      k.scanCode = vk;
      k.flags = down ? 0u : kLLKHF_UP;
      // Each record is 500 later than the one before, so the times strictly increase; the first
      // Tap stamps 1500 and then 2000.
      k.time = (clock += 500);
      script.PlayKey(0, down ? 0x100 : 0x101, k);
    }
  }
  test::ScriptedHookLibrary script;
  std::uint32_t clock = 1000;
};

TEST_F(KeyDialogsTest, SingleKeyCapturedIntoButtonTwo) {
  WriteText16(Button(2).SingleKey.SingleKeyText, u"old text");
  ModalAnswers answers;
  // The key is tapped while the modal dialog is open, before OK, because the dialog only captures
  // keys during its own run.
  answers.Then(Inspect([&](QWidget*) { Tap('A'); }, ClickButton("OK")));
  Choose(2, 6);
  EXPECT_TRUE(answers.AllUsed());
  const TBUTTONFUNCINFO& e = Button(2);
  EXPECT_EQ(e.SingleKey.nKeyValue1, 'A');
  EXPECT_EQ(ReadText16(e.SingleKey.SingleKeyText), u"");  // shown from the key tables
  EXPECT_EQ(e.FunctionGroup, 8);
  EXPECT_EQ(e.FunctionIndex, 5);
  EXPECT_EQ(e.FunctionCode, 16);
  EXPECT_EQ(e.MenuItemID, 6);
  EXPECT_EQ(Caption(2), "A");
  // The hint is built on request from the entry, and here matches the caption.
  f.Window->SetButtonHint(2);
  EXPECT_EQ(f.Window->FConfigButtonSet[2]->toolTip(), "A");
}

TEST_F(KeyDialogsTest, AProfileSwitchWhileAKeyDialogIsOpenKeepsTheEditOnItsOwnProfile) {
  // The dialogs are modal, but the monitor's profile choice still comes in while one is
  // open: the key belongs to the profile it was chosen for, not to the one switched to.
  for (const bool wheel : {false, true}) {
    const std::int32_t started = f.DM->ProfileIndex();
    // The next profile, wrapping to 0 after the last, so the switch always lands on a different
    // profile.
    const std::int32_t other = (started + 1) % kProfileCount;
    auto otherBefore = std::make_unique<TMouseProfileInfo>();
    // A snapshot of the target profile taken before the dialog opens; after the switch, the shown
    // entries must still equal it byte for byte.
    ASSERT_TRUE(f.DM->ReadProfileInfo(*otherBefore, other));
    ModalAnswers answers;
    answers.Then(Inspect(
        [&](QWidget*) {
          // The profile switch message arrives from inside the open dialog, before the key is
          // tapped. The captured key must still land on the profile the dialog was opened for.
          f.Window->WindowMessage(platform::WM_SELECT_PROFILE, static_cast<platform::WPARAM>(other), 0);
          Tap('A');
        },
        ClickButton("OK")));
    if (wheel) {
      f.Window->FSelectedWheelButtonIndex = 1;
      f.Window->uiMenuEx2ItemsClick(QString(), kWheelSingleKeyMenuItemId);
    } else {
      Choose(2, kSingleKeyMenuItemId);
    }
    EXPECT_TRUE(answers.AllUsed()) << wheel;
    ASSERT_EQ(f.DM->ProfileIndex(), other) << wheel;
    const TBUTTONFUNCINFO& shown = wheel ? Wheel(1) : Button(2);
    const TBUTTONFUNCINFO& kept =
        wheel ? otherBefore->ConfigInfo.VWheelButtonFuncInfo[1] : otherBefore->ConfigInfo.ButtonFuncInfo[2];
    EXPECT_EQ(std::memcmp(&shown, &kept, sizeof kept), 0) << "the profile switched to is left alone " << wheel;
    auto startedAfter = std::make_unique<TMouseProfileInfo>();
    // The edited profile is read back from the data module rather than taken from the window,
    // since the window now shows the other profile.
    ASSERT_TRUE(f.DM->ReadProfileInfo(*startedAfter, started));
    const TBUTTONFUNCINFO& edited =
        wheel ? startedAfter->ConfigInfo.VWheelButtonFuncInfo[1] : startedAfter->ConfigInfo.ButtonFuncInfo[2];
    EXPECT_EQ(edited.SingleKey.nKeyValue1, 'A') << wheel;
    EXPECT_TRUE(f.DM->IsProfileChanged(started)) << wheel;
  }
  EXPECT_TRUE(f.Reports.empty());
}

// The same rule for the macro manager: a launcher that switches profile before returning its
// choice.
TEST_F(ButtonFunctionsTest, AProfileSwitchWhileTheMacroManagerIsOpenKeepsTheChoiceOnItsOwnProfile) {
  const std::int32_t started = f.DM->ProfileIndex();
  const std::int32_t other = (started + 1) % kProfileCount;
  auto otherBefore = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*otherBefore, other));
  // This stands in for the manager. It sends the switch, answers "Macro2" and returns 1, the value
  // that means a choice was made (see MacroManagerChoice).
  f.Window->MacroManagerLauncher = [&](TuiMacroSetClass&, std::string& name) {
    f.Window->WindowMessage(platform::WM_SELECT_PROFILE, static_cast<platform::WPARAM>(other), 0);
    name = "Macro2";
    return 1;
  };
  Choose(3, 1101);
  ASSERT_EQ(f.DM->ProfileIndex(), other);
  EXPECT_EQ(std::memcmp(&Button(3), &otherBefore->ConfigInfo.ButtonFuncInfo[3], sizeof(TBUTTONFUNCINFO)), 0);
  auto startedAfter = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*startedAfter, started));
  EXPECT_EQ(startedAfter->ConfigInfo.ButtonFuncInfo[3].FunctionGroup, 4);
  EXPECT_EQ(ReadText16(startedAfter->ConfigInfo.ButtonFuncInfo[3].MacroName), u"Macro2");
  EXPECT_TRUE(f.DM->IsProfileChanged(started));
  EXPECT_TRUE(f.Reports.empty());
}

TEST_F(KeyDialogsTest, CancelledDialogsLeaveTheEntryUnchanged) {
  // The single key (6), combo (7) and fire key (12) dialogs. Each is cancelled after a key was
  // tapped, so the tapped key must be dropped.
  for (const std::uint32_t id : {6u, 7u, 12u}) {
    const TBUTTONFUNCINFO before = Button(3);
    SettingsChanged = false;
    ModalAnswers answers;
    answers.Then(Inspect([&](QWidget*) { Tap('Z'); }, ClickButton("CANCEL")));
    Choose(3, id);
    EXPECT_TRUE(answers.AllUsed()) << id;
    EXPECT_EQ(std::memcmp(&Button(3), &before, sizeof before), 0) << id;
    EXPECT_EQ(Caption(3), "BACKWARD") << id;
    // Cancelling still marks the settings as changed, as the folder ids do.
    EXPECT_TRUE(SettingsChanged) << id;
  }
}

TEST_F(KeyDialogsTest, ComboAndFireKeyTakeTheirDialogsRecords) {
  ModalAnswers answers;
  // The answers are taken in order: the first serves the combo dialog opened by id 7, the second
  // the fire key dialog opened by id 12.
  answers.Then(Inspect([&](QWidget*) { Tap(0x21); }, ClickButton("OK")))  // PAGE UP
      .Then(ClickButton("OK"));
  Choose(3, 7);
  EXPECT_EQ(Button(3).FunctionGroup, 3);
  EXPECT_EQ(Button(3).FunctionCode, 15);
  EXPECT_EQ(Button(3).ComboKey.nKeyValue1, 0x21);
  EXPECT_FALSE(Caption(3).isEmpty());
  // OK is pressed with no key, and the planted code 130 remains in the entry afterwards.
  Button(4).FireKey.KeyCode = 130;
  Choose(4, 12);
  EXPECT_EQ(Button(4).FunctionGroup, 13);
  EXPECT_EQ(Button(4).FunctionCode, 25);
  EXPECT_EQ(Button(4).FunctionIndex, 38);
  EXPECT_EQ(Button(4).FireKey.KeyCode, 130);
  // A fire key shows a fixed caption, not the key it holds.
  EXPECT_EQ(Caption(4), "FIRE KEY...");
}

TEST_F(ButtonFunctionsTest, MacroSubmenuListsTheCurrentSet) {
  const std::string longName(40, 'L');
  // A 40-character name, used to show that the submenu caption is not shortened.
  AddMacro(longName);
  f.Window->RebuildMacroMenu();
  // Top item 10 is the MACRO folder. Its rows are the manager and then one row per macro of the
  // current set: Macro1, Macro2 and the long one make four.
  TuiMenuItemsEx& submenu = f.Window->UIMENUEX1->Items().GetItem(10).SubItems();
  ASSERT_EQ(submenu.Count(), 4);
  EXPECT_EQ(submenu.GetItem(0).Caption, "MACRO MANAGER");
  EXPECT_EQ(submenu.GetItem(0).ItemID(), 1101u);
  EXPECT_EQ(submenu.GetItem(1).Caption, "MACRO #1 <Macro1>");
  EXPECT_EQ(submenu.GetItem(2).Caption, "MACRO #2 <Macro2>");
  // Macro rows take ids 1102 plus the macro index, so index 2 gives 1104.
  EXPECT_EQ(submenu.GetItem(3).ItemID(), 1104u);
  EXPECT_EQ(submenu.GetItem(3).Caption, QString::fromStdString("MACRO #3 <" + longName + ">"));
  // Top items and their folders.
  TuiMenuItemsEx& top = f.Window->UIMENUEX1->Items();
  ASSERT_EQ(top.Count(), 16);
  EXPECT_EQ(top.GetItem(7).Caption, "BASIC");
  EXPECT_EQ(top.GetItem(7).SubItems().GetItem(1).ItemID(), 802u);
  EXPECT_EQ(top.GetItem(8).SubItems().GetItem(13).Caption, "MAIL");
  EXPECT_EQ(top.GetItem(9).SubItems().GetItem(7).ItemID(), 1008u);
  EXPECT_EQ(f.Window->uiMenuEx2->Items().Count(), 11);
}

// The name is 42 UTF-16 units long. MacroName keeps only its first 31 units, while MacroKeyInfo
// keeps the whole name, which is also what the caption and hint use.
TEST_F(ButtonFunctionsTest, MacroAssignedWithItsCopyAndACutName) {
  const std::u16string longName = u"A macro with a name longer than thirty-one";
  const std::int32_t k = AddMacro(platform::Utf16ToUtf8(longName));
  ASSERT_EQ(k, 2);
  f.Window->RebuildMacroMenu();
  SettingsChanged = false;
  // 1102 + 2 = 1104, the row of the third macro.
  Choose(4, 1102 + k);
  const TBUTTONFUNCINFO& e = Button(4);
  EXPECT_EQ(e.FunctionGroup, 4);
  EXPECT_EQ(e.FunctionCode, 17);
  EXPECT_EQ(e.FunctionIndex, 37);
  EXPECT_EQ(e.MenuItemID, 1104);
  // 31 units and no terminator.
  EXPECT_EQ(std::u16string(e.MacroName, 31), longName.substr(0, 31));
  EXPECT_EQ(ReadText16(e.MacroSetName), u"DefaultMacroSet");
  EXPECT_EQ(ReadText16(e.MacroKeyInfo.szMacroName), longName);
  EXPECT_EQ(e.MacroKeyInfo.nMacroIndex, 2);
  EXPECT_EQ(f.Window->FCurrentMacro, 2);
  EXPECT_EQ(Caption(4), QString::fromStdU16String(u"MACRO #3 <" + longName + u">"));
  // The hint names the macro as its menu row does, read as a person hovers the marker.
  f.Window->show();
  f.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Window.get()));
  TSkinButton* marker = f.Window->FConfigButtonSet[4];
  ASSERT_TRUE(marker->isVisible());
  // From outside the marker, so that it is entered even where the pointer was left on it.
  QTest::mouseMove(f.Window.get(), QPoint(1, 1));
  QTest::mouseMove(marker, marker->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(marker->toolTip(), QString::fromStdU16String(u"MACRO #3 <" + longName + u">"));
  EXPECT_TRUE(SettingsChanged);
  // The captions refresh keeps it a macro.
  f.Window->RefreshButtonCaptions();
  EXPECT_EQ(Button(4).FunctionGroup, 4);
  EXPECT_EQ(Caption(4), QString::fromStdU16String(u"MACRO #3 <" + longName + u">"));
}

TEST_F(ButtonFunctionsTest, AtMostFiveDistinctMacrosOnTheButtons) {
  // Adds Macro3 to Macro6, giving six macros with indexes 0 to 5.
  for (int n = 3; n <= 6; ++n) AddMacro("Macro" + std::to_string(n));
  f.Window->RebuildMacroMenu();
  // Buttons 1 to 5 take macros 0 to 4 through ids 1102 to 1106, which is five distinct macros.
  for (int b = 1; b <= 5; ++b) Choose(b, 1102 + (b - 1));  // macros 0..4
  for (int b = 1; b <= 5; ++b) EXPECT_EQ(Button(b).FunctionGroup, 4) << b;
  const TBUTTONFUNCINFO before = Button(6);
  ModalAnswers answers;
  answers.Then(ClickButton("OK"));
  // Id 1107 is macro 5. It is refused with exactly one message box, and button 6 keeps its old
  // entry.
  Choose(6, 1107);  // a sixth distinct macro
  EXPECT_TRUE(answers.AllUsed());
  EXPECT_EQ(answers.Seen().size(), 1);
  EXPECT_EQ(std::memcmp(&Button(6), &before, sizeof before), 0);
  // Macro 0 is already on button 1, so the count of distinct macros stays at five and the choice
  // is allowed.
  Choose(6, 1102);  // macro 0 again: still five distinct
  EXPECT_EQ(Button(6).FunctionGroup, 4);
  EXPECT_EQ(Button(6).MacroKeyInfo.nMacroIndex, 0);
  EXPECT_EQ(answers.Unanswered(), 0);
}

TEST_F(ButtonFunctionsTest, MacroManagerChoice) {
  std::string offered;
  int result = 1;
  std::string answer = "Macro2";
  f.Window->MacroManagerLauncher = [&](TuiMacroSetClass&, std::string& name) {
    offered = name;
    name = answer;
    return result;
  };
  Choose(3, 1101);
  EXPECT_EQ(Button(3).FunctionGroup, 4);
  // Macro2 has index 1, so the stored id is 1103.
  EXPECT_EQ(Button(3).MenuItemID, 1103);
  EXPECT_EQ(ReadText16(Button(3).MacroName), u"Macro2");
  EXPECT_EQ(Caption(3), "MACRO #2 <Macro2>");
  // Closed without a choice: nothing changes; the offered name is the button's macro.
  result = 2;
  answer = "Macro1";
  const TBUTTONFUNCINFO before = Button(3);
  Choose(3, 1101);
  EXPECT_EQ(offered, "Macro2");
  EXPECT_EQ(std::memcmp(&Button(3), &before, sizeof before), 0);
  // A name the set does not hold turns the button into DISABLE.
  result = 1;
  answer = "gone";
  Choose(3, 1101);
  EXPECT_EQ(Button(3).FunctionGroup, 10);
  EXPECT_EQ(Button(3).MenuItemID, 16);
  EXPECT_EQ(Caption(3), "DISABLE");
}

TEST_F(ButtonFunctionsTest, MarkerOpensTheMenuOnItsFunction) {
  f.Window->show();
  // Clicking a marker selects its button and opens the menu with the entry's stored id
  // highlighted.
  f.Window->FConfigButtonSet[3]->click();
  EXPECT_EQ(f.Window->FSelectedButtonIndex, 3);
  EXPECT_TRUE(f.Window->UIMENUEX1->IsMenuOpen());
  EXPECT_EQ(SelectedMenuID(), Button(3).MenuItemID);
  f.Window->UIMENUEX1->Items().CloseWholeMenu();
  // A choice in the menu reaches the button whose marker opened it.
  SettingsChanged = false;
  f.Window->UIMENUEX1->Items().GetItem(7).SubItems().ExecuteItem(1);
  EXPECT_EQ(Button(3).MenuItemID, 802);
  EXPECT_EQ(Caption(3), "COPY");
  EXPECT_TRUE(SettingsChanged);
  // Hovering a marker shows the key behind it.
  Button(5).FunctionCode = 16;
  Button(5).SingleKey.nKeyValue1 = 'Q';
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(f.Window->FConfigButtonSet[5], &enter);
  EXPECT_EQ(f.Window->FConfigButtonSet[5]->toolTip(), "Q");
}

TEST_F(ButtonFunctionsTest, WheelFunctions) {
  Wheel(0).HidCode.nModifier = 7;
  f.Window->FSelectedWheelButtonIndex = 0;
  // Wheel id 3 writes VOLUME UP's usage keys but leaves the modifier. Button id 1005 in the first
  // test, by contrast, clears a planted modifier to 0.
  f.Window->uiMenuEx2ItemsClick(QString(), 3);
  EXPECT_EQ(Wheel(0).FunctionGroup, 10);
  EXPECT_EQ(Wheel(0).FunctionCode, 14);
  EXPECT_EQ(Wheel(0).FunctionIndex, 2);
  EXPECT_EQ(Wheel(0).HidCode.nKeyValue1, 233);
  EXPECT_EQ(Wheel(0).HidCode.nKeyValue2, 0);
  EXPECT_EQ(Wheel(0).HidCode.nModifier, 7);  // left as it was
  EXPECT_EQ(f.Window->FWheelConfigButtonSet[0]->text(), "VOLUME UP");
  f.Window->FSelectedWheelButtonIndex = 1;
  // Wheel id 7 gives group 8 and code 1, and the entry keeps the id itself.
  f.Window->uiMenuEx2ItemsClick(QString(), 7);
  EXPECT_EQ(Wheel(1).FunctionGroup, 8);
  EXPECT_EQ(Wheel(1).FunctionCode, 1);
  EXPECT_EQ(Wheel(1).MenuItemID, 7);
}

// ---- the pure rules

TEST(ButtonFunctionRules, DecodeMenuItemIdRanges) {
  // Two sets are created. The cases below expect "Second", the last one created, as the set they
  // read.
  TuiMacroSetClass store;
  store.CreateNewMacroSet("First");
  store.CreateNewMacro("F0");
  store.CreateNewMacroSet("Second");
  store.CreateNewMacro("S0");
  store.CreateNewMacro("S1");
  struct Case {
    std::int64_t id;
    std::int32_t macroIndex;
    const char* set;
    const char* name;
  };
  // Traced results: ids 1102 and 1103 give macro indexes 0 and 1 with their names, 1101 gives -1
  // with only the set name, and 11 gives -3 with only the set name. The other ids give only an
  // index and no names.
  const Case cases[] = {
      {5, -3, "", ""},           {99, -3, "", ""},        {802, 0, "", ""},
      {9999, 97, "", ""},        {10203, 0, "", ""},      {999999, 97, "", ""},
      {1000000, -3, "", ""},     {-4, -3, "", ""},        {11, -3, "Second", ""},
      {1101, -1, "Second", ""},  {1102, 0, "Second", "S0"}, {1103, 1, "Second", "S1"},
  };
  for (const Case& c : cases) {
    const TSelectedMenuItemInfo info = DecodeMenuItemId(c.id, store);
    EXPECT_EQ(info.AMenuItemId, static_cast<std::int32_t>(c.id));
    EXPECT_EQ(info.MacroIndex, c.macroIndex) << c.id;
    EXPECT_EQ(info.MacroSetIndex, 0) << c.id;
    EXPECT_EQ(info.MacroSetName, c.set) << c.id;
    EXPECT_EQ(info.MacroName, c.name) << c.id;
  }
  // Id 1104 would be macro index 2, but "Second" holds two macros, so the decode throws.
  EXPECT_THROW(DecodeMenuItemId(1104, store), ERangeError);  // past the set's macros
  EXPECT_THROW(DecodeMenuItemId(1133, store), ERangeError);  // past any set
}

TEST(ButtonFunctionRules, TablesAndCaptions) {
  EXPECT_EQ(FunctionIndexOfMenuId(1008), 36);
  EXPECT_EQ(FunctionIndexOfMenuId(8), 8);  // no row: the id itself
  EXPECT_EQ(WheelFunctionIndexOfMenuId(11), 10);
  EXPECT_EQ(WheelFunctionIndexOfMenuId(12), 12);
  EXPECT_EQ(MenuIdOfFunctionIndex(47), 16);
  // 47 is the last row and maps back to DISABLE's id 16. Row 48 and -1 are outside the table and
  // give -1.
  EXPECT_EQ(MenuIdOfFunctionIndex(48), -1);
  EXPECT_EQ(MenuIdOfFunctionIndex(-1), -1);

  TBUTTONFUNCINFO entry{};
  entry.FunctionIndex = 48;
  // Both code setters throw on a row past their table: 48 for buttons and 11 for wheels.
  EXPECT_THROW(SetButtonFunctionCode(entry), ERangeError);
  entry.FunctionIndex = 11;
  EXPECT_THROW(SetWheelFunctionCode(entry), ERangeError);

  // A 15-character caption is cut to its first nine characters plus "...", while a 12-character
  // one is kept whole.
  EXPECT_EQ(ShortComboCaption("ABCDEFGHIJKLMNO"), "ABCDEFGHI...");
  EXPECT_EQ(ShortComboCaption("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
  TBUTTONFUNCINFO combo{};
  combo.ComboKey.nKeyValue1 = 'C';
  combo.ComboKey.nModifier = 2 | 4;
  combo.ComboKey.nKeyValue2 = 'D';
  // The modifier bits 2 | 4 give "Ctrl+Shift", followed by the first key and then the second.
  EXPECT_EQ(ComboKeyCaption(combo), "Ctrl+Shift+C+D");
  WriteText16(combo.ComboKey.ComboKeyText, u"MY TEXT");
  // Stored text replaces the built caption.
  EXPECT_EQ(ComboKeyCaption(combo), "MY TEXT");

  TBUTTONFUNCINFO buttons[kButtonCount]{};
  buttons[0].FunctionGroup = 1;
  buttons[0].FunctionCode = 1;
  buttons[1].FunctionGroup = 3;
  buttons[1].FunctionCode = 1;  // not a mouse function
  // Only group 1 with code 1 counts as a click. Code 1 in group 3 is a different function.
  EXPECT_EQ(CountClickButtons(buttons), 1);
  // Buttons 2 and 3 keep the zero-initialised macro index 0 and button 5 has 4, so two distinct
  // macros are counted.
  for (int b : {2, 3, 5}) buttons[b].FunctionGroup = 4;
  buttons[5].MacroKeyInfo.nMacroIndex = 4;
  EXPECT_EQ(CountMacroButtons(buttons), 2);  // 0, 0 and 4
}

TEST(ButtonFunctionRules, MacroIndexOutsideTheListChangesNothing) {
  TuiMacroClass macros;
  macros.CreateNewMacro("only");
  TBUTTONFUNCINFO entry{};
  entry.FunctionGroup = 1;
  const TBUTTONFUNCINFO before = entry;
  // The list holds one macro, so index 1 and index -1 are both outside it. Each call throws, and
  // the comparison below shows that the entry was not partly written first.
  EXPECT_THROW(AssignMacro(entry, 1103, "set", "x", macros, 1), ERangeError);
  EXPECT_THROW(AssignMacro(entry, 1101, "set", "x", macros, -1), ERangeError);
  EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0);
}

}  // namespace
}  // namespace quorv
