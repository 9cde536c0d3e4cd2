/*
 * Tests TuiMacroClass, a list of at most thirty macros with a current index and a TuiActionsClass
 * editor bound to the current macro, together with its single-macro file functions. Editor changes
 * are written back into the list's record, so most checks read that record through GetMacroKeyItem
 * after an edit. Two parameter tables cover the current index after deletes and moves, and the
 * error count of action sequences. Helpers from macro_test_support build keys, delays, mouse
 * actions and macros, and the file tests work in a test home folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/in_out_error.h"
#include "core/range_error.h"
#include "core/ui_macro_class.h"
#include "tests/core/macro_test_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using test::Delay;
using test::Key;
using test::MakeMacro;
using test::Mouse;
using test::SameAction;

// Names in list order, read from each record's fixed name field.
std::vector<std::string> Names(const TuiMacroClass& macros) {
  std::vector<std::string> names;
  for (const TMACROKEYINFO& macro : macros.MacroKeyInfoList()) names.push_back(ReadText(macro.szMacroName));
  return names;
}

// Only the first MacroListCount actions; slots past the count are left out.
std::vector<TMACROKEY> Actions(const TMACROKEYINFO& macro) {
  return {macro.MacroList, macro.MacroList + macro.MacroListCount};
}

// A class holding one macro with the given actions, that macro current.
struct OneMacro {
  explicit OneMacro(std::initializer_list<TMACROKEY> actions) {
    macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{MakeMacro("M", actions)});
  }
  // Dereferenced without a check; the one macro set in the constructor is current.
  TuiActionsClass& editor() { return *macros.CurrentMacroAction(); }
  // Returns a copy, so it is called again after each edit to see the stored state.
  TMACROKEYINFO stored() const { return macros.GetMacroKeyItem(0); }
  TuiMacroClass macros;
};

// ---- the macro list ----

enum class ListOp { Delete, MoveUp, MoveDown };

struct IndexCase {
  int count;
  int current;
  ListOp op;
  int index;
  int expectedCurrent;
  std::vector<std::string> expectedOrder;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
  // Indexed by the enum's value, so it must follow ListOp's order.
  static const char* ops[] = {"Delete", "MoveUp", "MoveDown"};
  *os << ops[static_cast<int>(c.op)] << "(" << c.index << ") of " << c.count << " with current " << c.current;
}

class MacroIndexBookkeeping : public ::testing::TestWithParam<IndexCase> {};

TEST_P(MacroIndexBookkeeping, CurrentIndexNamesAndEditorFollowTheOperation) {
  const IndexCase& c = GetParam();
  TuiMacroClass macros;
  // Macros are named A, B, C… by position, so expectedOrder shows where each one went.
  for (int i = 0; i < c.count; ++i) ASSERT_TRUE(macros.CreateNewMacro(std::string(1, char('A' + i))));
  macros.SetMacroListIndex(c.current);

  switch (c.op) {
    case ListOp::Delete: macros.DeleteMacro(c.index); break;
    case ListOp::MoveUp: macros.MoveUpMacro(c.index); break;
    case ListOp::MoveDown: macros.MoveDownMacro(c.index); break;
  }

  EXPECT_EQ(macros.MacroListIndex(), c.expectedCurrent);
  EXPECT_EQ(Names(macros), c.expectedOrder);
  // Every record's nMacroIndex is renumbered to its new position.
  for (int i = 0; i < macros.MacroListCount(); ++i) EXPECT_EQ(macros.GetMacroKeyItem(i).nMacroIndex, i);
  // The editor always edits the macro that is now current, at its new position.
  if (c.expectedCurrent < 0) {
    EXPECT_EQ(macros.CurrentMacroAction(), nullptr);
  } else {
    ASSERT_NE(macros.CurrentMacroAction(), nullptr);
    EXPECT_EQ(macros.CurrentMacroAction()->MacroIndex(), c.expectedCurrent);
    EXPECT_EQ(ReadText(macros.CurrentMacroAction()->GetMacroKeyInfo().szMacroName), c.expectedOrder[c.expectedCurrent]);
  }
}

// After a move the current index follows its macro: current 2 with MoveUp(2) becomes 1. After a
// delete the number is kept but clamped to the new last index: current 2 with Delete(1) becomes 1,
// which is still C, while current 1 with Delete(0) stays 1, now C. Indexes outside the list change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroIndexBookkeeping,
    ::testing::Values(IndexCase{1, 0, ListOp::Delete, 0, -1, {}},
                      IndexCase{3, 2, ListOp::Delete, 1, 1, {"A", "C"}},
                      IndexCase{3, 1, ListOp::Delete, 0, 1, {"B", "C"}},
                      IndexCase{3, 0, ListOp::Delete, 2, 0, {"A", "B"}},
                      IndexCase{3, 1, ListOp::Delete, 3, 1, {"A", "B", "C"}},
                      IndexCase{3, 1, ListOp::Delete, -1, 1, {"A", "B", "C"}},
                      IndexCase{3, 2, ListOp::MoveUp, 2, 1, {"A", "C", "B"}},
                      IndexCase{3, 1, ListOp::MoveUp, 2, 2, {"A", "C", "B"}},
                      IndexCase{3, 0, ListOp::MoveUp, 2, 0, {"A", "C", "B"}},
                      IndexCase{3, 0, ListOp::MoveUp, 0, 0, {"A", "B", "C"}},
                      IndexCase{3, 0, ListOp::MoveDown, 0, 1, {"B", "A", "C"}},
                      IndexCase{3, 1, ListOp::MoveDown, 0, 0, {"B", "A", "C"}},
                      IndexCase{3, 2, ListOp::MoveDown, 2, 2, {"A", "B", "C"}}));

TEST(TuiMacroClass, CreateNewMacroNamesCaseAndTheThirtyFirstMacro) {
  TuiMacroClass macros;
  EXPECT_EQ(macros.MacroListIndex(), -1);
  EXPECT_EQ(macros.CurrentMacroAction(), nullptr);
  ASSERT_TRUE(macros.CreateNewMacro("Macro1"));
  // The new macro becomes current, so after two macros the index is 1.
  EXPECT_TRUE(macros.CreateNewMacro("MACRO1"));  // names compare exactly
  EXPECT_FALSE(macros.CreateNewMacro("Macro1"));
  EXPECT_EQ(macros.MacroListCount(), 2);
  EXPECT_EQ(macros.MacroListIndex(), 1);
  EXPECT_EQ(macros.IndexOfMacroName("Macro1"), 0);
  EXPECT_EQ(macros.IndexOfMacroName("macro1"), -1);

  // A new macro has version 0, which IsValidMacroVersion rejects, and no actions.
  const TMACROKEYINFO created = macros.GetCurrentMacroKeyItem();
  EXPECT_EQ(created.Version, 0u);
  EXPECT_FALSE(TuiMacroClass::IsValidMacroVersion(created));
  EXPECT_EQ(created.nMacroIndex, 1);
  EXPECT_EQ(created.MacroListCount, 0);

  // Adds 28 more, from M2 to M29, reaching 30.
  for (int i = 2; i < 30; ++i) ASSERT_TRUE(macros.CreateNewMacro("M" + std::to_string(i)));
  EXPECT_TRUE(macros.IsFull());
  EXPECT_FALSE(macros.CreateNewMacro("one too many"));
  EXPECT_EQ(macros.MacroListCount(), 30);
  TMACROKEYINFOLIST list{};
  macros.GetMacroKeyInfoList(list);
  EXPECT_EQ(list.nMacroInfoCount, 30);
}

TEST(TuiMacroClass, LongNamesAreCutBeforeTheyAreCompared) {
  TuiMacroClass macros;
  const std::string fifty(50, 'x');
  ASSERT_TRUE(macros.CreateNewMacro(fifty + "first"));
  // Names are cut to 50 characters before they are stored or compared.
  EXPECT_EQ(ReadText(macros.GetMacroKeyItem(0).szMacroName), fifty);
  EXPECT_FALSE(macros.CreateNewMacro(fifty + "second"));  // would store the same name
  EXPECT_EQ(macros.IndexOfMacroName(fifty), 0);
}

TEST(TuiMacroClass, RenamesKeepNamesUniqueAndTheEditorCurrent) {
  TuiMacroClass macros;
  macros.CreateNewMacro("A");
  macros.CreateNewMacro("B");
  // Refused because another macro already has the new name.
  EXPECT_FALSE(macros.ReNameMacro("A", "B"));
  EXPECT_TRUE(macros.ReNameMacro("missing", "C"));  // nothing to rename, still true
  EXPECT_EQ(Names(macros), (std::vector<std::string>{"A", "B"}));

  // B is current: renaming it and then editing must not bring "B" back.
  ASSERT_TRUE(macros.ReNameMacro("B", "Renamed"));
  // The rename reached the editor's copy too; otherwise saving this edit would write "B" back.
  macros.CurrentMacroAction()->InsertActionAfter(Key('A', true), 0);
  EXPECT_EQ(ReadText(macros.GetMacroKeyItem(1).szMacroName), "Renamed");
  // Renames the macro at index 1, which is current.
  macros.ReNameMacro("ByIndex", 1);
  macros.CurrentMacroAction()->InsertActionAfter(Key('A', false), 1);
  EXPECT_EQ(ReadText(macros.GetMacroKeyItem(1).szMacroName), "ByIndex");
  EXPECT_EQ(macros.GetMacroKeyItem(1).MacroListCount, 2);
}

TEST(TuiMacroClass, AnEditorWhoseMacroLeftTheListWritesNothing) {
  TuiMacroClass macros;
  macros.CreateNewMacro("A");
  macros.CreateNewMacro("B");
  // An editor for index 2 of a two-macro list: its edits, saves and error checks reach no stored
  // record.
  TuiActionsClass orphan(MakeMacro("gone"), 2, &macros);
  orphan.InsertActionAfter(Key('A', true), 0);
  orphan.SetMacroKeyInfo(MakeMacro("gone", {Key('B', true)}));
  orphan.RemoveErrors();
  EXPECT_EQ(orphan.CheckErrors(), 0);
  EXPECT_EQ(Names(macros), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(macros.GetMacroKeyItem(0).MacroListCount, 0);
  EXPECT_EQ(macros.GetMacroKeyItem(1).MacroListCount, 0);
}

// Thirty records, two of them with counts out of range and the list count far past the capacity.
TEST(TuiMacroClass, CountsReadFromRecordsAreClamped) {
  TMACROKEYINFOLIST list{};
  for (int i = 0; i < 30; ++i) list.MacroInfos[i] = MakeMacro("M" + std::to_string(i));
  list.MacroInfos[0].MacroListCount = 5000;
  list.MacroInfos[1].MacroListCount = -7;
  list.nMacroInfoCount = 65535;
  TuiMacroClass macros(list);
  // 65535 is clamped to the thirty slots the list holds.
  EXPECT_EQ(macros.MacroListCount(), 30);
  EXPECT_EQ(macros.MacroListIndex(), 0);
  // 5000 is clamped to 128 actions, and -7 further down to 0.
  EXPECT_EQ(macros.CurrentMacroAction()->MacroListCount(), 128);
  macros.SetMacroListIndex(1);
  EXPECT_EQ(macros.CurrentMacroAction()->MacroListCount(), 0);
  // An empty macro has no selected action.
  EXPECT_EQ(macros.CurrentMacroAction()->ActionIndex(), -1);

  TuiMacroClass empty;
  // On an empty list the index stays -1 and the current record comes back with an empty name.
  empty.SetMacroListIndex(0);
  EXPECT_EQ(empty.MacroListIndex(), -1);
  EXPECT_EQ(empty.GetCurrentMacroKeyItem().szMacroName[0], 0);
}

// Only the first nMacroInfoCount slots are written; slot 1 keeps what the caller had.
TEST(TuiMacroClass, GetMacroKeyInfoListKeepsTheCallersLaterSlots) {
  TuiMacroClass macros;
  macros.CreateNewMacro("A");
  TMACROKEYINFOLIST list{};
  list.MacroInfos[1] = MakeMacro("older");
  macros.GetMacroKeyInfoList(list);
  EXPECT_EQ(list.nMacroInfoCount, 1);
  EXPECT_EQ(ReadText(list.MacroInfos[0].szMacroName), "A");
  EXPECT_EQ(ReadText(list.MacroInfos[1].szMacroName), "older");
}

// Each setter writes both the list's record and the editor's copy of the current macro.
TEST(TuiMacroClass, LoopAndDelaySettersCheckTheirRangeFirst) {
  TuiMacroClass macros;
  macros.CreateNewMacro("A");
  macros.SetMacroLoopValue(0, true, 65535);
  macros.SetMacroAutoDelay(0, 1);
  EXPECT_EQ(macros.GetMacroKeyItem(0).nLoopCount, 65535);
  EXPECT_EQ(macros.GetMacroKeyItem(0).nLoopRunWhenPressed, 1);
  EXPECT_EQ(macros.GetMacroKeyItem(0).nAutoAddDelay, 1);
  EXPECT_EQ(macros.CurrentMacroAction()->GetMacroKeyInfo().nLoopCount, 65535);

  // The range is checked before anything is written, so the values set above remain.
  EXPECT_THROW(macros.SetMacroLoopValue(0, false, 65536), ERangeError);
  EXPECT_THROW(macros.SetMacroAutoDelay(0, -1), ERangeError);
  EXPECT_EQ(macros.GetMacroKeyItem(0).nLoopRunWhenPressed, 1);
  EXPECT_EQ(macros.GetMacroKeyItem(0).nAutoAddDelay, 1);
}

TEST(TuiMacroClass, InsertMacroAfterFillsAnEmptyMacroInOrderAndDropsWhatDoesNotFit) {
  TuiMacroClass macros;
  macros.CreateNewMacro("A");
  const TMACROKEYINFO recorded = MakeMacro("rec", {Key('A', true), Delay(10), Key('A', false)});
  // Like InsertAction, inserting before index 0 of an empty macro adds nothing.
  macros.InsertMacro(recorded, 0);  // before an action: an empty macro takes nothing
  EXPECT_EQ(macros.GetMacroKeyItem(0).MacroListCount, 0);
  macros.InsertMacroAfter(recorded, 0);
  const auto actions = Actions(macros.GetMacroKeyItem(0));
  ASSERT_EQ(actions.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameAction(actions[i], recorded.MacroList[i]));

  // Inserted before action 1: key down, 1, 2, 10, key up.
  macros.InsertMacro(MakeMacro("x", {Delay(1), Delay(2)}), 1);
  const auto mixed = Actions(macros.GetMacroKeyItem(0));
  ASSERT_EQ(mixed.size(), 5u);
  EXPECT_EQ(MacroDelay(mixed[1]), 1);
  EXPECT_EQ(MacroDelay(mixed[2]), 2);
  EXPECT_EQ(MacroDelay(mixed[3]), 10);

  TMACROKEYINFO big = MakeMacro("big");
  for (int i = 0; i < 128; ++i) big.MacroList[i] = Delay(static_cast<std::uint16_t>(i));
  big.MacroListCount = 128;
  // Five actions leave room for 123; big's actions 0 to 122 go in after action 4, and the rest are
  // dropped.
  macros.InsertMacroAfter(big, 4);
  EXPECT_EQ(macros.GetMacroKeyItem(0).MacroListCount, 128);
  // Slot 127 holds big's action 122, the last that fit.
  EXPECT_EQ(MacroDelay(macros.GetMacroKeyItem(0).MacroList[127]), 122);
}

TEST(TuiMacroClass, CheckAllErrorsMarksEveryMacro) {
  TuiMacroClass macros;
  macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{MakeMacro("ok", {Key('A', true), Key('A', false)}),
                                                        MakeMacro("bad", {Key('A', false), Key('B', true)})});
  macros.CheckAllErrors();
  EXPECT_EQ(macros.GetMacroKeyItem(0).HaveErrors, 0);
  EXPECT_EQ(macros.GetMacroKeyItem(1).HaveErrors, 1);
  // A up with no press and B down with no release count as two.
  EXPECT_EQ(macros.GetMacroKeyItem(1).ErrorCount, 2);
}

// ---- the action editor ----

TEST(TuiActionsClass, InsertVersusInsertAfterOnAnEmptyMacro) {
  OneMacro m({});
  // InsertAction before index 0 of an empty macro adds nothing and leaves the selection at -1.
  m.editor().InsertAction(Key('A', true), 0);
  EXPECT_EQ(m.stored().MacroListCount, 0);
  EXPECT_EQ(m.editor().ActionIndex(), -1);
  // InsertActionAfter takes only indexes up to the count; 1 is past an empty macro.
  m.editor().InsertActionAfter(Key('A', true), 1);  // beyond the count
  EXPECT_TRUE(m.editor().IsEmpty());

  m.editor().InsertActionAfter(Key('A', true), 0);
  EXPECT_EQ(m.stored().MacroListCount, 1);
  EXPECT_EQ(m.editor().ActionIndex(), 0);
  m.editor().InsertActionAfter(Key('A', false), 0);  // after action 0 -> selected at 1
  EXPECT_EQ(m.editor().ActionIndex(), 1);
  m.editor().InsertAction(Delay(5), 1);  // before the selected action: selection stays on it
  // The selection follows the action it was on, from 1 to 2.
  EXPECT_EQ(m.editor().ActionIndex(), 2);
  const auto actions = Actions(m.stored());
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[1].nKeyType, mkDelay);
  EXPECT_EQ(actions[2].nKeyState, 0);
}

TEST(TuiActionsClass, CutThenPasteAndCopyThenPaste) {
  OneMacro cut({Key('A', true)});
  // The cut action leaves the macro and is kept for a paste.
  cut.editor().CutAction(0);
  EXPECT_EQ(cut.stored().MacroListCount, 0);
  EXPECT_EQ(cut.editor().ActionIndex(), -1);
  cut.editor().PasteAction(0);  // paste inserts before an action: an empty macro takes none
  EXPECT_EQ(cut.stored().MacroListCount, 0);
  cut.editor().InsertActionAfter(Key('B', true), 0);
  // Only the new B is there; the cut A was not inserted.
  cut.editor().PasteAction(0);  // the cut action was spent by the refused paste
  EXPECT_EQ(cut.stored().MacroListCount, 1);

  OneMacro copy({Key('A', true), Key('B', true)});
  copy.editor().SetActionIndex(1);
  copy.editor().CopyAction(0);
  // Each paste inserts A before the selected B, moving the selection from 1 to 2 to 3.
  copy.editor().PasteAction(copy.editor().ActionIndex());
  copy.editor().PasteAction(copy.editor().ActionIndex());
  const auto actions = Actions(copy.stored());
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[1].VALUE1, 'A');
  EXPECT_EQ(actions[2].VALUE1, 'A');
  EXPECT_EQ(actions[3].VALUE1, 'B');
  EXPECT_EQ(copy.editor().ActionIndex(), 3);  // still on B

  OneMacro cutPaste({Key('A', true), Key('B', true), Key('C', true)});
  // C is cut, leaving A, B; the first paste puts C before A.
  cutPaste.editor().CutAction(2);
  cutPaste.editor().PasteAction(0);
  // A cut action pastes once: the second paste adds nothing, so three actions remain.
  cutPaste.editor().PasteAction(0);
  const auto moved = Actions(cutPaste.stored());
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0].VALUE1, 'C');
}

// A macro holding 128 actions takes no more: inserting before or after an action, at the
// end, or pasting a copied or cut action changes neither the editor nor the stored macro.
TEST(TuiActionsClass, AFullMacroRefusesEveryInsertAndPaste) {
  // Delays 1 to 128 fill every slot.
  TMACROKEYINFO full = MakeMacro("Full");
  for (int i = 0; i < 128; ++i) full.MacroList[i] = Delay(static_cast<std::uint16_t>(i + 1));
  full.MacroListCount = 128;
  full.Version = kRecordVersion;
  TuiMacroClass macros;
  macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{full});
  macros.SetMacroListIndex(0);
  TuiActionsClass& editor = *macros.CurrentMacroAction();
  ASSERT_TRUE(editor.IsFull());
  editor.SetActionIndex(5);
  const TMACROKEYINFO stored = macros.GetMacroKeyItem(0);

  // Compares the whole stored record byte by byte, so any write-back at all would show.
  const auto unchanged = [&](const char* what) {
    EXPECT_EQ(editor.MacroListCount(), 128) << what;
    EXPECT_EQ(editor.ActionIndex(), 5) << what;
    const TMACROKEYINFO now = macros.GetMacroKeyItem(0);
    EXPECT_EQ(std::memcmp(&now, &stored, sizeof now), 0) << what;
  };
  editor.InsertAction(Key('A', true), 0);
  unchanged("InsertAction before the first");
  editor.InsertAction(Key('A', true), 5);
  unchanged("InsertAction before the selected");
  editor.InsertActionAfter(Key('A', true), 5);
  unchanged("InsertActionAfter the selected");
  editor.InsertActionAfter(Key('A', true), 127);
  unchanged("InsertActionAfter the last");
  editor.InsertActionAfter(Key('A', true), 128);
  unchanged("InsertActionAfter at the end");
  // The copy succeeds, but neither paste below may insert it.
  editor.CopyAction(9);
  editor.PasteAction(5);
  editor.PasteAction(0);
  unchanged("PasteAction of a copy");
}

TEST(TuiActionsClass, DeleteAndMoveKeepTheSelectionInsideTheList) {
  OneMacro m({Key('A', true), Key('B', true), Key('C', true)});
  m.editor().SetActionIndex(2);
  // A, B, C becomes A, C, B; the selection follows C to 1.
  m.editor().MoveUpAction(2);
  EXPECT_EQ(m.editor().ActionIndex(), 1);
  m.editor().MoveDownAction(0);  // the neighbour was selected: the number stays
  EXPECT_EQ(m.editor().ActionIndex(), 1);
  m.editor().MoveDownAction(2);  // the last one cannot move down
  // Index 7 is past the list and is ignored.
  m.editor().SetActionIndex(7);
  EXPECT_EQ(m.editor().ActionIndex(), 1);
  const auto order = Actions(m.stored());
  EXPECT_EQ(std::string({char(order[0].VALUE1), char(order[1].VALUE1), char(order[2].VALUE1)}), "CAB");

  m.editor().SetActionIndex(2);
  // Deleting the last action pulls the selection back to the new last one.
  m.editor().DeleteAction(2);
  EXPECT_EQ(m.editor().ActionIndex(), 1);
  m.editor().DeleteAction(0);
  m.editor().DeleteAction(0);
  EXPECT_EQ(m.editor().ActionIndex(), -1);
  EXPECT_EQ(m.stored().MacroListCount, 0);
}

TEST(TuiActionsClass, SaveBackKeepsTheRecordsOtherFieldsAndTheTailSlots) {
  TMACROKEYINFO macro = MakeMacro("M", {Key('A', true), Key('A', false), Delay(9)});
  macro.MacroListCount = 2;  // the delay is an old action beyond the count
  macro.nLoopCount = 3;
  macro.MacroUse = 7;
  TuiMacroClass macros;
  macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{macro});
  macros.CurrentMacroAction()->DeleteAction(1);
  // Write-back keeps the loop count, MacroUse and the old action past the count untouched.
  const TMACROKEYINFO stored = macros.GetMacroKeyItem(0);
  EXPECT_EQ(stored.MacroListCount, 1);
  EXPECT_EQ(stored.nLoopCount, 3);
  EXPECT_EQ(stored.MacroUse, 7);
  EXPECT_EQ(stored.MacroList[2].nKeyType, mkDelay);
}

TEST(TuiActionsClass, DelaysAddUpOverDelayActionsOnly) {
  OneMacro m({Delay(300), Key(0xFF, true, 0xFF), Delay(700)});
  // Only the two delays are added, 300 + 700; the key's values are not.
  EXPECT_EQ(m.editor().TotalDelay(), 1000u);
  EXPECT_EQ(m.editor().GetDelayValue(1), 0xFFFF);  // read from any kind
  // Index 3 is past three actions and reads 0.
  EXPECT_EQ(m.editor().GetDelayValue(3), 0);
  m.editor().SetDelayValue(0, 65535);
  EXPECT_EQ(MacroDelay(m.stored().MacroList[0]), 65535);
  // 65536 is refused; the check runs before the index is looked at, since index 9 throws the same
  // way.
  EXPECT_THROW(m.editor().SetDelayValue(0, 65536), ERangeError);
  EXPECT_THROW(m.editor().SetDelayValue(9, 65536), ERangeError);
  EXPECT_EQ(MacroDelay(m.stored().MacroList[0]), 65535);
}

struct CheckCase {
  const char* what;
  std::vector<TMACROKEY> actions;
  int errors;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class CheckErrorsTable : public ::testing::TestWithParam<CheckCase> {};

// Each case is one macro, made current, whose actions are counted and then checked.
TEST_P(CheckErrorsTable, CountsUnpairedKeysIntoTheStoredMacro) {
  const CheckCase& c = GetParam();
  TMACROKEYINFO macro = MakeMacro("M");
  for (std::size_t i = 0; i < c.actions.size(); ++i) macro.MacroList[i] = c.actions[i];
  macro.MacroListCount = static_cast<int>(c.actions.size());
  TuiMacroClass macros;
  macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{macro});

  EXPECT_EQ(macros.CurrentMacroAction()->CountErrors(), c.errors) << c.what;
  // CountErrors only returns the count; CheckErrors stores it, and only into the list's record.
  EXPECT_EQ(macros.GetMacroKeyItem(0).HaveErrors, 0) << c.what << ": counting records nothing";
  EXPECT_EQ(macros.CurrentMacroAction()->CheckErrors(), c.errors) << c.what;
  EXPECT_EQ(macros.GetMacroKeyItem(0).ErrorCount, c.errors) << c.what;
  EXPECT_EQ(macros.GetMacroKeyItem(0).HaveErrors, c.errors > 0 ? 1 : 0) << c.what;
  EXPECT_EQ(macros.CurrentMacroAction()->GetMacroKeyInfo().HaveErrors, 0) << "the editor's copy is untouched";
}

// A second press while A is held counts once, and a lone press or release counts once. Extended
// and plain forms are different keys, so they give two. A mouse press with key A pairs with a key
// release of A, and a delay between a pair is skipped whatever its value.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CheckErrorsTable,
    ::testing::Values(CheckCase{"A down, A down, A up", {Key('A', true), Key('A', true), Key('A', false)}, 1},
                      CheckCase{"A up alone", {Key('A', false)}, 1},
                      CheckCase{"A down alone", {Key('A', true)}, 1},
                      CheckCase{"extended key pair", {Key('A', true, 1), Key('A', false, 1)}, 0},
                      CheckCase{"extended and plain differ", {Key('A', true, 1), Key('A', false)}, 2},
                      CheckCase{"mouse button left down", {Mouse(1, true)}, 0},
                      CheckCase{"kinds share the key", {Mouse('A', true), Key('A', false)}, 0},
                      CheckCase{"delays skipped", {Key('A', true), Delay(0x4141), Key('A', false)}, 0},
                      CheckCase{"empty", {}, 0}));

TEST(TuiActionsClass, RemoveErrorsDeletesTheLastPressOfEachKeyLeftDown) {
  OneMacro abb({Key('A', true), Key('B', true), Key('B', false)});
  abb.editor().SetActionIndex(2);
  abb.editor().CheckErrors();
  // Deletes A's press, the only key left down; B's pair stays.
  abb.editor().RemoveErrors();
  const auto left = Actions(abb.stored());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].VALUE1, 'B');
  EXPECT_EQ(abb.stored().HaveErrors, 0);
  EXPECT_EQ(abb.stored().ErrorCount, 0);
  // Two actions remain, so selection 2 is clamped to 1.
  EXPECT_EQ(abb.editor().ActionIndex(), 1);  // clamped, not left past the end

  OneMacro aa({Key('A', true), Delay(1), Key('A', true)});
  // For two presses of A the later one is deleted, and the delay stays.
  aa.editor().RemoveErrors();
  const auto one = Actions(aa.stored());
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].nKeyType, mkKeyboard);
  EXPECT_EQ(one[1].nKeyType, mkDelay);
}

// What a paste would leave, asked before it is made: the window refuses a paste that would
// take the last place of a macro and break a pair there.
TEST(TuiActionsClass, CountErrorsAfterPasteSeesThePasteWithoutMakingIt) {
  OneMacro m({Key('T', true), Key('T', false), Delay(5)});
  EXPECT_FALSE(m.editor().HasClipboardAction());
  // With nothing copied there is no paste to count.
  EXPECT_EQ(m.editor().CountErrorsAfterPaste(0), 0);
  m.editor().CopyAction(0);  // T down
  EXPECT_TRUE(m.editor().HasClipboardAction());
  // Pasting T down at 0, 1 or 2 leaves one press unpaired; index 3 and -1 insert nothing, so the
  // macro stays paired.
  const struct {
    int index;
    int errors;
  } pastes[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}};  // past the ends nothing is inserted
  for (const auto& paste : pastes) EXPECT_EQ(m.editor().CountErrorsAfterPaste(paste.index), paste.errors) << paste.index;
  EXPECT_EQ(m.stored().MacroListCount, 3);
  m.editor().PasteAction(0);  // T down, T down, T up
  EXPECT_EQ(m.editor().CountErrors(), 1);
  m.editor().CopyAction(2);  // T up
  // T up at index 1 closes the first press, and the old T up closes the second.
  EXPECT_EQ(m.editor().CountErrorsAfterPaste(1), 0);  // T down, T up, T down, T up
}

// ---- single-macro files ----

TEST(MacroFiles, RoundTripWithAndWithoutTrailingSeparator) {
  // Record 2 lies past nMacroInfoCount and must not be saved.
  test::TestHome home;
  TMACROKEYINFOLIST list{};
  list.MacroInfos[0] = MakeMacro("Valid", {Key('A', true), Key('A', false)});
  list.MacroInfos[0].Version = kRecordVersion;
  list.MacroInfos[1] = MakeMacro("Fresh");
  list.MacroInfos[2] = MakeMacro("NotInUse");
  list.nMacroInfoCount = 2;
  const std::filesystem::path folder = home.Root() / "macros";
  // Saving twice, with and without the trailing slash, writes the same two files.
  TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(list, folder.string());
  TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(list, folder.string() + "/");

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Fresh.macro", "Valid.macro"}));
  // The test expects 896 bytes per file, with no header.
  EXPECT_EQ(std::filesystem::file_size(folder / "Valid.macro"), 896u);

  TMACROKEYINFO loaded{};
  TuiMacroClass::LoadMacroFromFile((folder / "Valid.macro").string(), loaded);
  // Loading gives back the saved record byte for byte.
  EXPECT_EQ(std::memcmp(&loaded, &list.MacroInfos[0], sizeof loaded), 0);
  EXPECT_TRUE(TuiMacroClass::IsValidMacroVersion(loaded));
  TuiMacroClass::LoadMacroFromFile((folder / "Fresh.macro").string(), loaded);
  EXPECT_FALSE(TuiMacroClass::IsValidMacroVersion(loaded));
  EXPECT_EQ(ReadText(loaded.szMacroName), "Fresh");
}

// Loading from a missing file leaves the record as it was.
TEST(MacroFiles, ShortLongAndMissingFiles) {
  test::TestHome home;
  TMACROKEYINFO macro = MakeMacro("Kept");
  TuiMacroClass::LoadMacroFromFile((home.Root() / "missing.macro").string(), macro);
  EXPECT_EQ(ReadText(macro.szMacroName), "Kept");

  // Four bytes overwrite only the start of the record, the first action's type and state; the name
  // is kept.
  test::WriteFileBytes(home.Root() / "short.macro", std::string(4, '\x09'));
  TuiMacroClass::LoadMacroFromFile((home.Root() / "short.macro").string(), macro);
  EXPECT_EQ(macro.MacroList[0].nKeyType, 0x0909);
  EXPECT_EQ(macro.MacroList[0].nKeyState, 0x0909);
  EXPECT_EQ(macro.MacroList[0].VALUE1, 0);
  EXPECT_EQ(ReadText(macro.szMacroName), "Kept");

  std::string longer(900, '\0');
  // Byte 884 is read as the low byte of Version; the bytes after the first record are ignored.
  longer[884] = 5;  // Version 5
  longer[899] = 1;
  test::WriteFileBytes(home.Root() / "long.macro", longer);
  TuiMacroClass::LoadMacroFromFile((home.Root() / "long.macro").string(), macro);
  EXPECT_EQ(macro.Version, 5u);

  std::filesystem::create_directory(home.Root() / "folder.macro");
  // A folder cannot be read as a file and throws EInOutError.
  EXPECT_THROW(TuiMacroClass::LoadMacroFromFile((home.Root() / "folder.macro").string(), macro), EInOutError);
}

// A ".macro" file of any length gives its first record; the rest is never read.
TEST(MacroFiles, AFileOverTheReadCapGivesItsFirstRecord) {
  test::TestHome home;
  TMACROKEYINFO first = MakeMacro("Head", {Key('Q', true), Delay(250), Key('Q', false)});
  first.Version = kRecordVersion;
  std::string bytes(reinterpret_cast<const char*>(&first), sizeof first);
  bytes.resize((std::size_t{1} << 20) + 4096, '\x5A');  // beyond the 1 MiB a read may take
  const auto file = home.Root() / "long.macro";
  test::WriteFileBytes(file, bytes);

  TMACROKEYINFO loaded = MakeMacro("Before");
  // Counts this process's bytes read before and after the load.
  const std::uint64_t before = test::BytesReadByThisProcess();
  TuiMacroClass::LoadMacroFromFile(file.string(), loaded);
  // The limit allows one record plus 4096 bytes, far below the file's 1 MiB.
  EXPECT_LT(test::BytesReadByThisProcess() - before, sizeof loaded + 4096) << "only one record is read";
  EXPECT_EQ(std::memcmp(&loaded, &first, sizeof loaded), 0);
  EXPECT_TRUE(TuiMacroClass::IsValidMacroVersion(loaded));
}

TEST(MacroFiles, NamesWithSeparatorsOrDotsStayInTheirFolder) {
  test::TestHome home;
  const std::filesystem::path folder = home.Root() / "out" / "macros";
  // Only the parent is made; saving creates the macros folder itself.
  std::filesystem::create_directories(folder.parent_path());
  TMACROKEYINFOLIST list{};
  // Each of "/", "\\", ":", "*" and "?" becomes "_" in the file name, while dots stay, so ".."
  // gives "...macro" inside the folder.
  const char* names[] = {"../escape", "..", "a/b", "..\\up", "/abs", "c:d*e?"};
  for (int i = 0; i < 6; ++i) list.MacroInfos[i] = MakeMacro(names[i]);
  list.nMacroInfoCount = 6;
  TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(list, folder.string());

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Every name became a plain file, with no folder made from a separator.
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"...macro", ".._escape.macro", ".._up.macro", "_abs.macro", "a_b.macro",
                                             "c_d_e_.macro"}));
  // Nothing landed beside the folder.
  std::vector<std::string> besides;
  for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path())) besides.push_back(entry.path().filename().string());
  EXPECT_EQ(besides, (std::vector<std::string>{"macros"}));
  // An empty folder path throws EInOutError.
  EXPECT_THROW(TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(list, ""), EInOutError);
}

}  // namespace
}  // namespace quorv
