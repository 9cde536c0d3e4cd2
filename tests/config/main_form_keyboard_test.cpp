// The main window's keyboard: every control Tab reaches shows that it has the keyboard, and
// a control that loses it by being hidden or disabled hands it to the tab of the page shown,
// never on to the controls that end the program. Keys typed on the window and clicks of the
// pointer, as a person makes them; the marks read back from the pixels.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/main_window/main_form.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/controls/skin_track_bar.h"
#include "tests/config/main_form_support.h"

namespace quorv {
namespace {

using test::MainFormFixture;

void MouseClick(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  QCoreApplication::processEvents();
}

void PressKey(QWidget* window, Qt::Key key) {
  QTest::keyClick(window->windowHandle(), key);
  QCoreApplication::processEvents();
}

std::string NameOf(const QWidget* widget) { return widget ? widget->objectName().toStdString() : "none"; }

// Tab until `target` has the keyboard; false when a round through the window misses it.
bool TabTo(QWidget* window, const QWidget* target) {
  for (int step = 0; step < 120; ++step) {
    if (QApplication::focusWidget() == target) return true;
    PressKey(window, Qt::Key_Tab);
  }
  return false;
}

// Each page, and Tab once round the window from its tab: every control reached looks
// otherwise while it has the keyboard than once Tab has moved on.
TEST(MainFormKeyboard, EveryControlTabReachesShowsThatItHasTheKeyboard) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  test::ShowActiveOffscreen(&w);
  std::set<const QWidget*> reached;
  for (int page = 0; page < w.TabControlMain->count(); ++page) {
    TSkinButton* tab = w.TabControlMain->PageButton(page);
    MouseClick(tab);
    ASSERT_TRUE(TabTo(&w, tab)) << "page " << page;
    std::vector<QWidget*> order;
    for (QWidget* focused = tab; order.size() < 120;) {
      order.push_back(focused);
      const QImage marked = focused->grab().toImage();
      PressKey(&w, Qt::Key_Tab);
      const QImage unmarked = focused->grab().toImage();
      EXPECT_TRUE(marked != unmarked) << NameOf(focused) << " on page " << page << " shows no mark";
      reached.insert(focused);
      focused = QApplication::focusWidget();
      if (focused == tab) break;
    }
    ASSERT_GE(order.size(), 3u) << "page " << page;
    // The title bar comes last in the keyboard's order, before the round starts again.
    const auto first = std::find(order.begin(), order.end(), w.BtnMainConfig);
    ASSERT_NE(first, order.end()) << "page " << page;
    std::rotate(order.begin(), first, order.end());
    std::string last;
    for (auto it = order.end() - 3; it != order.end(); ++it) last += NameOf(*it) + " ";
    EXPECT_EQ(last, "BtnClose BTNMIN BtnHelp ") << "page " << page;
  }
  const std::vector<const QWidget*> expected{w.BtnCPI, w.BtnProfile[0], w.TrackCPIX[0], w.LightSwatches[0]};
  for (const QWidget* control : expected)
    EXPECT_TRUE(reached.count(control)) << NameOf(control) << " never reached";
  EXPECT_TRUE(f.Reports.empty());
}

// A control with the keyboard goes out of reach: the keyboard lands on the tab of the page
// shown then, not on the next control of the keyboard's order.
TEST(MainFormKeyboard, AControlThatLosesTheKeyboardHandsItToTheTabOfThePageShown) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  test::ShowActiveOffscreen(&w);
  struct TCase {
    const char* What;
    int Page;                          // shown first
    std::function<QWidget*()> Focused;  // Tab goes there
    std::function<QWidget*()> Clicked;  // then this is clicked
    std::function<QWidget*()> Expected;
  };
  const std::vector<TCase> cases{
      {"a profile button hidden as DPI is chosen", 0, [&] { return w.BtnProfile[2]; }, [&] { return w.BtnCPI; },
       [&] { return w.BtnCPI; }},
      {"the last profile button hidden as INFO is chosen", 0, [&] { return w.BtnProfile[4]; },
       [&] { return w.BSBTNINFO; }, [&] { return w.BSBTNINFO; }},
      {"a CPI track bar hidden with its page", 1, [&] { return w.TrackCPIY[4]; }, [&] { return w.BtnColor; },
       [&] { return w.BtnColor; }},
      {"a marker hidden with its page", 0, [&] { return w.FConfigButtonSet[6]; }, [&] { return w.BSBTNINFO; },
       [&] { return w.BSBTNINFO; }},
      {"a CPI track bar disabled as its level is turned off", 1, [&] { return w.TrackCPIX[1]; },
       [&] { return w.BtnCPILevel[1]; }, [&] { return w.BtnCPI; }},
  };
  for (const TCase& c : cases) {
    MouseClick(w.TabControlMain->PageButton(c.Page));
    w.setFocus(Qt::OtherFocusReason);  // as the window opens: no control has the keyboard
    ASSERT_TRUE(TabTo(&w, c.Focused())) << c.What;
    MouseClick(c.Clicked());
    EXPECT_EQ(QApplication::focusWidget(), c.Expected())
        << c.What << ": the keyboard is on " << NameOf(QApplication::focusWidget());
    EXPECT_TRUE(w.isVisible()) << c.What;
  }
  EXPECT_FALSE(w.TrackCPIX[1]->isEnabled()) << "the level was not turned off";
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
