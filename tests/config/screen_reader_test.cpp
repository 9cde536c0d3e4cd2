// What a screen reader is told of the main window is what the window shows: the test
// area's name and where the keyboard is, and each marker's hint as its function changes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "config/main_window/main_form.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_list_box.h"
#include "tests/config/main_form_support.h"

namespace quorv {
namespace {

using test::MainFormFixture;

// The test area is named by its caption and takes no keyboard: a click in it leaves the
// keyboard, and what is told as focused, where they were; on another page its rows are not
// shown. A list that does take the keyboard tells its current row as focused only while it
// has the keyboard.
TEST(ScreenReaderTruth, TheTestAreaIsNamedAndFocusedOnlyWhileItHasTheKeyboard) {
  MainFormFixture f;
  test::PointerGuard pointer;
  TQUORVCFGMAIN& w = *f.Window;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  TSkinListBox* area = w.ListBoxMouseTest;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(area);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("TEST AREA"));
  EXPECT_EQ(list->role(), QAccessible::List);
  const auto focusedRows = [](QAccessibleInterface* of) {
    QList<int> rows;
    for (int i = 0; i < of->childCount(); ++i) {
      if (of->child(i)->state().focused) rows << i;
    }
    return rows;
  };

  QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  ASSERT_NE(focused, area);
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(75, 190));
  EXPECT_EQ(QApplication::focusWidget(), focused);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(focused)->state().focused);
  EXPECT_FALSE(list->state().focused);
  EXPECT_EQ(focusedRows(list), QList<int>{});
  EXPECT_EQ(list->focusChild(), nullptr);
  const int shown = area->indexAt(QPoint(75, 190)).row();  // a row in view
  ASSERT_GE(shown, 0);
  EXPECT_FALSE(list->child(shown)->state().invisible);

  QTest::mouseClick(w.BtnCPI, Qt::LeftButton);
  ASSERT_FALSE(area->isVisible());
  EXPECT_TRUE(list->state().invisible);
  EXPECT_TRUE(list->child(shown)->state().invisible);

  // A list that takes the keyboard: its current row is focused while it has it, and only then.
  QWidget window;
  auto* keyed = new TSkinListBox(&window);
  keyed->setGeometry(0, 0, 150, 100);
  for (const char* item : {"one", "two", "three"}) keyed->addItem(QString::fromLatin1(item));
  auto* other = new TSkinListBox(&window);
  other->setGeometry(0, 110, 150, 60);
  window.resize(160, 180);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(keyed->viewport(), Qt::LeftButton, {}, keyed->visualItemRect(keyed->item(1)).center());
  ASSERT_TRUE(keyed->hasFocus());
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(keyed);
  EXPECT_TRUE(rows->state().focused);
  EXPECT_EQ(focusedRows(rows), QList<int>{1});
  EXPECT_EQ(rows->focusChild(), rows->child(1));
  QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(other->hasFocus());
  EXPECT_FALSE(rows->state().focused);
  EXPECT_EQ(focusedRows(rows), QList<int>{});
  EXPECT_EQ(rows->focusChild(), nullptr);
}

// A marker tells its function's hint (the macro it runs, the key it sends) as soon as the
// function is chosen, and forgets it as soon as another is; the pointer never comes near.
TEST(ScreenReaderTruth, AMarkersDescriptionFollowsItsFunctionWithoutAHover) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  constexpr int b = 3;
  TSkinButton* marker = w.FConfigButtonSet[b];
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(marker);
  ASSERT_NE(iface, nullptr);
  const struct {
    std::uint32_t id;
    const char* description;
  } choices[] = {{1102, "MACRO #1 <Macro1>"}, {1103, "MACRO #2 <Macro2>"}, {802, "Ctrl+C"}, {2, ""}, {1102, "MACRO #1 <Macro1>"}};
  for (const auto& c : choices) {
    w.FSelectedButtonIndex = b;
    w.uiMenuEx1ItemsClick(QString(), c.id);
    EXPECT_EQ(iface->text(QAccessible::Description), QString::fromLatin1(c.description)) << c.id;
  }
}

}  // namespace
}  // namespace quorv
