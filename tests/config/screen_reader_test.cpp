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

// The test area is named by its caption. One of its rows is told as
// focused only while the area has the keyboard: after Tab moves on, the control that has
// the keyboard is the only one told focused; on another page its rows are not shown.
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
  const auto focusedRows = [&] {
    QList<int> rows;
    for (int i = 0; i < list->childCount(); ++i) {
      if (list->child(i)->state().focused) rows << i;
    }
    return rows;
  };

  // Below the picture, a click puts the keyboard on the area and on the row clicked.
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(75, 190));
  ASSERT_TRUE(area->hasFocus());
  const int clicked = area->currentRow();
  ASSERT_GE(clicked, 0);
  EXPECT_TRUE(list->state().focused);
  EXPECT_EQ(focusedRows(), QList<int>{clicked});
  EXPECT_EQ(list->focusChild(), list->child(clicked));
  EXPECT_FALSE(list->child(clicked)->state().invisible);

  QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, area);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(next)->state().focused);
  EXPECT_FALSE(list->state().focused);
  EXPECT_EQ(focusedRows(), QList<int>{});
  EXPECT_EQ(list->focusChild(), nullptr);

  QTest::mouseClick(w.BtnCPI, Qt::LeftButton);
  ASSERT_FALSE(area->isVisible());
  EXPECT_TRUE(list->state().invisible);
  EXPECT_TRUE(list->child(clicked)->state().invisible);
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
