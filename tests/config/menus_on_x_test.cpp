// The skinned menus worked with a real pointer on a real X display: each case starts its
// own X server, runs itself again on it (Qt's X platform, real popup windows with their
// pointer grab) and moves and clicks the pointer through the X server's test extension, as
// a person's mouse would.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "config/main_window/main_form.h"
#include "config/menus/menu_box.h"
#include "config/menus/program_menus.h"
#include "config/menus/ui_menu_ex.h"
#include "core/tdm.h"
#include "ui/controls/skin_button.h"
#include "ui/skin_style.h"
#include "tests/config/main_form_support.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_on_x.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;

// Without a window manager: the popups' pointer grab and places are Qt's and the X server's alone.
bool RunOnX() { return test::RunOnDesktop(test::WindowManagement::kNone); }

// The pointer of the X server, moved and clicked through its test extension.
void PointerTo(const QWidget* w) { test::PointerTo(test::ShownCentreOf(w)); }
void Button(const char* action, int button = 1) {
  ASSERT_EQ(test::RunShell(std::string("xdotool ") + action + " " + std::to_string(button)), 0);
  test::PumpEvents(80ms);
}
void ClickAt(const QWidget* w, int button = 1) {
  PointerTo(w);
  Button("click", button);
}

TuiMenuBoxItem* Row(TuiMenuItemsEx& level, int i) { return level.Rows().at(static_cast<std::size_t>(i)); }

// A window with a marker that opens a three-level menu and a button beside it.
class MenuOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnDesktop()) return;
    Window.setObjectName("MainWindow");
    Window.setGeometry(40, 40, 600, 420);
    ApplySkinStyle(&Window);
    Marker = new TSkinButton(QStringLiteral("MARKER"), &Window);
    Marker->setGeometry(20, 20, 173, 23);
    Other = new TSkinButton(QStringLiteral("OTHER"), &Window);
    Other->setGeometry(20, 360, 120, 30);
    QObject::connect(Other, &QAbstractButton::clicked, [this] { ++OtherClicks; });
    SetUpButtonFunctionMenu(Menu);
    for (const char* caption : {"LEFT CLICK", "RIGHT CLICK", "BASIC", "DISABLE"}) Menu.Items().Add(caption);
    for (const char* caption : {"CUT", "COPY", "PASTE"}) Menu.Items().GetItem(2).SubItems().Add(caption);
    Menu.OnItemsClick = [this](TuiMenuItemEx&, const QString&, std::uint32_t id, void*, std::int32_t) {
      Chosen.push_back(id);
    };
    QObject::connect(Marker, &QAbstractButton::clicked,
                     [this] { Menu.ShowMainMenu(-1, Marker, TvgPlacement::vgPlacementMouse); });
    Anchor = new QWidget(&Window);
    Anchor->setGeometry(380, 20, 100, 20);
    SetUpButtonFunctionMenu(Second);
    for (const char* caption : {"ONE", "TWO"}) Second.Items().Add(caption);
    Second.OnItemsClick = [this](TuiMenuItemEx&, const QString&, std::uint32_t id, void*, std::int32_t) {
      Chosen.push_back(1000 + id);
    };
    test::ShowActive(Window);
  }

  TuiMenuItemsEx& Top() { return Menu.Items(); }
  TuiMenuItemsEx& Basic() { return Menu.Items().GetItem(2).SubItems(); }
  void OpenBasic() {
    ClickAt(Marker);
    ASSERT_TRUE(test::WaitFor([&] { return Menu.IsMenuOpen(); }, test::kWindowSystemWait));
    PointerTo(Row(Top(), 2));
    ASSERT_TRUE(test::WaitFor([&] { return Basic().GetIsMenuOpened(); }, test::kWindowSystemWait));
  }

  QWidget Window;
  TSkinButton* Marker = nullptr;
  TSkinButton* Other = nullptr;
  QWidget* Anchor = nullptr;
  TuiMenuEx Menu, Second;
  std::vector<std::uint32_t> Chosen;
  int OtherClicks = 0;
};

TEST_F(MenuOnX, AClickOnARowOfTheNextLevelChoosesIt) {
  if (!RunOnX()) return;
  OpenBasic();
  EXPECT_EQ(Basic().Popup()->x(), Row(Top(), 2)->mapToGlobal(QPoint(0, 0)).x() + Row(Top(), 2)->width());
  ClickAt(Row(Basic(), 1));
  ASSERT_TRUE(test::WaitFor([&] { return !Chosen.empty(); }, test::kWindowSystemWait));
  EXPECT_EQ(Chosen, std::vector<std::uint32_t>{302});
  EXPECT_FALSE(Menu.IsMenuOpen());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A click outside the menu closes it and still acts on what it hit.
TEST_F(MenuOnX, AClickOutsideClosesTheMenuAndReachesWhatWasClicked) {
  if (!RunOnX()) return;
  for (bool deeper : {false, true}) {
    if (deeper) {
      OpenBasic();
    } else {
      ClickAt(Marker);
      ASSERT_TRUE(test::WaitFor([&] { return Menu.IsMenuOpen(); }, test::kWindowSystemWait));
    }
    const int before = OtherClicks;
    ClickAt(Other);
    EXPECT_TRUE(test::WaitFor([&] { return OtherClicks == before + 1; }, test::kWindowSystemWait)) << "deeper " << deeper;
    EXPECT_FALSE(Menu.IsMenuOpen()) << "deeper " << deeper;
    EXPECT_FALSE(Basic().GetIsMenuOpened()) << "deeper " << deeper;
  }
  EXPECT_TRUE(Chosen.empty());
}

// A second menu shown by code beside an open one: a click outside both closes both and
// reaches what it hit; a click on the first one's row closes the second and chooses.
TEST_F(MenuOnX, AClickOutsideTwoOpenMenusClosesBoth) {
  if (!RunOnX()) return;
  const auto openBoth = [&] {
    ClickAt(Marker);
    ASSERT_TRUE(test::WaitFor([&] { return Menu.IsMenuOpen(); }, test::kWindowSystemWait));
    Second.ShowMainMenu(-1, Anchor, TvgPlacement::vgPlacementBottom);
    ASSERT_TRUE(test::WaitFor([&] { return Second.IsMenuOpen(); }, test::kWindowSystemWait));
    test::PumpEvents(100ms);
    ASSERT_TRUE(Menu.IsMenuOpen());
    ASSERT_FALSE(Second.Items().Popup()->frameGeometry().intersects(Top().Popup()->frameGeometry()));
  };
  openBoth();
  ClickAt(Other);
  EXPECT_TRUE(test::WaitFor([&] { return OtherClicks == 1; }, test::kWindowSystemWait));
  EXPECT_FALSE(Menu.IsMenuOpen());
  EXPECT_FALSE(Second.IsMenuOpen());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  openBoth();
  ClickAt(Row(Top(), 0));
  EXPECT_TRUE(test::WaitFor([&] { return !Chosen.empty(); }, test::kWindowSystemWait));
  EXPECT_EQ(Chosen, std::vector<std::uint32_t>{1});
  EXPECT_FALSE(Menu.IsMenuOpen());
  EXPECT_FALSE(Second.IsMenuOpen());
  EXPECT_EQ(OtherClicks, 1);
}

// The box holds the pointer from press to release: a press on one level released over
// another changes nothing, whichever way it goes.
TEST_F(MenuOnX, APressOnOneLevelReleasedOverAnotherChangesNothing) {
  if (!RunOnX()) return;
  OpenBasic();
  const struct {
    TuiMenuBoxItem* from;
    TuiMenuBoxItem* to;
  } drags[] = {{Row(Basic(), 0), Row(Top(), 0)}, {Row(Top(), 2), Row(Basic(), 2)}};
  for (const auto& drag : drags) {
    PointerTo(drag.from);
    Button("mousedown");
    PointerTo(drag.to);
    Button("mouseup");
    // The release has been handled once the pressed row is let go.
    EXPECT_TRUE(test::WaitFor([&] {
      return Top().MenuBox()->MouseDownItem() == nullptr && Basic().MenuBox()->MouseDownItem() == nullptr;
    }, 3s));
    test::PumpEvents(100ms);
    EXPECT_TRUE(Menu.IsMenuOpen());
    EXPECT_TRUE(Basic().GetIsMenuOpened());
  }
  EXPECT_TRUE(Chosen.empty());
  // And the menu still works afterwards.
  ClickAt(Row(Basic(), 2));
  ASSERT_TRUE(test::WaitFor([&] { return !Chosen.empty(); }, test::kWindowSystemWait));
  EXPECT_EQ(Chosen, std::vector<std::uint32_t>{303});
}

// What chooses nothing: a release on a folder row keeps the menu open, a right click on a
// row closes it, Escape closes the deepest level only, then the top one.
TEST_F(MenuOnX, ReleasesAndKeysThatChooseNothing) {
  if (!RunOnX()) return;
  OpenBasic();
  ClickAt(Row(Top(), 2));
  EXPECT_TRUE(Menu.IsMenuOpen());
  EXPECT_TRUE(Basic().GetIsMenuOpened());
  EXPECT_EQ(Top().MenuBox()->ItemIndex(), -1);  // a folder row never stays selected

  // Escape while the button is held on a row: that level closes, and the release after
  // it lands on no level that is open.
  PointerTo(Row(Basic(), 0));
  Button("mousedown");
  ASSERT_EQ(test::RunShell("xdotool key Escape"), 0);
  EXPECT_TRUE(test::WaitFor([&] { return !Basic().GetIsMenuOpened(); }, test::kWindowSystemWait));
  Button("mouseup");
  test::PumpEvents(150ms);
  EXPECT_TRUE(Menu.IsMenuOpen());
  ASSERT_EQ(test::RunShell("xdotool key Escape"), 0);
  EXPECT_TRUE(test::WaitFor([&] { return !Menu.IsMenuOpen(); }, test::kWindowSystemWait));

  ClickAt(Marker);
  ASSERT_TRUE(test::WaitFor([&] { return Menu.IsMenuOpen(); }, test::kWindowSystemWait));
  ClickAt(Row(Top(), 0), 3);
  EXPECT_TRUE(test::WaitFor([&] { return !Menu.IsMenuOpen(); }, test::kWindowSystemWait));
  test::PumpEvents(200ms);
  EXPECT_TRUE(Chosen.empty());
}

// The main window: the menu of marker 4 is open, a click on "Profile 2" switches to it.
TEST(MainWindowOnX, AClickOnAProfileWhileAFunctionMenuIsOpenSwitchesTheProfile) {
  if (!RunOnX()) return;
  test::MainFormFixture f([](TDM& dm) { dm.SwitchToProfile(0); });
  test::ShowActive(*f.Window);
  ASSERT_EQ(f.DM->ProfileIndex(), 0);
  ClickAt(f.Window->FConfigButtonSet[3]);
  ASSERT_TRUE(test::WaitFor([&] { return f.Window->UIMENUEX1->IsMenuOpen(); }, test::kWindowSystemWait));
  ClickAt(f.Window->BtnProfile[1]);
  EXPECT_TRUE(test::WaitFor([&] { return f.DM->ProfileIndex() == 1; }, test::kWindowSystemWait));
  EXPECT_FALSE(f.Window->UIMENUEX1->IsMenuOpen());
  EXPECT_TRUE(f.Window->BtnProfile[1]->IsPressed());
  EXPECT_FALSE(f.Window->BtnProfile[0]->IsPressed());
  // The window system hands the activation back once the menu's popup is gone.
  EXPECT_TRUE(test::WaitFor([&] { return f.Window->isActiveWindow(); }, test::kWindowSystemWait));
}

}  // namespace
}  // namespace quorv
