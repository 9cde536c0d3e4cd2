/*
 * Exercises the skinned controls through what a screen reader, a user's mouse and keys, or a modal
 * caller can reach. It covers accessibility roles and actions, value snapping and clamping on
 * track bars, number boxes and list boxes, radio groups that span parents, tab pages, shared text
 * sizes across a row, and the results of the modal dialog. Widgets live on the stack or are
 * parented to a local window, so Qt's parent ownership deletes them at the end of each scope.
 * Clicks that come from accessibility actions arrive through the event loop, so those tests pump
 * events with a time limit before counting.
 */
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_dialog.h"
#include "ui/controls/skin_expander.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/controls/text_fit.h"
#include "tests/support/modal_answer.h"

namespace quorv {
namespace {

// Screen readers and GUI tests find the controls by role and name.
TEST(SkinControls, AccessibilityLayerSeesRoleAndText) {
  QWidget window;
  auto* apply = new TSkinButton("APPLY", &window);
  auto* track = new TSkinTrackBar(Qt::Horizontal, &window);
  auto* check = new TSkinCheckBox("LINK", &window);
  auto* radio = new TSkinRadioButton("500HZ", &window);
  auto* progress = new TSkinProgressBar(&window);
  const struct {
    QWidget* widget;
    QAccessible::Role role;
    QString name;
  } cases[] = {{apply, QAccessible::Button, "APPLY"},
               {track, QAccessible::Slider, ""},
               {check, QAccessible::CheckBox, "LINK"},
               {radio, QAccessible::RadioButton, "500HZ"},
               {progress, QAccessible::ProgressBar, ""}};
  for (const auto& c : cases) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.widget);
    // ASSERT stops this test at the first control without an interface, and the class name in the
    // message tells which control it was.
    ASSERT_NE(iface, nullptr) << c.widget->metaObject()->className();
    EXPECT_EQ(iface->role(), c.role) << c.widget->metaObject()->className();
    // The slider and the progress bar carry no caption, so their empty expected name skips the
    // name check.
    if (!c.name.isEmpty()) EXPECT_EQ(iface->text(QAccessible::Name), c.name);
  }
  // The interface is asked for the state again after the change, so this shows that the accessible
  // checked flag follows the widget.
  radio->setChecked(true);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(radio)->state().checked);
}

// A screen reader's press on a button that stays pressed (profile, tab) must be a click:
// the click handlers do the switch, a bare toggle would only change the picture.
TEST(SkinControls, AccessiblePressClicksButtonsThatStayPressedToo) {
  // The same checks run for a plain button and for one that stays pressed. Only checkability, the
  // first offered action and the final pressed state differ between the two.
  for (const bool staysPressed : {false, true}) {
    TSkinButton button(QStringLiteral("Profile 2"));
    button.SetStaysPressed(staysPressed);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), "Profile 2");
    EXPECT_EQ(iface->state().checkable, staysPressed);
    ASSERT_NE(iface->actionInterface(), nullptr);
    const QStringList actions = iface->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    // The first offered action is the one a screen reader uses by default: toggle for a button
    // that stays pressed, press for a plain one.
    EXPECT_EQ(actions.first(), staysPressed ? QAccessibleActionInterface::toggleAction()
                                            : QAccessibleActionInterface::pressAction());
    iface->actionInterface()->doAction(actions.first());
    QElapsedTimer waited;  // the press is deferred, as Qt's own (animateClick)
    waited.start();
    while (clicks == 0 && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop stops at the first click, so expecting exactly 1 also catches a doubled click. The
    // 2000 ms bound only guards against a hang.
    EXPECT_EQ(clicks, 1) << staysPressed;
    // After one click a button that stays pressed is down, and a plain one is back up.
    EXPECT_EQ(button.IsPressed(), staysPressed);
    EXPECT_EQ(iface->state().checked, staysPressed);

    button.setEnabled(false);  // a disabled button offers no press and ignores one
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(actions.first()));
    iface->actionInterface()->doAction(actions.first());
    // No click is expected here, so the loop runs the full 300 ms to give a wrongly queued click
    // time to arrive.
    waited.restart();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(clicks, 1);
  }
}

// Press and toggle are both the control's click, whichever one a kind offers first, on
// every kind; setFocus only focuses; a disabled or hidden control offers no click and takes
// none.
TEST(SkinControls, EveryKindTakesPressAndToggleAsItsClickAndNothingElse) {
  QWidget window;
  window.resize(300, 200);
  auto* stays = new TSkinButton(QStringLiteral("Profile 2"), &window);
  stays->SetStaysPressed(true);
  auto* expander = new TSkinExpander(QStringLiteral("Type"), &window);
  expander->setGeometry(0, 100, 200, 80);
  struct Kind {
    QWidget* control;
    QString firstAction;
  };
  const Kind kinds[] = {{new TSkinButton(QStringLiteral("APPLY"), &window), QAccessibleActionInterface::pressAction()},
                        {stays, QAccessibleActionInterface::toggleAction()},
                        {new TSkinRadioButton(QStringLiteral("500HZ"), &window), QAccessibleActionInterface::pressAction()},
                        {new TSkinCheckBox(QStringLiteral("LINK"), &window), QAccessibleActionInterface::toggleAction()},
                        {new TSkinSwatch(0xFF00ACFDu, &window), QAccessibleActionInterface::toggleAction()},
                        {expander, QAccessibleActionInterface::toggleAction()}};
  // The window is shown and made active so that the setFocus action can actually take focus, and
  // so that hiding a control later is a real change of visibility.
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const Kind& kind : kinds) {
    const std::string what = kind.control->metaObject()->className();
    int clicks = 0;
    // Only controls that cast to QAbstractButton are counted through clicked. Any other control
    // reaches the count through the expander check in count.
    if (auto* button = qobject_cast<QAbstractButton*>(kind.control))
      QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // An expander's click is seen as a fold or an opening.
    bool expanded = expander->IsExpanded();
    // count turns each change in the expander's expanded state since its last look into one click
    // and remembers the new state. For every other control it just returns clicks.
    const auto count = [&] {
      if (kind.control == expander && expander->IsExpanded() != expanded) {
        expanded = expander->IsExpanded();
        ++clicks;
      }
      return clicks;
    };
    // The click comes from the event loop; one that is not to come is given a little while.
    const auto settle = [&](int wanted, int waitMs = 2000) {
      QElapsedTimer waited;
      waited.start();
      while (count() < wanted && waited.elapsed() < waitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // A last pass delivers anything posted during the final slice, so a late extra click still
      // shows up in the returned count.
      QCoreApplication::processEvents();
      return count();
    };
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(kind.control);
    ASSERT_NE(iface, nullptr) << what;
    ASSERT_NE(iface->actionInterface(), nullptr) << what;
    const QStringList names = iface->actionInterface()->actionNames();
    ASSERT_FALSE(names.isEmpty()) << what;
    EXPECT_EQ(names.first(), kind.firstAction) << what;
    int wanted = 0;
    // Press and then toggle must each add exactly one click, so wanted goes 1 then 2. On the
    // expander this means one opening followed by one fold.
    for (const QString& click : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
      iface->actionInterface()->doAction(click);
      EXPECT_EQ(settle(++wanted), wanted) << what << " " << click.toStdString();
    }
    if (names.contains(QAccessibleActionInterface::setFocusAction())) {
      iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
      // This waits 200 ms for an extra click that must not come. The count staying at wanted
      // proves that setFocus did not click.
      EXPECT_EQ(settle(wanted + 1, 200), wanted) << what << ": setFocus clicked";
      EXPECT_TRUE(kind.control->hasFocus()) << what;
    }
    kind.control->setEnabled(false);
    // Disabling must both remove the first action from the offered list and make a direct call to
    // it do nothing.
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(kind.firstAction)) << what;
    iface->actionInterface()->doAction(kind.firstAction);
    EXPECT_EQ(settle(wanted + 1, 200), wanted) << what << ": a disabled control was clicked";
    // Nor does one its window keeps hidden, enabled or not (the firmware button, a hidden radio).
    kind.control->setEnabled(true);
    // The control is enabled again before hiding, so that only visibility can explain why the
    // click is refused.
    kind.control->hide();
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(kind.firstAction)) << what;
    iface->actionInterface()->doAction(kind.firstAction);
    EXPECT_EQ(settle(wanted + 1, 200), wanted) << what << ": a hidden control was clicked";
  }
}

// Values snap to the nearest step of 50, with a tie going up (75 gives 100, 74 gives 50, 3010
// gives 3000). They are also kept inside 50..8200 (16400 gives 8200, 0 and -900 give 50). A
// frequency of 0 turns snapping off, so 7 stays 7.
TEST(SkinControls, TrackBarSnapsToTheFrequencyAndKeepsItsRange) {
  TSkinTrackBar cpi;
  cpi.SetRange(50, 8200);
  cpi.SetFrequency(50);
  const int cases[][2] = {{75, 100}, {74, 50}, {3010, 3000}, {16400, 8200}, {0, 50}, {-900, 50}, {8200, 8200}};
  for (const auto& [given, shown] : cases) {
    cpi.SetValue(given);
    EXPECT_EQ(cpi.Value(), shown) << given;
  }
  TSkinTrackBar scroll;
  scroll.SetRange(1, 10);
  scroll.SetFrequency(0);
  scroll.SetValue(7);
  EXPECT_EQ(scroll.Value(), 7);
}

// Right arrow moves one step (1000 to 1050), and a click at the far right pixel gives the maximum.
// A click at 110 of 220 pixels lands near 4125, the middle of 50..8200, snapped to 50. changed is
// 3 because each of the three inputs moved the value once.
TEST(SkinControls, TrackBarMouseAndKeysGiveSnappedValues) {
  TSkinTrackBar bar;
  bar.resize(220, 20);
  bar.SetRange(50, 8200);
  bar.SetFrequency(50);
  bar.SetValue(1000);
  int changed = 0;
  QObject::connect(&bar, &QAbstractSlider::valueChanged, [&] { ++changed; });
  test::SendKeyClick(&bar, Qt::Key_Right);
  EXPECT_EQ(bar.Value(), 1050);
  test::SendMouseClick(&bar, QPoint(219, 10));
  EXPECT_EQ(bar.Value(), 8200);
  test::SendMouseClick(&bar, QPoint(110, 10));
  EXPECT_EQ(bar.Value() % 50, 0);
  EXPECT_GT(bar.Value(), 3500);
  EXPECT_LT(bar.Value(), 4800);
  EXPECT_EQ(changed, 3);

  // A vertical bar drawn turned round runs from the top.
  TSkinTrackBar vertical(Qt::Vertical);
  vertical.resize(20, 220);
  vertical.SetRange(50, 8200);
  vertical.SetFrequency(50);
  vertical.setInvertedAppearance(true);
  // With inverted appearance the bottom pixel of the vertical bar maps to the maximum.
  test::SendMouseClick(&vertical, QPoint(10, 219));
  EXPECT_EQ(vertical.Value(), 8200);
}

// A shared group name links buttons under different parents. When the choice moves, toggled fires
// for the button losing the check before the one gaining it. A click on the chosen button leaves
// it checked.
TEST(SkinControls, RadioGroupsSpanParentsAndReportTheLoserFirst) {
  QWidget window;
  auto* left = new QWidget(&window);
  auto* right = new QWidget(&window);
  auto* l = new TSkinRadioButton("L", left);
  auto* key = new TSkinRadioButton("Keyboard Key:", right);
  auto* other = new TSkinRadioButton("other group", right);
  l->SetGroupName("RadioType");
  key->SetGroupName("RadioType");
  l->setChecked(true);
  other->setChecked(true);  // a button with no group name is not in "RadioType"
  std::vector<std::string> order;
  for (TSkinRadioButton* radio : {l, key}) {
    // radio is captured by value, so each handler records its own button's text.
    QObject::connect(radio, &QAbstractButton::toggled, [&order, radio](bool on) {
      order.push_back(radio->text().toStdString() + (on ? "+" : "-"));
    });
  }
  key->click();
  EXPECT_EQ(order, (std::vector<std::string>{"L-", "Keyboard Key:+"}));
  EXPECT_FALSE(l->isChecked());
  EXPECT_TRUE(other->isChecked());
  key->click();  // clicking the chosen one keeps it chosen
  EXPECT_TRUE(key->isChecked());
  EXPECT_EQ(order.size(), 2u);
}

// Adding pages presses the first page's button and tags each button with its page index, so dpi,
// added second, gets 1. An out-of-range index such as 7 is ignored. changed counts only the one
// real switch, not the repeated click.
TEST(SkinControls, TabControlPressesExactlyThePageButton) {
  TSkinTabControl tabs;
  TSkinButton general("GENERAL"), dpi("DPI");
  tabs.AddPage(new QWidget, &general);
  tabs.AddPage(new QWidget, &dpi);
  int changed = 0;
  QObject::connect(&tabs, &TSkinTabControl::TabIndexChanged, [&] { ++changed; });
  EXPECT_TRUE(general.IsPressed());
  EXPECT_EQ(dpi.Tag(), 1);
  dpi.click();
  EXPECT_EQ(tabs.TabIndex(), 1);
  EXPECT_TRUE(dpi.IsPressed());
  EXPECT_FALSE(general.IsPressed());
  dpi.click();  // clicking the shown page's button keeps it pressed
  EXPECT_TRUE(dpi.IsPressed());
  tabs.SetTabIndex(7);
  EXPECT_EQ(tabs.TabIndex(), 1);
  EXPECT_EQ(changed, 1);
}

// The number box clamps to its range (0 gives 1, 300 gives 255) and shows no step buttons. The
// list box ignores the indexes 2 and -2, keeping 1, while -1 clears the selection.
TEST(SkinControls, NumberBoxAndListBoxKeepTheirRanges) {
  TSkinNumberBox loops;
  loops.SetRange(1, 255);
  const int cases[][2] = {{0, 1}, {300, 255}, {60, 60}};
  for (const auto& [given, shown] : cases) {
    loops.SetValue(given);
    EXPECT_EQ(loops.Value(), shown);
  }
  EXPECT_EQ(loops.buttonSymbols(), QAbstractSpinBox::NoButtons);

  TSkinListBox list;
  list.addItems({"Macro1", "Macro2"});
  list.SetItemIndex(1);
  list.SetItemIndex(2);
  list.SetItemIndex(-2);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.SetItemIndex(-1);
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(SkinControls, ButtonThatStaysPressedToggles) {
  TSkinButton button("RECORD DELAYS");
  button.SetStaysPressed(true);
  button.click();
  EXPECT_TRUE(button.IsPressed());
  button.click();
  EXPECT_FALSE(button.IsPressed());
}

// The dialog base: results 1 and 2 only, whatever closes the window.
// A row shares one text size: the shown members draw a step smaller while one of them must,
// and their own size again once none must; a hidden member does not count.
TEST(SkinControls, ARowOfNeighboursSharesTheSizeOneOfThemNeeds) {
  QWidget window;
  auto* ok = new TSkinButton(QStringLiteral("OK"), &window);
  auto* cancel = new TSkinRadioButton(QStringLiteral("CANCEL"), &window);
  auto* longer = new TSkinButton(QStringLiteral("A TEXT FAR TOO LONG FOR ITS BUTTON"), &window);
  for (QWidget* member : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(longer)})
    member->resize(100, 30);
  longer->hide();
  // Shrinks reports whether the shown members currently draw a step smaller. It is re-checked when
  // a member is shown, renamed or resized, as the following steps show.
  TTextFitGroup* row = ShareTextSize(&window, {ok, cancel, longer});
  EXPECT_FALSE(row->Shrinks()) << "hidden";
  longer->show();
  EXPECT_TRUE(row->Shrinks());
  EXPECT_TRUE(ok->TextFitsOwnFace()) << "the short text itself fits";
  // "LONG" fits in 100 pixels, so changing the text alone ends the shrink without any resize.
  longer->setText(QStringLiteral("LONG"));
  EXPECT_FALSE(row->Shrinks());
  longer->setText(QStringLiteral("A TEXT FAR TOO LONG FOR ITS BUTTON"));
  longer->resize(400, 30);
  EXPECT_FALSE(row->Shrinks()) << "room to fit";
}

// The OK button's modal result of 1 passes through. Any other way out, including done(5) or
// closing the window, comes back as 2.
TEST(SkinDialog, ResultIsOneForOkAndTwoForEverythingElse) {
  const struct {
    const char* how;
    test::ModalAction action;
    int expected;
  } cases[] = {
      {"OK button", test::ClickButton("OK"), 1},
      {"CANCEL button", test::ClickButton("CANCEL"), 2},
      {"close button", test::ClickButton("CLOSE"), 2},
      {"odd result", [](QWidget* w) { static_cast<QDialog*>(w)->done(5); }, 2},
      {"window closed", [](QWidget* w) { w->close(); }, 2},
  };
  for (const auto& c : cases) {
    // A fresh dialog for each case keeps buttons and answers from one case out of the next.
    TSkinDialog dialog(QSize(478, 292));
    auto* ok = new TSkinButton("OK", &dialog);
    ok->SetModalResult(1);
    auto* cancel = new TSkinButton("CANCEL", &dialog);
    cancel->SetModalResult(2);
    // The close button is shown so that the "CLOSE" case has a visible button to click.
    dialog.CloseButton()->show();
    test::ModalAnswers answers;
    // The queued action is run against the dialog while ShowModal blocks, and ShowModal returns
    // once that action ends the dialog.
    answers.Then(c.action);
    EXPECT_EQ(dialog.ShowModal(), c.expected) << c.how;
  }
}

TEST(SkinDialog, EscapeAndEnterDoNotCloseIt) {
  TSkinDialog dialog(QSize(200, 100));
  auto* ok = new TSkinButton("OK", &dialog);
  ok->SetModalResult(1);
  test::ModalAnswers answers;
  bool stillOpen = false;
  answers.Then([&](QWidget* w) {
    test::SendKeyClick(w, Qt::Key_Escape);
    test::SendKeyClick(w, Qt::Key_Return, "\r");
    // Processing events delivers any close the two keys might have posted before visibility is
    // read.
    QApplication::processEvents();
    stillOpen = w->isVisible();
    test::FindButton(w, "OK")->click();
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_TRUE(stillOpen);
}

TEST(SkinDialog, ClickHandlersRunBeforeTheDialogCloses) {
  TSkinDialog dialog(QSize(200, 100));
  auto* ok = new TSkinButton("OK", &dialog);
  ok->SetModalResult(1);
  bool visibleInHandler = false;
  // The handler records visibility at the moment of the click, which shows that the dialog closes
  // only after the click handlers have run.
  QObject::connect(ok, &QAbstractButton::clicked, [&] { visibleInHandler = dialog.isVisible(); });
  test::ModalAnswers answers;
  answers.Then(test::ClickButton("OK"));
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_TRUE(visibleInHandler);
}

TEST(SkinDialog, DraggingTheBackgroundMovesTheWindow) {
  TSkinDialog dialog(QSize(300, 200));
  dialog.move(100, 100);
  dialog.show();
  const QPoint start = dialog.pos();
  test::SendMousePress(&dialog, QPoint(150, 150));
  test::SendMouseMove(&dialog, QPoint(190, 170));
  test::SendMouseRelease(&dialog, QPoint(190, 170));
  // The window moves by the mouse's travel, (190,170) minus (150,150), which is (40,20).
  EXPECT_EQ(dialog.pos(), start + QPoint(40, 20));
}

}  // namespace
}  // namespace quorv
