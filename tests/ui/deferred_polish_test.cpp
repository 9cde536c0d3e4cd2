/*
 * Checks that TDeferredPolish keeps a given tab page unpolished until PolishNow is called or that
 * page's tab is chosen, while widgets outside the page polish as usual. The fixture's style sheet
 * sets a label's text only through polishing. The label reading "polished" therefore shows the
 * style was applied, and the WA_WState_Polished attribute shows that the polish itself ran.
 */
#include "ui/deferred_polish.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_tab_control.h"

namespace quorv {
namespace {

// A window with a style sheet whose rule shows on a label only once the label is polished,
// two pages, and the second page's polish held back.
struct HeldPageWindow {
  HeldPageWindow() {
    window.setStyleSheet(QStringLiteral("QLabel[skinStyle=\"held\"] { qproperty-text: \"polished\"; }"));
    window.resize(300, 200);
    tabs = new TSkinTabControl(&window);
    tabs->setGeometry(0, 40, 300, 160);
    for (int i = 0; i < 2; ++i) {
      buttons[i] = new TSkinButton(QStringLiteral("Page %1").arg(i + 1), &window);
      buttons[i]->setGeometry(10 + 100 * i, 5, 90, 30);
      buttons[i]->SetStaysPressed(true);
      tabs->AddPage(new QWidget, buttons[i]);
    }
    label = new QLabel(QStringLiteral("plain"), tabs->widget(1));
    label->setProperty("skinStyle", "held");
    // The hold is created after the page's contents exist and before the window is shown, so the
    // first show leaves that page's label unpolished.
    hold = new TDeferredPolish({tabs->widget(1)}, &window);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  TSkinTabControl* tabs = nullptr;
  TSkinButton* buttons[2] = {};
  QLabel* label = nullptr;
  TDeferredPolish* hold = nullptr;
};

TEST(DeferredPolish, AHeldPageIsPolishedWhenAsked) {
  HeldPageWindow w;
  EXPECT_FALSE(w.label->testAttribute(Qt::WA_WState_Polished));
  EXPECT_EQ(w.label->text(), "plain");
  EXPECT_TRUE(w.buttons[1]->testAttribute(Qt::WA_WState_Polished));  // outside the held page
  w.hold->PolishNow();
  EXPECT_TRUE(w.label->testAttribute(Qt::WA_WState_Polished));
  EXPECT_EQ(w.label->text(), "polished");
  EXPECT_FALSE(w.hold->Pending());
}

TEST(DeferredPolish, ChoosingAHeldPagePolishesItBeforeItShows) {
  HeldPageWindow w;
  // A real mouse click goes through the tab button's own click path, which must polish the held
  // page so the label is styled once it is visible.
  QTest::mouseClick(w.buttons[1], Qt::LeftButton);
  ASSERT_EQ(w.tabs->TabIndex(), 1);
  EXPECT_TRUE(w.label->isVisible());
  EXPECT_EQ(w.label->text(), "polished");
  EXPECT_FALSE(w.hold->Pending());
}

}  // namespace
}  // namespace quorv
