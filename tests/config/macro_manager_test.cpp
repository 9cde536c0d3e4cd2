// The macro manager window on a real macro set store whose database file lives in the
// test's private home. Keys are played through the scripted hook library into the
// window's own hook component, with the time stamps the test chooses.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_number_box.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/macro_manager/macro_rows.h"
#include "config/macro_manager/recorded_macro.h"
#include "config/menus/ui_menu_ex.h"
#include "core/macro_names.h"
#include "core/ui_actions_class.h"
#include "core/ui_macro_set_class.h"
#include "tests/core/macro_test_support.h"
#include "tests/support/drawn_texts.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/tab_walk.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using test::ClickButton;
using test::Delay;
using test::Inspect;
using test::ModalAnswers;
using test::Mouse;


TMACROKEY KeyAction(std::uint8_t vk, bool press) { return test::Key(vk, press); }

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MacroManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorReportFunction([this](const QString& text) { reports.push_back(text.toStdString()); });

    dbFile = home.Root() / "MacroSet.MSDB";
    store.LoadMacrosetDB(dbFile);
    ASSERT_TRUE(store.CreateNewMacroSet("DefaultMacroSet"));
  }
  void TearDown() override {
    form.reset();
    SetErrorReportFunction({});
  }

  // A macro of that name with these actions, made current.
  void AddMacro(const std::string& name, std::initializer_list<TMACROKEY> actions = {}) {
    ASSERT_TRUE(store.CreateNewMacro(name));
    TMACROKEYINFO macro = Macros().GetCurrentMacroKeyItem();
    int i = 0;
    for (const TMACROKEY& action : actions) macro.MacroList[i++] = action;
    macro.MacroListCount = i;
    macro.nAutoAddDelay = 1;  // as a macro recorded with delays
    Macros().SaveBackCurrentMacroKeyInfo(macro);
    store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  }
  // Pairs of key presses and releases; an odd count ends with a delay.
  void AddKeyMacro(const std::string& name, int actions) {
    AddMacro(name);
    TMACROKEYINFO macro = Macros().GetCurrentMacroKeyItem();
    for (int i = 0; i < actions; ++i) macro.MacroList[i] = KeyAction(static_cast<std::uint8_t>('A' + i / 2 % 26), i % 2 == 0);
    if (actions % 2 == 1) macro.MacroList[actions - 1] = Delay(5);
    macro.MacroListCount = actions;
    Macros().SaveBackCurrentMacroKeyInfo(macro);
    store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  }

  TuiMacroClass& Macros() { return store.CurrentMacroClass(); }
  TMACROKEYINFO Current() { return Macros().GetCurrentMacroKeyItem(); }
  // The current macro as the store's set list holds it (what the database file gets).
  TMACROKEYINFO InSetList(int index) {
    return store.MacroSetList()[store.CurrentMacroSetIndex()].MacroArrays[index];
  }

  TFrmMacro& Open() {
    form = std::make_unique<TFrmMacro>(ImageDataBase());
    form->FMacroSetClass = &store;
    form->RefreshMacroList();
    form->show();
    return *form;
  }

  void Key(std::uint32_t vk, bool down, std::uint32_t at) {
    TKBDLLHOOKSTRUCT k{};
    k.vkCode = vk;
    k.scanCode = vk;
    k.flags = down ? 0u : kLLKHF_UP;
    k.time = at;
    script.PlayKey(0, down ? 0x100 : 0x101, k);
  }
  void Record(const std::function<void()>& play) {
    form->BtnMacroStart->click();
    ASSERT_TRUE(form->FRecording);
    play();
    form->BtnMacroStop->click();
    ASSERT_FALSE(form->FRecording);
  }

  QStringList RowTexts() {
    QStringList texts;
    for (int row = 0; row < form->ListBoxMacroKey->count(); ++row) texts << form->ActionRowText(row).trimmed();
    return texts;
  }

  test::TestHome home;
  test::ScriptedHookLibrary script;
  std::filesystem::path dbFile;
  TuiMacroSetClass store;
  std::unique_ptr<TFrmMacro> form;
  std::vector<std::string> reports;
};

void ExpectActions(const TMACROKEYINFO& macro, std::initializer_list<TMACROKEY> expected, const char* what) {
  ASSERT_EQ(macro.MacroListCount, static_cast<int>(expected.size())) << what;
  int i = 0;
  for (const TMACROKEY& action : expected) {
    EXPECT_TRUE(test::SameAction(macro.MacroList[i], action))
        << what << ": action " << i << " kind " << macro.MacroList[i].nKeyType << " state "
        << macro.MacroList[i].nKeyState << " values " << int(macro.MacroList[i].VALUE1) << "/"
        << int(macro.MacroList[i].VALUE2);
    ++i;
  }
}

// --- ShowMacroManager ---

TEST_F(MacroManagerTest, OkReturnsTheCurrentMacroAndWritesTheDatabase) {
  AddMacro("Macro1");
  AddMacro("Macro2", {KeyAction('Q', true), KeyAction('Q', false)});
  AddMacro("Macro3");
  const std::string before = Bytes(dbFile);
  QString shown;
  ModalAnswers answers;
  answers.Then(Inspect(
      [&](QWidget* w) {
        auto* window = qobject_cast<TFrmMacro*>(w);
        ASSERT_NE(window, nullptr);
        shown = window->ListBoxMacroList->currentItem()->text();
        EXPECT_EQ(window->ListBoxMacroKey->count(), 2);
      },
      ClickButton("OK")));
  QString name = "Macro2";
  bool chosen = false;
  EXPECT_EQ(ShowMacroManager(store, name, chosen), 1);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(shown, "Macro2");
  EXPECT_EQ(name, "Macro2");
  EXPECT_NE(Bytes(dbFile), before);

  // The file holds the set as the window left it.
  TuiMacroSetClass reread;
  reread.LoadMacrosetDB(dbFile);
  reread.SwitchToMacroSet(std::string_view("DefaultMacroSet"));
  EXPECT_EQ(reread.CurrentMacroClass().MacroListCount(), 3);
  EXPECT_EQ(reread.CurrentMacroClass().GetMacroKeyItem(1).MacroListCount, 2);
}

TEST_F(MacroManagerTest, UnknownOrEmptyNameKeepsTheStoresCurrentMacro) {
  for (const char* asked : {"", "macro1", "Nope"}) {  // names compare exactly
    TuiMacroSetClass fresh;
    fresh.LoadMacrosetDB(dbFile);
    fresh.CreateNewMacroSet(std::string("Set") + asked);
    fresh.CreateNewMacro("Macro1");
    fresh.CreateNewMacro("Macro2");
    ModalAnswers answers;
    answers.Then(ClickButton("OK"));
    QString name = asked;
    bool chosen = false;
    EXPECT_EQ(ShowMacroManager(fresh, name, chosen), 1) << asked;
    EXPECT_EQ(name, "Macro2") << asked;
  }
}

TEST_F(MacroManagerTest, EmptySetGivesOkWithAnEmptyName) {
  bool listEnabled = true;
  ModalAnswers answers;
  answers.Then(Inspect([&](QWidget* w) { listEnabled = qobject_cast<TFrmMacro*>(w)->ListBoxMacroList->isEnabled(); },
                       ClickButton("OK")));
  QString name = "Old";
  bool chosen = false;
  EXPECT_EQ(ShowMacroManager(store, name, chosen), 1);
  EXPECT_FALSE(listEnabled);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(chosen);
}

TEST_F(MacroManagerTest, CancelAndCloseLeaveTheFileButKeepTheEdits) {
  AddMacro("Macro1");
  const std::string before = Bytes(dbFile);
  const struct {
    const char* what;
    std::function<void(TFrmMacro*)> close;
    int questions;
  } cases[] = {
      {"CANCEL answered OK", [](TFrmMacro* w) {
         ModalAnswers question;
         question.Then(ClickButton("CANCEL")).Then(ClickButton("OK"));
         w->BTNCANCEL->click();  // answered CANCEL: stays open
         EXPECT_TRUE(w->isVisible());
         w->BTNCANCEL->click();
         EXPECT_EQ(question.Seen(), QStringList({"WARNING", "WARNING"}));
       }, 2},
      {"close button", [](TFrmMacro* w) { w->BTNCLOSE->click(); }, 0},
  };
  for (const auto& c : cases) {
    ModalAnswers answers;
    answers.Then([&](QWidget* w) {
      auto* window = qobject_cast<TFrmMacro*>(w);
      window->AddOrSelectMacro(QString("Made by ") + c.what);
      c.close(window);
    });
    QString name = "Macro1";
    bool chosen = true;
    EXPECT_EQ(ShowMacroManager(store, name, chosen), 2) << c.what;
    EXPECT_FALSE(chosen) << c.what;
    EXPECT_EQ(name, "Macro1") << c.what;
    EXPECT_EQ(Bytes(dbFile), before) << c.what;
    EXPECT_GE(Macros().IndexOfMacroName(std::string("Made by ") + c.what), 0) << c.what;
  }
}

TEST_F(MacroManagerTest, OkThatCannotWriteTheDatabaseReportsItAndStaysOpen) {
  AddMacro("Macro1");
  std::filesystem::remove(dbFile);
  std::filesystem::create_directory(dbFile);  // the file's place is taken: the write fails
  Open();
  form->BTNOK->click();
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->result(), 0);
  ASSERT_EQ(reports.size(), 1u);
}

// --- macros ---

TEST_F(MacroManagerTest, NewCreatesOrSelectsAndDeleteAsksFirst) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false)});
  AddMacro("Macro2");
  Open();
  {
    ModalAnswers answers;
    answers.Then(test::TypeText("Burst", ClickButton("OK")));
    form->BSBTNNEWMACRO->click();
  }
  EXPECT_EQ(Macros().MacroListCount(), 3);
  EXPECT_EQ(form->ListBoxMacroList->currentItem()->text(), "Burst");
  EXPECT_EQ(InSetList(2).szMacroName[0], u'B');  // reached the set list at once

  form->AddOrSelectMacro("Macro1");  // an existing name selects it
  EXPECT_EQ(Macros().MacroListCount(), 3);
  EXPECT_EQ(form->ListBoxMacroList->ItemIndex(), 0);
  EXPECT_EQ(Macros().MacroListIndex(), 0);
  EXPECT_EQ(form->ListBoxMacroKey->count(), 2);
  form->AddOrSelectMacro("");
  EXPECT_EQ(Macros().MacroListCount(), 3);

  {
    ModalAnswers answers;
    answers.Then(ClickButton("CANCEL")).Then(ClickButton("OK"));
    form->BSBTNDELETEMACRO->click();
    EXPECT_EQ(Macros().MacroListCount(), 3);
    form->BSBTNDELETEMACRO->click();
    EXPECT_EQ(answers.Seen(), QStringList({"DELETE THIS MACRO?", "DELETE THIS MACRO?"}));
  }
  EXPECT_EQ(Macros().IndexOfMacroName("Macro1"), -1);
  ASSERT_EQ(form->ListBoxMacroList->count(), 2);
  EXPECT_EQ(form->ListBoxMacroList->item(0)->text(), "Macro2");
  EXPECT_EQ(store.MacroSetList()[0].MacroArrayCount, 2);
}

TEST_F(MacroManagerTest, NewOnAFullSetWarnsAndCreatesNothing) {
  for (int i = 0; i < 30; ++i) AddMacro("M" + std::to_string(i));
  Open();
  ModalAnswers answers;
  answers.Then(ClickButton("OK"));
  form->BSBTNNEWMACRO->click();
  EXPECT_EQ(answers.Seen(), QStringList({"WARNING"}));
  EXPECT_EQ(Macros().MacroListCount(), 30);
}

TEST_F(MacroManagerTest, ActionViewShowsRowsTotalsAndErrorIcons) {
  AddMacro("Good", {KeyAction('A', true), Delay(120), KeyAction('A', false), KeyAction('B', true),
                    Mouse(4, true), Mouse(4, false)});
  AddMacro("Broken", {KeyAction('C', true)});
  TMACROKEYINFO broken = Current();
  broken.HaveErrors = 1;
  Macros().SaveBackCurrentMacroKeyInfo(broken);
  Macros().SetMacroListIndex(0);
  Open();
  EXPECT_EQ(RowTexts(), QStringList({"A", "120", "A", "B", "Mouse Middle Click", "Mouse Middle Click"}));
  EXPECT_EQ(form->ActionRowBinding(0), "KEYDOWN");
  EXPECT_EQ(form->ActionRowBinding(1), "DELAY");
  EXPECT_EQ(form->ActionRowBinding(2), "KEYUP");
  EXPECT_EQ(form->ActionRowBinding(5), "MOUSEUP");
  EXPECT_EQ(form->LabelAllDelayTime->text(), "120");
  EXPECT_EQ(form->lableTotalActions->text(), "6");
  auto errorIcon = [&](int row) { return form->MacroRowShowsErrorIcon(row); };
  EXPECT_FALSE(errorIcon(0));
  EXPECT_TRUE(errorIcon(1));
}

// What the rows draw: each template's status picture in its column (indented for a
// release, none for a delay), the text in its column (the delay red under "ELAPSED TIME"),
// the error icon at the right of a macro with errors; and what they read out by.
TEST_F(MacroManagerTest, RowsDrawTheirTemplatesAndReadOutTheirTexts) {
  AddMacro("Good", {KeyAction('A', true), Delay(120), KeyAction('A', false), Mouse(1, true), Mouse(1, false)});
  AddMacro("Broken", {KeyAction('C', true)});
  TMACROKEYINFO broken = Current();
  broken.HaveErrors = 1;
  Macros().SaveBackCurrentMacroKeyInfo(broken);
  Macros().SetMacroListIndex(0);
  Open();
  form->ListBoxMacroKey->SetItemIndex(-1);  // every row on the plain background
  form->ListBoxMacroList->SetItemIndex(-1);
  const QImage rows = form->ListBoxMacroKey->viewport()->grab().toImage();
  const QImage macros = form->ListBoxMacroList->viewport()->grab().toImage();

  auto count = [](const QImage& image, const QRect& area, auto match) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += match(QColor(image.pixel(x, y))) ? 1 : 0;
    }
    return n;
  };
  auto drawn = [](const QColor& c) { return c.lightness() > 60; };
  auto red = [](const QColor& c) { return c.red() > 170 && c.green() < 130 && c.blue() < 140; };
  auto row = [](int r, int left, int width) { return QRect(left, r * kActionRowHeight + 1, width, kActionRowHeight - 2); };
  const int statusDown = kStatusColumn, statusUp = kStatusColumn + 15;

  // Row 0 key down, 1 delay, 2 key up, 3 mouse down, 4 mouse up.
  for (int r : {0, 3}) {
    EXPECT_GT(count(rows, row(r, statusDown, 15), drawn), 10) << "picture of row " << r;
    EXPECT_GT(count(rows, row(r, kButtonColumn, 60), drawn), 10) << "text of row " << r;
  }
  for (int r : {2, 4}) {
    EXPECT_EQ(count(rows, row(r, statusDown, statusUp - statusDown), drawn), 0) << "indent of row " << r;
    EXPECT_GT(count(rows, row(r, statusUp, 15), drawn), 10) << "picture of row " << r;
    EXPECT_EQ(count(rows, row(r, kButtonColumn, 15), drawn), 0) << "indent of row " << r;
    EXPECT_GT(count(rows, row(r, kButtonColumn + 15, 60), drawn), 10) << "text of row " << r;
  }
  EXPECT_EQ(count(rows, row(1, 0, kElapsedColumn), drawn), 0) << "the delay row draws no picture";
  EXPECT_GT(count(rows, row(1, kElapsedColumn, 40), red), 10) << "the delay in red";
  EXPECT_EQ(count(rows, row(0, kElapsedColumn, 100), drawn), 0) << "a key row leaves the delay column empty";

  const QRect errorIcon(macros.width() - 30, 0, 30, kMacroRowHeight);
  EXPECT_EQ(count(macros, errorIcon, red), 0) << "no error icon on the good macro";
  EXPECT_GT(count(macros, errorIcon.translated(0, kMacroRowHeight), red), 40) << "the broken macro's error icon";

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListBoxMacroKey);
  ASSERT_NE(list, nullptr);
  QStringList names;
  for (int i = 0; i < list->childCount(); ++i) names << list->child(i)->text(QAccessible::Name);
  // A key or button row says whether it presses or releases, as its picture shows.
  EXPECT_EQ(names, QStringList({"A Down", "120", "A Up", "Mouse Left Click Down", "Mouse Left Click Up"}));
}

// A row draws its whole text however long the name of its key or button: the last lit
// pixel of each row lies where its text ends, in a pressed and in an indented released row.
TEST_F(MacroManagerTest, RowsDrawTheirWholeText) {
  constexpr std::uint8_t kLaunchMediaSelect = 181;
  AddMacro("Long names", {Mouse(4, true), Mouse(4, false), test::Key(kLaunchMediaSelect, true, 1),
                          test::Key(kLaunchMediaSelect, false, 1)});
  Open();
  ASSERT_EQ(RowTexts(), QStringList({"Mouse Middle Click", "Mouse Middle Click", "LAUNCH_MEDIA_SELECT",
                                     "LAUNCH_MEDIA_SELECT"}));
  form->ListBoxMacroKey->SetItemIndex(-1);  // every row on the plain background
  const QImage rows = form->ListBoxMacroKey->viewport()->grab().toImage();
  const auto* delegate = qobject_cast<const TActionRowDelegate*>(form->ListBoxMacroKey->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  for (int r = 0; r < 4; ++r) {
    const auto kind = static_cast<TActionRowTemplate>(form->ActionRow(r)->data(kRowTemplateRole).toInt());
    const QString text = form->ActionRowText(r);
    const QRect room = ActionRowTextRect(kind);
    const int textEnd = room.left() + QFontMetrics(delegate->TextFont(kind)).tightBoundingRect(text).right();
    int lastLit = -1;
    for (int y = r * kActionRowHeight + 1; y < (r + 1) * kActionRowHeight - 1; ++y) {
      for (int x = room.left(); x < rows.width(); ++x) {
        if (QColor(rows.pixel(x, y)).lightness() > 60) lastLit = std::max(lastLit, x);
      }
    }
    EXPECT_NEAR(lastLit, textEnd, 2) << "row " << r << " \"" << text.toStdString() << "\"";
  }
}

// Actions of kinds without a row (pointer movement, wheel, media, loop) stay in the macro;
// the tools must still act on the action whose row is selected.
TEST_F(MacroManagerTest, RowsMapToTheirActionsPastActionsWithoutARow) {
  const TMACROKEY move{mkPointerMove, 0, 5, 5};
  AddMacro("Mixed", {KeyAction('A', true), move, KeyAction('A', false), Delay(30), KeyAction('B', true),
                     KeyAction('B', false)});
  Open();
  ASSERT_EQ(form->ListBoxMacroKey->count(), 5);
  form->ListBoxMacroKey->SetItemIndex(2);  // the delay row, action 3
  EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 3);
  form->bsbtnDeleteAction->click();
  ExpectActions(Current(), {KeyAction('A', true), move, KeyAction('A', false), KeyAction('B', true), KeyAction('B', false)},
                "delete");
  form->ListBoxMacroKey->SetItemIndex(1);  // A up, action 2
  form->bsbtnMoveUpAction->click();
  ExpectActions(Current(), {KeyAction('A', true), KeyAction('A', false), move, KeyAction('B', true), KeyAction('B', false)},
                "move up");
}

// --- the keyboard ---

// The macro list holds the keyboard: as the manager opens and after every change of macro
// (a key, a click, NEW, DELETE), Up and Down choose macros, never the actions beside them.
TEST_F(MacroManagerTest, MacroListHoldsTheKeyboardAsItOpensAndAfterEveryChangeOfMacro) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false)});
  AddMacro("Macro2", {KeyAction('B', true), Delay(20), KeyAction('B', false)});
  AddMacro("Macro3", {KeyAction('C', true), Delay(30), Delay(40), KeyAction('C', false)});
  const int rowsOf[] = {2, 3, 4, 0};  // the action rows of each macro; a new macro has none

  // Where the keyboard is, as the window and as a screen reader learn it.
  auto listHoldsTheKeyboard = [](TFrmMacro& w) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.ListBoxMacroList);
    return QApplication::focusWidget() == w.ListBoxMacroList && list && list->state().focused;
  };
  auto press = [](TFrmMacro& w, Qt::Key key) {
    QTest::keyClick(w.windowHandle(), key);
    QCoreApplication::processEvents();
  };
  // On macro `at`: a key away and back again, each time showing that macro and keeping the keyboard.
  auto expectKeysChooseMacros = [&](TFrmMacro& w, int at, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(listHoldsTheKeyboard(w));
    ASSERT_EQ(w.ListBoxMacroList->ItemIndex(), at);
    const int count = w.ListBoxMacroList->count();
    const bool down = at + 1 < count;
    const Qt::Key away = down ? Qt::Key_Down : Qt::Key_Up, back = down ? Qt::Key_Up : Qt::Key_Down;
    const int next = down ? at + 1 : at - 1;
    for (const auto& [key, expected] : {std::pair{away, next}, std::pair{back, at}}) {
      press(w, key);
      EXPECT_EQ(w.ListBoxMacroList->ItemIndex(), expected);
      EXPECT_EQ(Macros().MacroListIndex(), expected);
      EXPECT_EQ(w.ListBoxMacroKey->count(), rowsOf[expected]);
      EXPECT_TRUE(listHoldsTheKeyboard(w));
    }
  };

  Macros().SetMacroListIndex(0);
  TFrmMacro& w = Open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  expectKeysChooseMacros(w, 0, "opened on the store's current macro");

  auto click = [](QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
  };
  auto clickButton = [&](QWidget* button) { click(button, button->rect().center()); };
  // A window manager gives the keyboard back to the manager when a dialog it opened
  // closes; the offscreen platform leaves that to the test.
  auto backFromDialog = [&] {
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  };
  // The keyboard first elsewhere, as a person leaves it after working on the actions.
  click(w.ListBoxMacroKey->viewport(), w.ListBoxMacroKey->visualItemRect(w.ListBoxMacroKey->item(1)).center());
  ASSERT_EQ(QApplication::focusWidget(), w.ListBoxMacroKey);
  click(w.ListBoxMacroList->viewport(), w.ListBoxMacroList->visualItemRect(w.ListBoxMacroList->item(2)).center());
  expectKeysChooseMacros(w, 2, "a click on Macro3");

  {
    ModalAnswers answers;
    answers.Then(test::TypeText("Burst", ClickButton("OK")));
    clickButton(w.BSBTNNEWMACRO);
    EXPECT_EQ(answers.Seen(), QStringList({"CREATE MACRO"}));
  }
  backFromDialog();
  expectKeysChooseMacros(w, 3, "NEW");
  {
    ModalAnswers answers;
    answers.Then(test::TypeText("Macro2", ClickButton("OK")));
    clickButton(w.BSBTNNEWMACRO);
  }
  backFromDialog();
  expectKeysChooseMacros(w, 1, "NEW with the name of Macro2");
  {
    ModalAnswers answers;
    answers.Then(ClickButton("OK"));
    press(w, Qt::Key_End);
    clickButton(w.BSBTNDELETEMACRO);
    EXPECT_EQ(answers.Seen(), QStringList({"DELETE THIS MACRO?"}));
  }
  backFromDialog();
  ASSERT_EQ(w.ListBoxMacroList->count(), 3);
  expectKeysChooseMacros(w, Macros().MacroListIndex(), "DELETE");
  form.reset();

  // Opened by the launcher on a chosen macro: Down then OK chooses the next one.
  ModalAnswers launched;
  launched.Then(Inspect(
      [&](QWidget* dialog) {
        auto& opened = *qobject_cast<TFrmMacro*>(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
        expectKeysChooseMacros(opened, 1, "opened on Macro2");
        press(opened, Qt::Key_Down);
      },
      ClickButton("OK")));
  QString name = "Macro2";
  bool chosen = false;
  EXPECT_EQ(ShowMacroManager(store, name, chosen), 1);
  EXPECT_EQ(name, "Macro3");
}

// --- options ---

TEST_F(MacroManagerTest, LoopOptionsExcludeEachOtherAndAreStored) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false)});
  Open();
  form->BTNLOOPRUN->click();
  EXPECT_EQ(Current().nLoopRunWhenPressed, 1);
  EXPECT_EQ(Current().nLoopCount, 0);
  EXPECT_FALSE(form->BoxMacroLoop->isEnabled());

  form->BtnMacroLoop->click();  // releases REPEAT RUN, stores 1 loop
  EXPECT_FALSE(form->BTNLOOPRUN->IsPressed());
  EXPECT_TRUE(form->BoxMacroLoop->isEnabled());
  EXPECT_EQ(Current().nLoopRunWhenPressed, 0);
  EXPECT_EQ(Current().nLoopCount, 1);

  for (const auto& [typed, stored] : {std::pair{300, 255}, {0, 1}, {17, 17}}) {
    form->BoxMacroLoop->SetValue(typed);
    EXPECT_EQ(Current().nLoopCount, stored) << typed;
    EXPECT_EQ(InSetList(0).nLoopCount, stored) << typed;
  }
  form->BTNLOOPRUN->click();
  EXPECT_FALSE(form->BtnMacroLoop->IsPressed());
  EXPECT_EQ(Current().nLoopRunWhenPressed, 1);
  EXPECT_EQ(Current().nLoopCount, 0);
  form->BTNLOOPRUN->click();
  EXPECT_EQ(Current().nLoopRunWhenPressed, 0);
  EXPECT_EQ(Current().nLoopCount, 0);

  // The selected action stays the one the tools act on, although storing an option
  // rebuilt the macro's editor.
  form->ListBoxMacroKey->SetItemIndex(1);
  form->BtnMacroLoop->click();
  EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 1);

  // Shown again from the stored macro.
  form->BoxMacroLoop->SetValue(9);
  form->ShowMacroActions(Current());
  EXPECT_TRUE(form->BtnMacroLoop->IsPressed());
  EXPECT_EQ(form->BoxMacroLoop->Value(), 9);
}

TEST_F(MacroManagerTest, DelayOptionsFollowEachOther) {
  AddMacro("Macro1");
  Open();
  EXPECT_TRUE(form->BtnAutoDelay->IsPressed());
  EXPECT_FALSE(form->NumBoxDelay->isEnabled());
  form->BtnCustomDelay->click();
  EXPECT_TRUE(form->NumBoxDelay->isEnabled());
  form->BtnAutoDelay->click();  // released: the custom delay goes too
  EXPECT_FALSE(form->BtnCustomDelay->IsPressed());
  EXPECT_FALSE(form->NumBoxDelay->isEnabled());
  EXPECT_EQ(Current().nAutoAddDelay, 0);
  form->BtnCustomDelay->click();  // presses RECORD DELAYS without storing it
  EXPECT_TRUE(form->BtnAutoDelay->IsPressed());
  EXPECT_EQ(Current().nAutoAddDelay, 0);
  form->NumBoxDelay->SetValue(0);
  EXPECT_EQ(form->NumBoxDelay->Value(), 1);
}

// --- recording ---

TEST_F(MacroManagerTest, RecordingTwoKeysWithEachDelayOption) {
  const struct {
    const char* what;
    bool autoDelay, custom;
    std::initializer_list<TMACROKEY> expected;
  } cases[] = {
      {"measured delays", true, false,
       {KeyAction('A', true), Delay(100), KeyAction('A', false), Delay(200), KeyAction('B', true), Delay(50),
        KeyAction('B', false)}},
      {"default delay 25", true, true,
       {KeyAction('A', true), Delay(25), KeyAction('A', false), Delay(25), KeyAction('B', true), Delay(25),
        KeyAction('B', false)}},
      {"no delays", false, false, {KeyAction('A', true), KeyAction('A', false), KeyAction('B', true), KeyAction('B', false)}},
  };
  AddMacro("Macro1", {KeyAction('Z', true), KeyAction('Z', false)});
  Open();
  for (const auto& c : cases) {
    if (form->BtnAutoDelay->IsPressed() != c.autoDelay) form->BtnAutoDelay->click();
    if (form->BtnCustomDelay->IsPressed() != c.custom) form->BtnCustomDelay->click();
    form->NumBoxDelay->SetValue(25);
    Record([&] {
      Key('A', true, 1000);
      Key('A', false, 1100);
      Key('B', true, 1300);
      Key('B', false, 1350);
    });
    ExpectActions(Current(), c.expected, c.what);
    EXPECT_EQ(Current().nAutoAddDelay, c.autoDelay ? 1 : 0) << c.what;
    EXPECT_EQ(InSetList(0).MacroListCount, Current().MacroListCount) << c.what;
    EXPECT_EQ(form->ListBoxMacroKey->count(), static_cast<int>(c.expected.size())) << c.what;
    EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 0) << c.what;
    EXPECT_FALSE(script.KeyboardHooked()) << c.what;
  }
}

TEST_F(MacroManagerTest, RecordingShowsAPreviewAndLocksEditing) {
  AddMacro("Macro1");
  Open();
  form->BtnMacroStart->click();
  Key('A', true, 1000);
  Key('A', false, 1080);
  EXPECT_EQ(RowTexts(), QStringList({"A", "80", "A"}));
  EXPECT_EQ(form->lableTotalActions->text(), "3");
  EXPECT_FALSE(form->BTNOK->isEnabled());
  EXPECT_FALSE(form->ListBoxMacroList->isEnabled());
  EXPECT_FALSE(form->bsbtnDeleteAction->isEnabled());
  EXPECT_TRUE(form->BtnMacroStop->isEnabled());
  EXPECT_TRUE(form->BtnMacroStart->IsPressed());
  form->BtnMacroStop->click();
  EXPECT_TRUE(form->BTNOK->isEnabled());
  EXPECT_FALSE(form->BtnMacroStop->isEnabled());
  EXPECT_FALSE(form->BtnMacroStart->IsPressed());
}

TEST_F(MacroManagerTest, RecordingEdgeCases) {
  AddMacro("Macro1");
  Open();
  // A held key repeats its press; one press, the held time, one release are kept.
  Record([&] {
    for (int t = 0; t <= 1000; t += 100) Key('H', true, 5000 + t);
    Key('H', false, 6000);
  });
  ExpectActions(Current(), {KeyAction('H', true), Delay(1000), KeyAction('H', false)}, "held key");

  Record([] {});
  ExpectActions(Current(), {}, "nothing played");

  // Stopped while B is still down: its press is dropped by the repair.
  Record([&] {
    Key('A', true, 100);
    Key('A', false, 150);
    Key('B', true, 200);
  });
  ExpectActions(Current(), {KeyAction('A', true), Delay(50), KeyAction('A', false), Delay(50)}, "key held at stop");
  EXPECT_EQ(Current().HaveErrors, 0);

  // A 12 s pause is stored but not previewed; one past 65535 ms is stored as 65535.
  form->BtnMacroStart->click();
  Key('A', true, 1000);
  Key('A', false, 13000);
  Key('B', true, 100000);
  Key('B', false, 100010);
  EXPECT_EQ(RowTexts(), QStringList({"A", "A", "B", "10", "B"}));
  form->BtnMacroStop->click();
  ExpectActions(Current(),
                {KeyAction('A', true), Delay(12000), KeyAction('A', false), Delay(65535), KeyAction('B', true), Delay(10),
                 KeyAction('B', false)},
                "long pauses");
}

TEST_F(MacroManagerTest, RecordingStopsAtFiftyNineActions) {
  AddMacro("Macro1");
  Open();
  form->BtnAutoDelay->click();  // no delays: one action per key event
  form->BtnMacroStart->click();
  std::uint32_t t = 1000;
  for (int i = 0; i < 40; ++i) {
    Key('A' + i % 20, true, t += 10);
    Key('A' + i % 20, false, t += 10);
  }
  EXPECT_EQ(form->ListBoxMacroKey->count(), 59);
  EXPECT_TRUE(form->LayoutActionsFull->isVisible());
  form->BtnMacroStop->click();
  // The 59th action was a press whose release did not fit: the repair drops it.
  EXPECT_EQ(Current().MacroListCount, 58);
  EXPECT_FALSE(form->LayoutActionsFull->isVisible());
}

TEST_F(MacroManagerTest, RecordAfterInsertsBehindTheSelectedActionWithinFiftyNine) {
  AddMacro("Short", {KeyAction('A', true), KeyAction('A', false), KeyAction('C', true), KeyAction('C', false)});
  AddKeyMacro("Long", 50);
  Macros().SetMacroListIndex(0);
  Open();
  form->BtnAutoDelay->click();
  form->ListBoxMacroKey->SetItemIndex(1);
  form->BSBTNInsertAction->click();
  ASSERT_TRUE(form->FRecording);
  EXPECT_TRUE(form->BtnMacroStart->IsPressed());
  Key('B', true, 10);
  Key('B', false, 20);
  EXPECT_EQ(RowTexts(), QStringList({"A", "A", "B", "B", "C", "C"}));  // the preview sits behind the selection
  form->BtnMacroStop->click();
  ExpectActions(Current(),
                {KeyAction('A', true), KeyAction('A', false), KeyAction('B', true), KeyAction('B', false),
                 KeyAction('C', true), KeyAction('C', false)},
                "record after");
  EXPECT_EQ(Current().nAutoAddDelay, 0);
  EXPECT_EQ(Current().szMacroName[0], u'S');

  form->ListBoxMacroList->SetItemIndex(1);
  form->ListBoxMacroKey->SetItemIndex(49);
  form->BSBTNInsertAction->click();
  std::uint32_t t = 0;
  for (int i = 0; i < 10; ++i) {
    Key('0' + i, true, t += 10);
    Key('0' + i, false, t += 10);
  }
  form->BtnMacroStop->click();
  // 9 recorded actions fit; the last one is a press without its release, which the repair drops.
  EXPECT_EQ(Current().MacroListCount, 58);
  EXPECT_TRUE(test::SameAction(Current().MacroList[50], KeyAction('0', true)));
}

TEST_F(MacroManagerTest, StartWithoutAMacroSpringsBack) {
  Open();
  form->BtnMacroStart->setEnabled(true);
  form->BtnMacroStart->click();
  EXPECT_FALSE(form->FRecording);
  EXPECT_FALSE(form->BtnMacroStart->IsPressed());
  EXPECT_FALSE(script.KeyboardHooked());
}

TEST_F(MacroManagerTest, ClosingWhileRecordingReleasesTheKeyboard) {
  AddMacro("Macro1");
  Open();
  form->BtnMacroStart->click();
  Key('A', true, 10);
  Key('A', false, 20);
  ASSERT_TRUE(script.KeyboardHooked());
  form->done(TSkinDialog::kModalCancel);
  EXPECT_FALSE(script.KeyboardHooked());
  EXPECT_FALSE(form->FRecording);
  ExpectActions(Current(), {KeyAction('A', true), Delay(10), KeyAction('A', false)}, "stopped by closing");
}

// --- tools ---

TEST_F(MacroManagerTest, MouseActionsAreInsertedAfterTheSelectedAction) {
  AddMacro("Empty");
  Open();
  EXPECT_EQ(form->InsertMouseAction(3, true), 1);
  ExpectActions(Current(), {Mouse(4, true), Delay(10), Mouse(4, false)}, "middle with delay");
  EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 2);
  EXPECT_EQ(form->ListBoxMacroKey->ItemIndex(), 2);

  form->ListBoxMacroKey->SetItemIndex(0);
  EXPECT_EQ(form->InsertMouseAction(1, false), 1);
  ExpectActions(Current(), {Mouse(4, true), Mouse(1, true), Mouse(1, false), Delay(10), Mouse(4, false)},
                "left without delay");
  EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 2);

  AddKeyMacro("Full", 57);
  form->RefreshMacroList();
  EXPECT_EQ(form->InsertMouseAction(2, true), 0);
  EXPECT_EQ(Current().MacroListCount, 57);
  EXPECT_EQ(form->InsertMouseAction(2, false), 1);
  EXPECT_EQ(Current().MacroListCount, 59);
}

TEST_F(MacroManagerTest, MouseActionMenuInsertsTheChosenButton) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false)});
  Open();
  TuiMenuEx& menu = *form->uiMenuExMouseEvent;
  ASSERT_EQ(menu.Items().Count(), 3);
  EXPECT_EQ(menu.Items().GetItem(2).Caption, "MIDDLE BUTTON");
  EXPECT_EQ(menu.Items().GetItem(2).ItemID(), 3u);
  form->bsbtnMouseEvent->click();
  EXPECT_TRUE(menu.IsMenuOpen());
  menu.ExecuteItem(menu.Items().GetItem(1));  // "RIGHT BUTTON", after the selected A down
  ExpectActions(Current(), {KeyAction('A', true), Mouse(2, true), Delay(10), Mouse(2, false), KeyAction('A', false)},
                "right button");
}

TEST_F(MacroManagerTest, EditToolsDeleteMoveCopyCutPaste) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false), Delay(40), KeyAction('B', true), KeyAction('B', false)});
  Open();
  auto select = [&](int row) { form->ListBoxMacroKey->SetItemIndex(row); };

  select(2);
  form->bsbtnMoveUpAction->click();
  ExpectActions(Current(), {KeyAction('A', true), Delay(40), KeyAction('A', false), KeyAction('B', true), KeyAction('B', false)},
                "move up");
  EXPECT_EQ(form->ListBoxMacroKey->ItemIndex(), 1);
  form->bsbtnMoveDownAction->click();
  ExpectActions(Current(), {KeyAction('A', true), KeyAction('A', false), Delay(40), KeyAction('B', true), KeyAction('B', false)},
                "move down");

  select(2);
  form->bsbtnCutAction->click();
  EXPECT_EQ(Current().MacroListCount, 4);
  select(0);
  form->BSBTNPasteaction->click();
  form->BSBTNPasteaction->click();  // a cut action is pasted once
  ExpectActions(Current(), {Delay(40), KeyAction('A', true), KeyAction('A', false), KeyAction('B', true), KeyAction('B', false)},
                "cut and paste");

  select(0);
  form->bsbtnCopyAction->click();
  select(3);
  form->BSBTNPasteaction->click();
  form->BSBTNPasteaction->click();
  EXPECT_EQ(Current().MacroListCount, 7);
  EXPECT_EQ(MacroDelay(Current().MacroList[3]), 40);
  EXPECT_EQ(MacroDelay(Current().MacroList[4]), 40);

  // Deleting a release leaves its press alone; the repair deletes the press too, and the
  // set list gets the repaired macro.
  select(6);  // B up
  form->bsbtnDeleteAction->click();
  ExpectActions(Current(), {Delay(40), KeyAction('A', true), KeyAction('A', false), Delay(40), Delay(40)}, "repair");
  EXPECT_EQ(InSetList(0).MacroListCount, 5);
  EXPECT_EQ(Current().HaveErrors, 0);
}

// PASTE stops where recording and mouse actions stop: a macro filled in this window holds
// at most 59 actions, and a paste past them is refused with "REACHED MAX", as a recording
// that reaches the end shows it, not with a message to answer.
TEST_F(MacroManagerTest, PasteStopsAtFiftyNineActions) {
  AddKeyMacro("Long", 57);  // ends with a delay
  Open();
  ModalAnswers answers;  // none expected
  auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); };
  form->ListBoxMacroKey->SetItemIndex(56);
  click(form->bsbtnCopyAction);
  const struct {
    int count;
    bool reachedMax;
  } pastes[] = {{58, false}, {59, false}, {59, true}, {59, true}};
  for (const auto& paste : pastes) {
    click(form->BSBTNPasteaction);
    EXPECT_EQ(Current().MacroListCount, paste.count);
    EXPECT_EQ(InSetList(0).MacroListCount, paste.count);
    EXPECT_EQ(form->ListBoxMacroKey->count(), paste.count);
    EXPECT_EQ(form->LayoutActionsFull->isVisible(), paste.reachedMax) << paste.count;
  }
  EXPECT_EQ(answers.Seen(), QStringList());
  EXPECT_EQ(MacroDelay(Current().MacroList[58]), 5);
  click(form->bsbtnDeleteAction);  // the macro drawn anew
  EXPECT_FALSE(form->LayoutActionsFull->isVisible());
}

// A key's press and release are pasted one at a time. A paste that takes the last of the
// 59 places must leave the pairs whole, since no later paste could mend them: the press
// that would break its pair there is refused with "REACHED MAX", the release that mends
// one is taken.
TEST_F(MacroManagerTest, PasteIntoTheLastPlaceKeepsThePairsWhole) {
  AddKeyMacro("Long", 57);  // 28 pairs, then a delay; the last pair is B down, B up
  Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ModalAnswers answers;  // none expected
  auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); };
  auto clickRow = [&](int row) {
    QListWidgetItem* item = form->ActionRow(row);
    ASSERT_NE(item, nullptr);
    form->ListBoxMacroKey->scrollToItem(item);
    QTest::mouseClick(form->ListBoxMacroKey->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form->ListBoxMacroKey->visualItemRect(item).center());
    ASSERT_EQ(Macros().CurrentMacroAction()->ActionIndex(), row);
  };
  auto tail = [&] {
    const TMACROKEYINFO macro = Current();
    QStringList actions;
    for (int i = 54; i < macro.MacroListCount; ++i) {
      const TMACROKEY& a = macro.MacroList[i];
      actions << (a.nKeyType == mkDelay ? QStringLiteral("delay")
                                         : QStringLiteral("%1 %2").arg(QChar(a.VALUE1)).arg(a.nKeyState ? "down" : "up"));
    }
    return actions;
  };

  clickRow(54);
  click(form->bsbtnCopyAction);  // B down
  click(form->BSBTNPasteaction);  // room is left to mend the pair
  EXPECT_EQ(tail(), QStringList({"B down", "B down", "B up", "delay"}));
  EXPECT_FALSE(form->LayoutActionsFull->isVisible());
  click(form->BSBTNPasteaction);  // the last place, breaking the pair further
  EXPECT_EQ(tail(), QStringList({"B down", "B down", "B up", "delay"}));
  EXPECT_TRUE(form->LayoutActionsFull->isVisible());

  clickRow(56);
  click(form->bsbtnCopyAction);  // B up
  clickRow(55);
  click(form->BSBTNPasteaction);  // the last place, mending the pair
  EXPECT_EQ(tail(), QStringList({"B down", "B up", "B down", "B up", "delay"}));
  EXPECT_EQ(InSetList(0).MacroListCount, 59);
  EXPECT_FALSE(form->LayoutActionsFull->isVisible());
  EXPECT_EQ(Macros().CurrentMacroAction()->CountErrors(), 0);
  click(form->BSBTNPasteaction);  // full
  EXPECT_EQ(Current().MacroListCount, 59);
  EXPECT_TRUE(form->LayoutActionsFull->isVisible());
  EXPECT_EQ(answers.Seen(), QStringList());
}

// RECORD AFTER repairs the pairs before the keys come in: a stored press without its
// release is dropped first and cannot pair with a release recorded after it.
TEST_F(MacroManagerTest, RecordAfterRepairsThePairsBeforeRecording) {
  AddMacro("Broken", {KeyAction('A', true), KeyAction('B', true), KeyAction('B', false)});
  TMACROKEYINFO broken = Current();
  broken.HaveErrors = 1;
  Macros().SaveBackCurrentMacroKeyInfo(broken);
  store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  Open();
  ASSERT_TRUE(form->MacroRowShowsErrorIcon(0));
  form->BtnAutoDelay->click();
  form->ListBoxMacroKey->SetItemIndex(2);  // B up
  QTest::mouseClick(form->BSBTNInsertAction, Qt::LeftButton, Qt::NoModifier, form->BSBTNInsertAction->rect().center());
  ASSERT_TRUE(form->FRecording);
  ExpectActions(Current(), {KeyAction('B', true), KeyAction('B', false)}, "repaired before recording");
  EXPECT_EQ(InSetList(0).MacroListCount, 2);
  EXPECT_FALSE(form->MacroRowShowsErrorIcon(0));
  EXPECT_EQ(RowTexts(), QStringList({"B", "B"}));
  EXPECT_EQ(form->ListBoxMacroKey->ItemIndex(), 1);  // still on B up
  EXPECT_FALSE(form->ListBoxMacroList->isEnabled());  // locked while recording

  Key('A', false, 10);
  Key('C', true, 20);
  Key('C', false, 30);
  EXPECT_EQ(RowTexts(), QStringList({"B", "B", "A", "C", "C"}));
  form->BtnMacroStop->click();
  EXPECT_FALSE(form->FRecording);
  ASSERT_GE(Current().MacroListCount, 4);
  EXPECT_TRUE(test::SameAction(Current().MacroList[0], KeyAction('B', true)));
  EXPECT_TRUE(test::SameAction(Current().MacroList[Current().MacroListCount - 1], KeyAction('C', false)));
  for (int i = 0; i < Current().MacroListCount; ++i) {
    EXPECT_FALSE(test::SameAction(Current().MacroList[i], KeyAction('A', true))) << i;
  }
}

TEST_F(MacroManagerTest, DelayRowsAreEditedInPlace) {
  AddMacro("Macro1", {KeyAction('A', true), Delay(120), KeyAction('A', false)});
  Open();
  const struct {
    int entered;
    int stored;
  } cases[] = {{0, 1}, {70000, 65535}, {250, 250}};
  for (const auto& c : cases) {
    form->ListBoxMacroKey->SetItemIndex(1);
    form->ListBoxMacroKeyDblClick();
    auto* box = form->TextEditDelay;
    ASSERT_TRUE(box->isVisible()) << c.entered;
    box->SetValue(c.entered);
    EXPECT_FALSE(box->isVisible()) << c.entered;
    EXPECT_EQ(MacroDelay(Current().MacroList[1]), c.stored) << c.entered;
    EXPECT_EQ(MacroDelay(InSetList(0).MacroList[1]), c.stored) << c.entered;
    EXPECT_EQ(form->ActionRowText(1), QString::number(c.stored)) << c.entered;
  }
  // Leaving the box without a change stores nothing and hides it.
  form->ListBoxMacroKeyDblClick();
  auto* box = form->TextEditDelay;
  emit box->editingFinished();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(MacroDelay(Current().MacroList[1]), 250);
  // Other rows open no editor.
  form->ListBoxMacroKey->SetItemIndex(0);
  form->ListBoxMacroKeyDblClick();
  EXPECT_FALSE(box->isVisible());
}

// Edited as a person does: a double click on the delay row of the focused window, digits
// typed into the box, then Return or an arrow key. The row shows the delay now stored, and
// typed values beyond the box's range are taken as its maximum or minimum.
TEST_F(MacroManagerTest, DelayTypedIntoTheFocusedBoxIsStoredAndShownInItsRow) {
  AddMacro("Macro1", {KeyAction('A', true), Delay(120), KeyAction('A', false), Delay(30)});
  Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QWidget* rows = form->ListBoxMacroKey->viewport();
  auto rowCentre = [&](int row) { return form->ListBoxMacroKey->visualItemRect(form->ListBoxMacroKey->item(row)).center(); };
  // What the window system delivers for a double click: a click, then the second press as a
  // double click, then its release.
  auto doubleClick = [&](int row) {
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(row));
    QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(row));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(row));
  };

  const struct {
    const char* typed;
    Qt::Key key;
    int stored;
  } cases[] = {
      // Each stores a value other than the one before, so every key commits a change...
      {"75", Qt::Key_Return, 75},
      {"80", Qt::Key_Enter, 80},
      {"75", Qt::Key_Up, 76},
      {"75", Qt::Key_Down, 74},
      {"70000", Qt::Key_Return, 65535},
      {"0", Qt::Key_Return, 1},
      {"99999999999", Qt::Key_Return, 65535},
      {"5", Qt::Key_Return, 5},
      {"70000", Qt::Key_Up, 65535},  // taken as the maximum, with no step beyond it
      // ...but for this one, which closes the box just the same.
      {"65535", Qt::Key_Return, 65535},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.typed) + " then key " + std::to_string(c.key);
    doubleClick(1);
    ASSERT_TRUE(form->TextEditDelay->isVisible()) << what;
    ASSERT_EQ(QApplication::focusWidget(), form->TextEditDelay) << what;
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(MacroDelay(Current().MacroList[1]), c.stored) << what;
    EXPECT_EQ(MacroDelay(InSetList(0).MacroList[1]), c.stored) << what;
    EXPECT_EQ(form->ActionRowText(1), QString::number(c.stored)) << what;
    EXPECT_EQ(form->LabelAllDelayTime->text(), QString::number(c.stored + 30)) << what;
    EXPECT_FALSE(form->TextEditDelay->isVisible()) << what;
    // The keyboard is back on the rows, and the window stays open.
    EXPECT_EQ(QApplication::focusWidget(), form->ListBoxMacroKey) << what;
    EXPECT_TRUE(form->isVisible()) << what;
  }

  // Clicking another row takes over what was typed as the box loses the focus.
  doubleClick(1);
  QTest::keyClicks(QApplication::focusWidget(), "90");
  QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(3));
  EXPECT_EQ(MacroDelay(Current().MacroList[1]), 90);
  EXPECT_EQ(form->ActionRowText(1), "90");
  EXPECT_EQ(form->LabelAllDelayTime->text(), "120");
  EXPECT_FALSE(form->TextEditDelay->isVisible());
  EXPECT_EQ(form->ListBoxMacroKey->ItemIndex(), 3);
  EXPECT_EQ(Macros().CurrentMacroAction()->ActionIndex(), 3);

  // The other delay row gets the box over itself, showing its own delay.
  doubleClick(3);
  ASSERT_TRUE(form->TextEditDelay->isVisible());
  EXPECT_EQ(form->TextEditDelay->Value(), 30);
  EXPECT_TRUE(form->ListBoxMacroKey->visualItemRect(form->ListBoxMacroKey->item(3))
                  .contains(form->TextEditDelay->geometry().center()));
  QTest::keyClicks(QApplication::focusWidget(), "45");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form->ActionRowText(3), "45");
  EXPECT_EQ(form->ActionRowText(1), "90");

  // A key row opens no box.
  doubleClick(0);
  EXPECT_FALSE(form->TextEditDelay->isVisible());
}

// A number typed into the loop box or the delay editor, with neither Return nor a change of
// focus (no button of the window takes it), counts before the click acts: OK writes it to
// the file, COPY, NEW and a click on the macro list find it stored.
TEST_F(MacroManagerTest, TypedValuesCountBeforeAnyClickOfTheWindow) {
  AddMacro("Macro1", {KeyAction('A', true), Delay(40), KeyAction('A', false)});
  AddMacro("Macro2", {KeyAction('B', true), KeyAction('B', false)});
  const TMACROKEYINFO original = Macros().GetMacroKeyItem(0);

  auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); };
  const struct {
    const char* what;
    std::function<void(TFrmMacro&)> click;
  } clicks[] = {
      {"OK", [&](TFrmMacro& w) { click(w.BTNOK); }},
      {"COPY", [&](TFrmMacro& w) { click(w.bsbtnCopyAction); }},
      {"NEW", [&](TFrmMacro& w) {
         ModalAnswers answers;
         answers.Then(ClickButton("CANCEL"));
         click(w.BSBTNNEWMACRO);
         EXPECT_EQ(answers.Seen(), QStringList({"CREATE MACRO"}));
       }},
      {"the macro list", [&](TFrmMacro& w) {
         QWidget* rows = w.ListBoxMacroList->viewport();
         QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier,
                           w.ListBoxMacroList->visualItemRect(w.ListBoxMacroList->item(1)).center());
         EXPECT_EQ(Macros().MacroListIndex(), 1);
       }},
  };
  for (const auto& c : clicks) {
    for (const bool loopBox : {true, false}) {
      const std::string what = std::string(c.what) + (loopBox ? " after the loop count" : " after the delay");
      Macros().SetMacroListIndex(0);
      Macros().SaveBackCurrentMacroKeyInfo(original);
      store.SaveBackCurrentMacroClassDataToCurrentMacroList();
      Open();
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << what;
      if (loopBox) {
        click(form->BtnMacroLoop);
        ASSERT_EQ(InSetList(0).nLoopCount, 1) << what;
        click(form->BoxMacroLoop);
        ASSERT_EQ(QApplication::focusWidget(), form->BoxMacroLoop) << what;
        QTest::keyClick(form->BoxMacroLoop, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->BoxMacroLoop, "7");
      } else {
        QWidget* rows = form->ListBoxMacroKey->viewport();
        const QPoint at = form->ListBoxMacroKey->visualItemRect(form->ListBoxMacroKey->item(1)).center();
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(QApplication::focusWidget(), form->TextEditDelay) << what;
        QTest::keyClicks(form->TextEditDelay, "55");
      }
      c.click(*form);

      const TMACROKEYINFO stored = InSetList(0);
      if (loopBox) {
        EXPECT_EQ(stored.nLoopCount, 7) << what;
        if (Macros().MacroListIndex() == 0) EXPECT_EQ(form->BoxMacroLoop->Value(), 7) << what;
      } else {
        EXPECT_EQ(MacroDelay(stored.MacroList[1]), 55) << what;
        EXPECT_EQ(stored.MacroListCount, 3) << what;
        if (Macros().MacroListIndex() == 0) EXPECT_EQ(form->ActionRowText(1), "55") << what;
      }
      if (std::string(c.what) == "OK") {
        TuiMacroSetClass reread;
        reread.LoadMacrosetDB(dbFile);
        reread.SwitchToMacroSet(std::string_view("DefaultMacroSet"));
        const TMACROKEYINFO inFile = reread.CurrentMacroClass().GetMacroKeyItem(0);
        if (loopBox) EXPECT_EQ(inFile.nLoopCount, 7) << what;
        else EXPECT_EQ(MacroDelay(inFile.MacroList[1]), 55) << what;
      }
    }
  }
}

// --- the recorded items alone ---

// --- the keyboard outside and during a recording ---

void Activate(TFrmMacro& w) {
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

void Press(TFrmMacro& w, Qt::Key key) {
  QTest::keyClick(w.windowHandle(), key);
  QCoreApplication::processEvents();
}

void ClickWithMouse(QWidget* control) {
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
  QCoreApplication::processEvents();
}

void TabTo(TFrmMacro& w, const QString& name) {
  for (int i = 0; i < 64 && test::FocusedName() != name; ++i) Press(w, Qt::Key_Tab);
  ASSERT_EQ(test::FocusedName(), name);
}

TEST_F(MacroManagerTest, TabReachesEveryControlInReadingOrderOutsideARecording) {
  AddMacro("Macro1", {KeyAction('A', true), KeyAction('A', false)});
  Macros().SetMacroLoopValue(0, false, 3);  // the loop count box is enabled
  store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  TFrmMacro& w = Open();
  Activate(w);
  ClickWithMouse(w.BtnCustomDelay);  // and so is the default delay box
  ASSERT_TRUE(w.NumBoxDelay->isEnabled());
  const auto stops = test::WalkTabChain(&w, "ListBoxMacroList");
  // STOP is disabled outside a recording; the title bar's buttons belong to the frame.
  EXPECT_EQ(test::Names(stops),
            QStringList({"ListBoxMacroList", "BSBTNNEWMACRO", "BSBTNDELETEMACRO", "ListBoxMacroKey", "BtnMacroStart",
                         "BtnAutoDelay", "BtnCustomDelay", "NumBoxDelay", "BtnMacroLoop", "BoxMacroLoop", "BTNLOOPRUN",
                         "BSBTNInsertAction", "bsbtnDeleteAction", "bsbtnMoveUpAction", "bsbtnMoveDownAction",
                         "bsbtnCopyAction", "bsbtnCutAction", "BSBTNPasteaction", "bsbtnMouseEvent", "BTNOK",
                         "BTNCANCEL"}));
  for (const auto& stop : stops) EXPECT_TRUE(stop.MarkShown) << stop.Name.toStdString();
}

TEST_F(MacroManagerTest, OutsideARecordingReturnAndEscapeAnswerAsInTheOtherDialogs) {
  AddMacro("Macro1", {KeyAction('A', true), Delay(40), KeyAction('A', false)});
  TFrmMacro& w = Open();
  Activate(w);

  // Return on a focused tool presses it: the selected action is deleted.
  w.ListBoxMacroKey->SetItemIndex(1);
  TabTo(w, "bsbtnDeleteAction");
  Press(w, Qt::Key_Return);
  ExpectActions(Current(), {KeyAction('A', true), KeyAction('A', false)}, "deleted by Return");
  EXPECT_TRUE(w.isVisible());

  // Escape asks as CANCEL does; answered CANCEL, the window stays.
  {
    ModalAnswers answers;
    answers.Then(ClickButton("CANCEL"));
    Press(w, Qt::Key_Escape);
    EXPECT_EQ(answers.Seen(), QStringList({"WARNING"}));
  }
  Activate(w);
  EXPECT_TRUE(w.isVisible());

  // Return on an option box is the window's: OK, which writes the file; the option stays.
  const bool loopRun = w.BTNLOOPRUN->IsPressed();
  TabTo(w, "BTNLOOPRUN");
  Press(w, Qt::Key_Return);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), TSkinDialog::kModalOk);
  EXPECT_EQ(w.BTNLOOPRUN->IsPressed(), loopRun);
  EXPECT_TRUE(std::filesystem::exists(dbFile));
}

TEST_F(MacroManagerTest, DuringARecordingTabEscapeAndReturnAreRecordedNotActedOn) {
  AddMacro("Macro1");
  TFrmMacro& w = Open();
  Activate(w);
  ClickWithMouse(w.BtnAutoDelay);  // no delays: the keys alone
  // Started from the keyboard as well: Tab to RECORD, Space.
  TabTo(w, "BtnMacroStart");
  Press(w, Qt::Key_Space);
  ASSERT_TRUE(w.FRecording);
  constexpr std::uint32_t kVkTab = 9, kVkReturn = 13, kVkEscape = 27;
  std::uint32_t at = 1000;
  for (auto [vk, key] : {std::pair{kVkTab, Qt::Key_Tab}, std::pair{kVkEscape, Qt::Key_Escape},
                         std::pair{kVkReturn, Qt::Key_Return}, std::pair{kVkTab, Qt::Key_Tab}}) {
    // The hook and the window both see each key.
    Key(vk, true, at += 100);
    Press(w, key);
    Key(vk, false, at += 100);
    EXPECT_EQ(test::FocusedName(), "") << vk;
    EXPECT_TRUE(w.isVisible()) << vk;
    EXPECT_TRUE(w.FRecording) << vk;
  }
  ClickWithMouse(w.BtnMacroStop);
  ASSERT_FALSE(w.FRecording);
  ExpectActions(Current(),
                {KeyAction(kVkTab, true), KeyAction(kVkTab, false), KeyAction(kVkEscape, true),
                 KeyAction(kVkEscape, false), KeyAction(kVkReturn, true), KeyAction(kVkReturn, false),
                 KeyAction(kVkTab, true), KeyAction(kVkTab, false)},
                "recorded keys");
  // Once stopped, Tab moves the focus again.
  Press(w, Qt::Key_Tab);
  EXPECT_NE(test::FocusedName(), "");
}

TEST(RecordedMacro, LimitsAndKeyRepeats) {
  TMacroKeyList items;
  auto add = [&](std::uint16_t type, std::uint16_t state, std::uint16_t value) {
    TMACROKEYHOOK item;
    item.nKeyType = type;
    item.nKeyState = state;
    item.nKeyValue = value;
    items.push_back({std::to_string(items.size()), item});
  };
  add(1, 1, 'A');
  add(1, 1, 'A');  // the same key in the same state makes nothing
  add(0, 0, 0);    // a delay of 0 ms becomes 1 ms
  add(1, 0, 'A');
  const TMACROKEYINFO current = test::MakeMacro("M");
  TRecordOptions options;
  options.LoopTimes = true;
  options.LoopValue = 3;
  const TMACROKEYINFO all = BuildRecordedMacro(current, items, options, 59);
  ExpectActions(all, {KeyAction('A', true), Delay(1), KeyAction('A', false)}, "all");
  EXPECT_EQ(all.nLoopCount, 3);
  EXPECT_EQ(all.nAutoAddDelay, 1);
  EXPECT_EQ(BuildRecordedMacro(current, items, options, 2).MacroListCount, 2);
  EXPECT_EQ(RecordedActionLimit(kRecordReplace, 70), 59);
  EXPECT_EQ(RecordedActionLimit(kRecordInsertAfter, 50), 9);
  EXPECT_EQ(RecordedActionLimit(kRecordInsertAfter, 80), 0);
}

// --- the look ---

// Lit pixels (text, icons, the chosen row's bar) in a band of a picture.
int BrightIn(const QImage& shot, const QRect& band) {
  int bright = 0;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      bright += std::max({qRed(p), qGreen(p), qBlue(p)}) > 150 ? 1 : 0;
    }
  }
  return bright;
}

// The window as a person sees it, saved for a person to look at, and checked: its size,
// every text in its place, one drawn row per macro and per action and nothing below them,
// the error icon on the damaged macro alone.
TEST_F(MacroManagerTest, PictureShowsTheMacrosTheirActionsAndTheErrorIcon) {
  AddMacro("Rapid fire", {KeyAction('A', true), Delay(35), KeyAction('A', false), Delay(120), KeyAction('B', true),
                          Delay(60), KeyAction('B', false), Mouse(1, true), Delay(10), Mouse(1, false)});
  AddMacro("Reload", {KeyAction('R', true), Delay(80), KeyAction('R', false)});
  AddMacro("Grenade", {KeyAction('G', true)});
  TMACROKEYINFO broken = Current();
  broken.HaveErrors = 1;
  Macros().SaveBackCurrentMacroKeyInfo(broken);
  Macros().SetMacroListIndex(0);
  Macros().SetMacroLoopValue(0, false, 3);
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR) + QStringLiteral("/../screenshots");
  QDir().mkpath(folder);
  const QString path = QDir(folder).absoluteFilePath("macro-manager.png");
  ModalAnswers answers;
  QImage shot;
  QStringList missing;
  std::vector<int> macroRows, actionRows, errorIcons;
  answers.Then(test::Inspect(
      [&](QWidget* dialog) {
        auto* form = static_cast<TFrmMacro*>(dialog);
        shot = dialog->grab().toImage();
        EXPECT_TRUE(shot.save(path));
        missing = test::TextsNotDrawn(dialog, shot);
        const auto bands = [&](TSkinListBox* list, int rowHeight, int rows, int right) {
          std::vector<int> bright;
          const QPoint origin = list->viewport()->mapTo(dialog, QPoint(0, 0));
          for (int i = 0; i < rows; ++i)
            bright.push_back(BrightIn(shot, QRect(origin.x(), origin.y() + i * rowHeight + 2, right, rowHeight - 4)));
          return bright;
        };
        macroRows = bands(form->ListBoxMacroList, kMacroRowHeight, 5, form->ListBoxMacroList->viewport()->width() - 24);
        actionRows = bands(form->ListBoxMacroKey, kActionRowHeight, 12, kActionRowWidth);
        const int width = form->ListBoxMacroList->viewport()->width();
        const QPoint origin = form->ListBoxMacroList->viewport()->mapTo(dialog, QPoint(width - 24, 0));
        for (int i = 0; i < 3; ++i) {
          const QRect icon(origin.x(), origin.y() + i * kMacroRowHeight, 24, kMacroRowHeight);
          int red = 0;
          for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x) {
              const QRgb p = shot.pixel(x, y);
              red += qRed(p) > 150 && qGreen(p) < 100 ? 1 : 0;
            }
          errorIcons.push_back(red);
        }
      },
      ClickButton("OK")));
  QString name = "Rapid fire";
  bool chosen = false;
  ShowMacroManager(store, name, chosen);
  ASSERT_EQ(shot.size(), QSize(757, 582));
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
  for (int i = 0; i < 5; ++i) {
    if (i < 3) {
      EXPECT_GT(macroRows[i], 10) << "macro row " << i;
    } else {
      EXPECT_EQ(macroRows[i], 0) << "macro row " << i;
    }
  }
  for (int i = 0; i < 12; ++i) {
    if (i < 10) {
      EXPECT_GT(actionRows[i], 10) << "action row " << i;
    } else {
      EXPECT_EQ(actionRows[i], 0) << "action row " << i;
    }
  }
  EXPECT_EQ(errorIcons[0], 0);
  EXPECT_EQ(errorIcons[1], 0);
  EXPECT_GT(errorIcons[2], 10);
}

}  // namespace
}  // namespace quorv
