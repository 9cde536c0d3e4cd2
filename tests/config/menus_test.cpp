// The skinned popup menus: ids of the item tree, the shared selected id, the choice event,
// building, placing and working a level with the mouse and the keys.
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ui/controls/skin_button.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/menus/menu_box.h"
#include "config/menus/program_menus.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "core/function_tables.h"
#include "core/range_error.h"
#include "core/ui_function_manager.h"
#include "tests/support/case_in_child.h"
#include "tests/support/child_process.h"

namespace quorv {
namespace {

// The button-function menu as the main window fills it: 16 top items, folders 8, 9, 10,
// 13 and 15 with their functions, 11 with the macro submenu.
void FillButtonMenu(TuiMenuEx& menu) {
  auto caption = [](int id) -> QString {
    if (id == 8) return "BASIC";
    if (id == 9) return "ADVANCED";
    if (id == 10) return "MEDIA";
    const int row = ButtonFunctionRowOfMenuId(id);
    return row >= 0 ? QString::fromLatin1(ButtonFunctionTable[static_cast<std::size_t>(row)].Caption) : QString();
  };
  for (int id = 1; id <= 16; ++id) menu.Items().Add(caption(id));
  for (const auto& row : ButtonFunctionTable)
    if (row.MenuItemID >= 100) menu.Items().GetItem(row.MenuItemID / 100 - 1).SubItems().Add(row.Caption);
  TuiMenuItemsEx& macros = menu.Items().GetItem(10).SubItems();
  macros.Add("MACRO MANAGER");
  macros.Add("MACRO #1 <Rapid fire>");
  macros.Add("MACRO #2 <Reload>");
}

struct Choice {
  QString Name;
  std::uint32_t ID = 0;
  void* Buffer = reinterpret_cast<void*>(1);
  std::int32_t Size = -1;
};

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Menus placed at the pointer open where a fresh run has it; the tests that move it
    // give it back in TearDown.
    SavedPointer = QCursor::pos();
    QCursor::setPos(0, 0);
    Window.setObjectName("MainWindow");
    Window.setGeometry(20, 20, 500, 400);
    ApplySkinStyle(&Window);
    Target = new QWidget(&Window);
    Target->setGeometry(250, 45, 173, 23);
    Window.show();
    Menu = std::make_unique<TuiMenuEx>();
    Menu->OnItemsClick = [this](TuiMenuItemEx&, const QString& name, std::uint32_t id, void* buffer, std::int32_t size) {
      Choices.push_back({name, id, buffer, size});
    };
    Menu->OnMenuClose = [this](TuiMenuItemsEx& level) { Closed.push_back(&level); };
  }
  void TearDown() override {
    Menu.reset();
    QCursor::setPos(SavedPointer);
  }

  static QWidget* Active() { return QApplication::activePopupWidget(); }
  static QPoint Center(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
  static void Mouse(QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::NoButton) {
    // Qt hands every mouse event to the newest popup while one is open, as done here.
    QWidget* popup = Active();
    ASSERT_NE(popup, nullptr);
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, popup->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
  }
  static void Hover(const QWidget* w) { Mouse(QEvent::MouseMove, Center(w)); }
  static void Click(const QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    Hover(w);
    Mouse(QEvent::MouseButtonPress, Center(w), button);
    Mouse(QEvent::MouseButtonRelease, Center(w), button);
  }
  static void Key(int key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Active(), &event);
  }
  static TuiMenuBoxItem* Row(TuiMenuItemsEx& level, int i) { return level.Rows().at(static_cast<std::size_t>(i)); }
  static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

  QPoint SavedPointer;
  QWidget Window;
  QWidget* Target = nullptr;
  std::unique_ptr<TuiMenuEx> Menu;
  std::vector<Choice> Choices;
  std::vector<TuiMenuItemsEx*> Closed;
};

// ---------------------------------------------------------------- the item tree

TEST(MenuItems, ANewItemTakesTheSmallestNumberNoNameHolds) {
  struct Case {
    std::vector<const char*> names;  // the names the level's items carry before the Add
    const char* expected;
  };
  const Case cases[] = {
      {{}, "Item1"},
      {{"Item1", "Item2", "Item3"}, "Item4"},
      {{"ITEM1", "item3"}, "Item2"},             // any case holds the number
      {{"Item1", "Item02", "Item 2"}, "Item2"},  // spelt otherwise, the number stays free
      {{"Item2", "Item3", "Itemx"}, "Item1"},
      {{"Item1", "Item99999999999"}, "Item2"},
  };
  for (const Case& c : cases) {
    TuiMenuEx menu;
    for (const char* name : c.names) menu.Items().Add().Name = QString::fromLatin1(name);
    EXPECT_EQ(menu.Items().Add().Name, QString::fromLatin1(c.expected)) << c.names.size();
  }
  // A long level is numbered in order.
  TuiMenuEx menu;
  for (int i = 0; i < 300; ++i) menu.Items().Add();
  EXPECT_EQ(menu.Items().GetItem(299).Name, "Item300");
  EXPECT_EQ(menu.Items().GetItem(299).ItemID(), 300u);
}

TEST(MenuItems, NamesAndIdsFollowThePlaceInTheTree) {
  TuiMenuEx menu;
  TuiMenuItemsEx& top = menu.Items();
  for (int i = 0; i < 3; ++i) top.Add();
  EXPECT_EQ(top.GetItem(0).Name, "Item1");
  EXPECT_EQ(top.GetItem(2).Name, "Item3");
  TuiMenuItemsEx& sub = top.GetItem(2).SubItems();
  sub.Add();
  sub.Add();
  TuiMenuItemsEx& third = sub.GetItem(1).SubItems();
  for (int i = 0; i < 4; ++i) third.Add();
  const std::vector<std::pair<const TuiMenuItemEx*, std::uint32_t>> cases = {
      {&top.GetItem(0), 1}, {&top.GetItem(2), 3}, {&sub.GetItem(0), 301}, {&sub.GetItem(1), 302}, {&third.GetItem(3), 30204}};
  for (const auto& [item, id] : cases) EXPECT_EQ(item->ItemID(), id) << item->Name.toStdString();

  // Names read from a window's definition count whatever their case.
  TuiMenuEx form;
  for (const char* name : {"ITEM1", "ITEM2", "Item3"}) form.Items().Add().Name = name;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.Items().GetItem(i).ItemID(), static_cast<std::uint32_t>(i + 1));

  // A cleared level numbers from 1 again: the macro submenu gets 1101, 1102...
  TuiMenuEx button;
  FillButtonMenu(button);
  TuiMenuItemsEx& macros = button.Items().GetItem(10).SubItems();
  macros.Clear();
  EXPECT_EQ(macros.Add("MACRO MANAGER").ItemID(), 1101u);
  EXPECT_EQ(macros.Add().ItemID(), 1102u);
  EXPECT_EQ(button.Items().GetItem(7).SubItems().GetItem(1).ItemID(), 802u);
  EXPECT_EQ(button.Items().GetItem(14).SubItems().GetItem(1).ItemID(), 1502u);
}

TEST(MenuItems, AnIdPastThirtyTwoBitsIsRefusedAndTheItemNotAdded) {
  TuiMenuEx menu;
  TuiMenuItemsEx* level = &menu.Items();
  for (int depth = 0; depth < 5; ++depth) level = &level->Add().SubItems();  // 1, 101, ... 101010101
  EXPECT_THROW(level->Add(), ERangeError);
  EXPECT_EQ(level->Count(), 0);
  EXPECT_THROW(menu.Items().GetItem(1), ERangeError);
}

TEST(MenuItems, CheckedStateAndDisplayName) {
  TuiMenuEx menu;
  menu.Items().Add("A");
  menu.Items().SetItemCheckedState(0, true);
  menu.Items().SetItemCheckedState(1, true);  // outside: nothing
  menu.Items().SetItemCheckedState(-1, true);
  EXPECT_TRUE(menu.Items().GetItem(0).Checked);
  EXPECT_EQ(menu.Items().GetItem(0).GetDisplayName(), "Item1");
  menu.Items().GetItem(0).Name.clear();
  EXPECT_EQ(menu.Items().GetItem(0).GetDisplayName(), "TuiMenuItemEx");
  EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MenuItems, CopiedLevelsKeepCaptionsAndTakeIdsFromTheirPlace) {
  TuiMenuEx source;
  FillButtonMenu(source);
  TuiMenuEx copy;
  copy.Items().Add("first");
  copy.SetItems(source.Items());
  ASSERT_EQ(copy.Items().Count(), 16);
  EXPECT_EQ(copy.Items().GetItem(7).SubItems().GetItem(1).Caption, "COPY");
  EXPECT_EQ(copy.Items().GetItem(7).SubItems().GetItem(1).ItemID(), 802u);
  EXPECT_EQ(&copy.Items().GetItem(7).GetRootMenu(), &copy);
}

// ---------------------------------------------------------------- the shared id and the choice

TEST(SharedSelectedMenuId, StoredByShowResetByEveryNewMenu) {
  QWidget window;
  window.show();
  TuiMenuEx first;
  first.Items().Add("one");
  first.ShowMainMenu(5, &window, TvgPlacement::vgPlacementMouse);
  EXPECT_EQ(SelectedMenuID(), 5);
  first.Items().CloseLevelTree();

  TuiMenuEx second;  // creating a menu clears the shared id
  EXPECT_EQ(SelectedMenuID(), 0);
  for (int i = 0; i < 5; ++i) second.Items().Add(QString("item %1").arg(i));
  SetSelectedMenuID(5);
  second.ShowMainMenu(&window, TvgPlacement::vgPlacementMouse);  // keeps 5
  EXPECT_EQ(second.Items().MenuBox()->ItemIndex(), 4);
  EXPECT_TRUE(second.Items().Rows()[4]->IsSelected());
  second.Items().CloseLevelTree();

  for (std::int64_t none : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{4294967296LL + 5}}) {
    second.ShowMainMenu(none, &window, TvgPlacement::vgPlacementMouse);
    EXPECT_EQ(second.Items().MenuBox()->ItemIndex(), -1) << none;
    second.Items().CloseLevelTree();
  }
}

TEST(MenuChoice, OwnOnClickWinsAndTheBufferComesFromTheFunctionItem) {
  TuiMenuEx menu;
  std::vector<Choice> choices;
  menu.OnItemsClick = [&](TuiMenuItemEx&, const QString& name, std::uint32_t id, void* buffer, std::int32_t size) {
    choices.push_back({name, id, buffer, size});
  };
  TuiMenuItemEx& plain = menu.Items().Add("plain");
  plain.Enabled = false;  // changes nothing
  TuiMenuItemEx& own = menu.Items().Add("own");
  int ownClicks = 0;
  own.OnClick = [&](TuiMenuItemEx&, void*, std::int32_t) { ++ownClicks; };

  menu.SetFunctionManager(nullptr);
  menu.ExecuteItem(plain);
  menu.ExecuteItem(own);
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].Name, "Item1");
  EXPECT_EQ(choices[0].ID, 1u);
  EXPECT_EQ(choices[0].Buffer, nullptr);
  EXPECT_EQ(choices[0].Size, 0);
  EXPECT_EQ(ownClicks, 1);

  TuiFunctionManager functions;
  const std::uint8_t block[] = {1, 2, 3, 4};
  functions.Items().Add().SetBuffer(block);
  menu.SetFunctionManager(&functions);
  menu.SetFunctionItemIndex(0);
  menu.ExecuteItem(plain);
  EXPECT_EQ(choices.back().Buffer, functions.Items().GetItem(0).BufferPointer());
  EXPECT_EQ(choices.back().Size, 4);
  menu.SetFunctionItemIndex(-1);
  menu.ExecuteItem(plain);
  EXPECT_EQ(choices.back().Buffer, nullptr);
  menu.SetFunctionItemIndex(1);  // past the function items: an error and no event
  EXPECT_THROW(menu.ExecuteItem(plain), ERangeError);
  EXPECT_EQ(choices.size(), 3u);
}

// ---------------------------------------------------------------- building a level

TEST_F(MenuFixture, RowHeightsAndWidthsOfTheLooks) {
  for (const char* caption : {"SHORT", "A LONGER CAPTION", "A LONGER CAPTIOX"}) Menu->Items().Add(caption);
  Menu->Items().GetItem(0).ItemHeight = 33;
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  auto& top = Menu->Items();
  EXPECT_EQ(Row(top, 0)->height(), 33);
  EXPECT_EQ(Row(top, 1)->height(), 40);  // plain look
  const double expected = QFontMetricsF(DefaultMenuFont()).horizontalAdvance("A LONGER CAPTION") + 100;
  EXPECT_EQ(top.Popup()->width(), static_cast<int>(expected));
  EXPECT_EQ(top.Popup()->height(), 33 + 40 + 40);
  top.CloseLevelTree();

  // Custom parameters: a height below 20 counts as 20; rows made before keep theirs.
  Menu->SetUseCustomMenuParams(true);
  Menu->Parameters().ItemHeight = 12;
  Menu->Items().GetItem(0).ItemHeight = 50;
  Menu->Items().Add("new");
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  EXPECT_EQ(Row(top, 0)->height(), 33);
  EXPECT_EQ(Row(top, 3)->height(), 20);
  top.CloseLevelTree();

  // ItemSetMaxSize only widens.
  top.ItemSetMaxSize(200);
  top.ItemSetMaxSize(150);
  EXPECT_EQ(top.Popup()->width(), 200);
}

TEST_F(MenuFixture, EmptyAndOneCharacterLevelsKeepTheFirstWidth) {
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  EXPECT_EQ(Menu->Items().Popup()->width(), 100);
  EXPECT_EQ(Menu->Items().Popup()->height(), 0);
  Menu->Items().CloseLevelTree();
  Menu->Items().Add("X");
  Menu->Items().Add("");
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  EXPECT_EQ(Menu->Items().Popup()->width(), 100);
}

TEST_F(MenuFixture, ProgramLooksGiveTheirSizes) {
  SetUpWheelFunctionMenu(*Menu, ImageDataBase());
  for (const char* caption : {"SCROLL UP", "SCROLL DOWN", "VOLUME UP"}) Menu->Items().Add(caption);
  EXPECT_EQ(Menu->Parameters().ItemNormalFill.Style(), TvgBrush::TStyle::Bitmap);
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  EXPECT_EQ(Menu->Items().Popup()->width(), 300);
  EXPECT_EQ(Menu->Items().Popup()->height(), 3 * 25 + 4);
  Menu->Items().CloseLevelTree();

  TuiMenuEx macro;
  SetUpMacroManagerMenu(macro, TMacroManagerMenu::uiMenuExMouseEvent);
  macro.Items().Add("LEFT BUTTON");
  macro.ShowMainMenu(-1, Target, TvgPlacement::vgPlacementRight);
  EXPECT_EQ(Row(macro.Items(), 0)->height(), 20);
}

// The macro manager's three menus: the mouse action menu with its items, and two that
// nothing shows, all in the manager's look.
TEST(ProgramMenus, TheMacroManagerHoldsItsThreeMenusInItsLook) {
  SetSelectedMenuID(7);
  TFrmMacro form(ImageDataBase());
  EXPECT_EQ(SelectedMenuID(), 0);  // creating the window's menus clears the shared id
  const struct {
    TuiMenuEx* menu;
    const char* name;
    int items;
    QGradientStops normal, over;
  } menus[] = {
      {form.uiMenuMacro.get(), "uiMenuMacro", 0,
       {{0.0, QColor::fromString("#FF1C1B1B")}, {1.0, QColor::fromString("#FF020202")}},
       {{0.0, QColor::fromString("#FFB10404")}, {1.0, QColor::fromString("#FF000000")}}},
      {form.uiMenuMacroList.get(), "uiMenuMacroList", 0,
       {{0.0, QColor::fromString("#FF1B1B1B")}, {1.0, QColor::fromString("#FF000000")}},
       {{0.0, QColor::fromString("#FFB10404")}, {1.0, QColor::fromString("#FF000000")}}},
      {form.uiMenuExMouseEvent.get(), "uiMenuExMouseEvent", 3,
       {{0.0, QColor::fromString("#FF1B1B1B")}, {1.0, QColor::fromString("#FF000000")}},
       {{0.0, QColor::fromString("#FE980000")}, {1.0, QColor::fromString("#FF000000")}}},
  };
  for (const auto& m : menus) {
    ASSERT_NE(m.menu, nullptr) << m.name;
    const TMenuParams& p = m.menu->Parameters();
    EXPECT_TRUE(m.menu->UseCustomMenuParams()) << m.name;
    EXPECT_EQ(m.menu->FunctionItemIndex(), 0) << m.name;
    EXPECT_EQ(m.menu->FunctionManager(), nullptr) << m.name;
    EXPECT_EQ(m.menu->Items().Count(), m.items) << m.name;
    EXPECT_FALSE(m.menu->IsMenuOpen()) << m.name;
    EXPECT_EQ(p.ItemNormalFill.Stops(), m.normal) << m.name;
    EXPECT_EQ(p.ItemOverFill.Stops(), m.over) << m.name;
    EXPECT_EQ(p.ItemDownFill.Stops(), m.over) << m.name;
    EXPECT_TRUE(p.ItemCheckFill.IsNone()) << m.name;
    EXPECT_EQ(p.ItemExtenderFill.Color(), QColor::fromString("#FFB00202")) << m.name;
    EXPECT_EQ(p.ItemFontFill.Color(), QColor(Qt::white)) << m.name;
    EXPECT_EQ(p.ItemHeight, 20) << m.name;
    EXPECT_EQ(p.ItemWidth, 400) << m.name;
    EXPECT_FALSE(p.ItemShowCheck) << m.name;
    EXPECT_FALSE(p.ItemAutoSize) << m.name;
    EXPECT_FALSE(p.MenuShowCheckbox) << m.name;
    EXPECT_FALSE(p.MenuShowSelectedState) << m.name;
    EXPECT_TRUE(p.MenuShowSelectedCheckMark) << m.name;
    EXPECT_EQ(p.CustomWidth, 0) << m.name;
    EXPECT_EQ(p.CustomHeight, 0) << m.name;
  }
}

// The button menu's text is antialiased in grey, never in colour, even where the desktop
// asks for coloured (subpixel) antialiasing; the wheel menu's text follows the desktop.
// Runs again in a child whose font configuration asks for subpixel antialiasing.
TEST(ProgramMenus, TheButtonMenusTextIsAntialiasedInGreyOnly) {
  if (!test::InCaseChild()) {
    const auto dir = std::filesystem::temp_directory_path() / ("quorv-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                         "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                         "<match target=\"font\"><edit name=\"rgba\" mode=\"assign\"><const>rgb</const>"
                                         "</edit><edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>"
                                         "</match></fontconfig>\n";
    test::RunCaseInChild({{"FONTCONFIG_FILE", (dir / "fonts.conf").string()}}, std::chrono::seconds(60));
    std::filesystem::remove_all(dir);
    return;
  }
  // Pixels of text drawn white on black whose channels differ: coloured antialiasing.
  const auto colouredPixels = [](const QFont& font) {
    // Drawn by a widget, as the menu rows are: text drawn into a plain picture never gets
    // coloured antialiasing.
    QLabel label(QStringLiteral("ADVANCED SETTINGS wmx"));
    label.setFont(font);
    label.setStyleSheet(QStringLiteral("QLabel { background: black; color: white; }"));
    label.resize(300, 40);
    const QImage image = label.grab().toImage();
    int coloured = 0, lit = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        lit += qGray(p) > 0 ? 1 : 0;
        coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 8 ? 1 : 0;
      }
    }
    return std::make_pair(lit, coloured);
  };
  TuiMenuEx button, wheel;
  SetUpButtonFunctionMenu(button);
  SetUpWheelFunctionMenu(wheel, ImageDataBase());
  const auto [wheelLit, wheelColoured] = colouredPixels(wheel.Parameters().ItemFont);
  if (wheelColoured == 0) GTEST_SKIP() << "this font setup draws no subpixel antialiasing at all";
  const auto [buttonLit, buttonColoured] = colouredPixels(button.Parameters().ItemFont);
  EXPECT_GT(buttonLit, 100);
  EXPECT_EQ(buttonColoured, 0);
  EXPECT_GT(wheelLit, 100);
}

// ---------------------------------------------------------------- working the menu

TEST_F(MenuFixture, PreselectionShowsOnTheLevelThatHoldsTheId) {
  SetUpButtonFunctionMenu(*Menu);
  FillButtonMenu(*Menu);
  Menu->ShowMainMenu(802, Target, TvgPlacement::vgPlacementMouse);
  ASSERT_TRUE(Menu->IsMenuOpen());
  EXPECT_EQ(Menu->Items().MenuBox()->ItemIndex(), -1);
  Hover(Row(Menu->Items(), 7));  // "BASIC" opens its level at once
  TuiMenuItemsEx& basic = Menu->Items().GetItem(7).SubItems();
  ASSERT_TRUE(basic.GetIsMenuOpened());
  EXPECT_EQ(basic.MenuBox()->ItemIndex(), 1);
  EXPECT_EQ(Row(basic, 1)->Text(), "COPY");
  // The preselected row wears the menu's down fill, not the fill of the other rows.
  const TvgBrush& preselected = basic.MenuBox()->RowFill(Row(basic, 1));
  EXPECT_NE(&preselected, &basic.MenuBox()->RowFill(Row(basic, 0)));
  EXPECT_EQ(preselected.Style(), TvgBrush::TStyle::Gradient);
  EXPECT_EQ(preselected.Stops(), Menu->Parameters().ItemDownFill.Stops());
  EXPECT_NE(preselected.Stops(), Menu->Parameters().ItemOverFill.Stops());
  EXPECT_TRUE(basic.MenuBox()->RowFill(Row(basic, 0)).IsNone());                           // normal: none

  // A preselected folder row never stays selected.
  Menu->Items().CloseLevelTree();
  Menu->ShowMainMenu(8, Target, TvgPlacement::vgPlacementMouse);
  EXPECT_EQ(Menu->Items().MenuBox()->ItemIndex(), -1);
}

TEST_F(MenuFixture, PressAndReleaseOnOneRowChoosesAfterEveryLevelClosed) {
  SetUpButtonFunctionMenu(*Menu);
  FillButtonMenu(*Menu);
  Menu->OnItemsClick = [this](TuiMenuItemEx&, const QString& name, std::uint32_t id, void*, std::int32_t) {
    EXPECT_FALSE(Menu->IsMenuOpen());  // the menu is gone before the choice is raised
    EXPECT_EQ(Closed.size(), 2u);
    Choices.push_back({name, id});
  };
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  TuiMenuItemsEx& basic = Menu->Items().GetItem(7).SubItems();
  Hover(Row(Menu->Items(), 7));
  Click(Row(basic, 1));
  ASSERT_EQ(Choices.size(), 1u);
  EXPECT_EQ(Choices[0].Name, "Item2");
  EXPECT_EQ(Choices[0].ID, 802u);
  ASSERT_EQ(Closed.size(), 2u);
  EXPECT_EQ(Closed[0], &basic);  // deepest first
  EXPECT_EQ(Closed[1], &Menu->Items());
  EXPECT_EQ(Menu->Items().ItemIndex(), -1);
}

TEST_F(MenuFixture, ReleasesThatChooseNothing) {
  FillButtonMenu(*Menu);
  TuiMenuItemsEx& top = Menu->Items();

  // Release on a folder row: the menu stays open.
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Click(Row(top, 7));
  EXPECT_TRUE(Menu->IsMenuOpen());
  EXPECT_EQ(top.MenuBox()->ItemIndex(), -1);

  // Press on one row, release on another: closed, no choice.
  Hover(Row(top, 0));
  Mouse(QEvent::MouseButtonPress, Center(Row(top, 0)), Qt::LeftButton);
  Mouse(QEvent::MouseMove, Center(Row(top, 1)));
  Mouse(QEvent::MouseButtonRelease, Center(Row(top, 1)), Qt::LeftButton);
  EXPECT_FALSE(Menu->IsMenuOpen());

  // A right click on a row closes without a choice.
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Click(Row(top, 2), Qt::RightButton);
  EXPECT_FALSE(Menu->IsMenuOpen());

  // A press outside every level closes the menu.
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Hover(Row(top, 7));
  Mouse(QEvent::MouseButtonPress, QPoint(Screen().right() - 2, Screen().bottom() - 2), Qt::LeftButton);
  EXPECT_FALSE(Menu->IsMenuOpen());
  EXPECT_FALSE(top.GetItem(7).SubItems().GetIsMenuOpened());
  EXPECT_TRUE(Choices.empty());
}

TEST_F(MenuFixture, HoverOpensAndClosesSubLevels) {
  FillButtonMenu(*Menu);
  TuiMenuItemsEx& top = Menu->Items();
  TuiMenuItemsEx& basic = top.GetItem(7).SubItems();
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Hover(Row(top, 7));
  ASSERT_TRUE(basic.GetIsMenuOpened());
  // Beside its row, to the right, on the screen.
  EXPECT_EQ(basic.Popup()->x(), Row(top, 7)->mapToGlobal(QPoint(0, 0)).x() + Row(top, 7)->width());
  EXPECT_EQ(basic.Popup()->y(), Row(top, 7)->mapToGlobal(QPoint(0, 0)).y());
  EXPECT_TRUE(Screen().contains(basic.Popup()->frameGeometry()));
  Hover(Row(basic, 0));
  EXPECT_EQ(basic.MenuBox()->MoveOverItem(), Row(basic, 0));
  EXPECT_EQ(top.MenuBox()->MoveOverItem(), nullptr);  // the pointer left the top level
  Hover(Row(top, 7));  // back onto the same row: closed and opened again
  EXPECT_TRUE(basic.GetIsMenuOpened());
  EXPECT_EQ(Closed.size(), 1u);
  Hover(Row(top, 0));
  EXPECT_FALSE(basic.GetIsMenuOpened());
  EXPECT_TRUE(Menu->IsMenuOpen());
  // Showing the open menu again closes it.
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  EXPECT_FALSE(Menu->IsMenuOpen());
}

TEST_F(MenuFixture, KeysMoveTheSelectionAndEscapeClosesOneLevel) {
  FillButtonMenu(*Menu);
  TuiMenuItemsEx& top = Menu->Items();
  TuiMenuItemsEx& basic = top.GetItem(7).SubItems();
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Hover(Row(top, 7));
  ASSERT_EQ(Active(), basic.Popup());
  TuiMenuBox& box = *basic.MenuBox();
  struct Step {
    int key;
    QString text;
    int index;
  };
  const Step steps[] = {{Qt::Key_C, "c", 0},     {Qt::Key_Down, {}, 1}, {Qt::Key_C, "C", 0}, {Qt::Key_Up, {}, 0},
                        {Qt::Key_End, {}, 7},    {Qt::Key_Down, {}, 7}, {Qt::Key_Left, {}, 6}, {Qt::Key_Home, {}, 0},
                        {Qt::Key_Right, {}, 1},  {Qt::Key_P, "p", 2},   {Qt::Key_Z, "z", 2}, {Qt::Key_Return, "\r", 2}};
  for (const Step& step : steps) {
    Key(step.key, step.text);
    EXPECT_EQ(box.ItemIndex(), step.index) << step.key;
  }
  EXPECT_EQ(Row(basic, 0)->Text(), "CUT");
  EXPECT_TRUE(Choices.empty());  // no key chooses
  Key(Qt::Key_Escape);
  EXPECT_FALSE(basic.GetIsMenuOpened());
  EXPECT_TRUE(Menu->IsMenuOpen());
  ASSERT_EQ(Closed.size(), 1u);
  EXPECT_EQ(Closed[0], &basic);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Menu->IsMenuOpen());
}

// What a screen reader finds of an open menu: a menu below the button that opened it, each
// level's rows menu items named by their captions, the current function's row checked, the
// highlight moved by the keys told as the focused row, and a press that does what a click
// does (a folder row opens its level, any other row is chosen and the menu closes).
TEST_F(MenuFixture, AScreenReaderFindsTheLevelsUnderTheirOpenerAndChoosesByPress) {
  SetUpButtonFunctionMenu(*Menu);
  FillButtonMenu(*Menu);
  auto* marker = new TSkinButton(QStringLiteral("MARKER"), &Window);
  marker->setGeometry(20, 20, 173, 23);
  marker->show();
  // The pointer rests on the marker, clear of the menu below it.
  const QPoint pointerBefore = QCursor::pos();
  QCursor::setPos(Center(marker));
  const auto iface = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
  const auto press = [&](QObject* o) {
    QAccessibleActionInterface* action = iface(o)->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();  // the press is deferred, as a button's is
  };
  const int ownChildren = iface(marker)->childCount();
  Menu->ShowMainMenu(2, marker, TvgPlacement::vgPlacementBottom);  // the current function: RIGHT CLICK
  TuiMenuItemsEx& top = Menu->Items();
  QAccessibleInterface* menu = iface(top.MenuBox());
  ASSERT_EQ(iface(marker)->childCount(), ownChildren + 1);
  EXPECT_EQ(iface(marker)->child(ownChildren)->object(), top.MenuBox());
  EXPECT_EQ(iface(marker)->indexOfChild(menu), ownChildren);
  EXPECT_EQ(menu->parent()->object(), marker);
  EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
  ASSERT_EQ(menu->childCount(), top.Count());
  for (int i = 0; i < top.Count(); ++i) {
    QAccessibleInterface* row = menu->child(i);
    EXPECT_EQ(row->role(), QAccessible::MenuItem) << i;
    EXPECT_EQ(row->text(QAccessible::Name), Translate(top.GetItem(i).Caption)) << i;
    EXPECT_EQ(row->parent()->object(), top.MenuBox()) << i;
    EXPECT_EQ(menu->indexOfChild(row), i);
    EXPECT_EQ(row->state().checked, i == 1) << "only the current function is checked: " << i;
    EXPECT_EQ(row->state().hasPopup, top.GetItem(i).SubItems().Count() > 0) << i;
  }
  EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QStringLiteral("LEFT CLICK"));

  // The keys move the highlight, told as the focused row; they choose nothing.
  Key(Qt::Key_Home);
  EXPECT_TRUE(menu->child(0)->state().focused);
  Key(Qt::Key_Down);
  EXPECT_FALSE(menu->child(0)->state().focused);
  EXPECT_TRUE(menu->child(1)->state().focused);
  EXPECT_TRUE(Choices.empty());

  // A press on a folder row opens its level, under that row and named by it.
  press(Row(top, 7));
  TuiMenuItemsEx& basic = top.GetItem(7).SubItems();
  ASSERT_TRUE(basic.GetIsMenuOpened());
  EXPECT_TRUE(Menu->IsMenuOpen());
  QAccessibleInterface* basicRow = iface(Row(top, 7));
  ASSERT_EQ(basicRow->childCount(), 1);
  EXPECT_EQ(basicRow->child(0)->object(), basic.MenuBox());
  EXPECT_EQ(iface(basic.MenuBox())->parent()->object(), Row(top, 7));
  EXPECT_EQ(iface(basic.MenuBox())->text(QAccessible::Name), QStringLiteral("BASIC"));
  EXPECT_TRUE(Choices.empty());

  // A press on a row chooses it as a click does: every level closed, then the choice.
  Menu->OnItemsClick = [this](TuiMenuItemEx&, const QString& name, std::uint32_t id, void*, std::int32_t) {
    EXPECT_FALSE(Menu->IsMenuOpen());
    Choices.push_back({name, id});
  };
  press(Row(basic, 1));
  ASSERT_EQ(Choices.size(), 1u);
  EXPECT_EQ(Choices[0].ID, 802u);
  EXPECT_FALSE(Menu->IsMenuOpen());
  EXPECT_EQ(iface(marker)->childCount(), ownChildren) << "a closed menu is no child of its opener";
  EXPECT_EQ(basicRow->childCount(), 0);
  delete marker;
  QCursor::setPos(pointerBefore);
}

TEST_F(MenuFixture, LevelsOpenBesideTheirTargetAndStayOnTheScreen) {
  FillButtonMenu(*Menu);
  TuiMenuItemsEx& top = Menu->Items();
  TuiMenuItemsEx& basic = top.GetItem(7).SubItems();
  // Below the target.
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementBottom);
  EXPECT_EQ(top.Popup()->pos(), Target->mapToGlobal(QPoint(0, Target->height())));
  top.CloseLevelTree();

  // A target near the right edge: the top level opens left of the target's window.
  Window.move(Screen().width() - Window.width(), 0);
  QCoreApplication::processEvents();
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementRight);
  const int width = top.Popup()->width();
  EXPECT_EQ(top.Popup()->x(), std::max(0, Window.frameGeometry().x() - width));
  top.CloseLevelTree();

  // A level at the right edge: its next level opens left of it.
  Window.move(0, 0);
  QCoreApplication::processEvents();
  QCursor::setPos(Screen().width() - width - 5, 10);
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  EXPECT_EQ(top.Popup()->pos(), QPoint(Screen().width() - width - 5, 10));
  Hover(Row(top, 7));
  ASSERT_TRUE(basic.GetIsMenuOpened());
  EXPECT_EQ(basic.Popup()->x() + basic.Popup()->width(), top.Popup()->frameGeometry().x());
  top.CloseLevelTree();

  // At the pointer in the bottom right corner: moved up and left onto the screen.
  QCursor::setPos(Screen().right() - 3, Screen().bottom() - 3);
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  EXPECT_TRUE(Screen().contains(top.Popup()->frameGeometry()));
  top.CloseLevelTree();

  // The rectangle form at the edge: left by the target's width and 20 down.
  Window.move(0, 0);
  QCoreApplication::processEvents();
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementAbsolute, TvgBounds{200, 100, 0, 0});
  EXPECT_EQ(top.Popup()->pos(), QPoint(200, 100));
  top.CloseLevelTree();
  Target->move(Window.width() - Target->width(), 45);
  Window.move(Screen().width() - Window.width() - 10, 0);
  QCoreApplication::processEvents();
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementAbsolute, TvgBounds{400, 100, 0, 0});
  EXPECT_EQ(top.Popup()->pos(), QPoint(400 - Target->width(), 120));
}

TEST_F(MenuFixture, ATallLevelIsCutToTheScreenAndScrollsToTheSelection) {
  for (int i = 0; i < 40; ++i) Menu->Items().Add(QString("ROW %1").arg(i));
  Menu->ShowMainMenu(40, Target, TvgPlacement::vgPlacementMouse);  // the 40th item
  TuiMenuItemsEx& top = Menu->Items();
  EXPECT_EQ(top.Popup()->height(), Screen().height());
  EXPECT_TRUE(Screen().contains(top.Popup()->frameGeometry()));
  TuiMenuBoxItem* last = Row(top, 39);
  EXPECT_TRUE(last->IsSelected());
  EXPECT_EQ(last->mapTo(top.MenuBox(), QPoint(0, 0)).y() + last->height(), top.MenuBox()->ContentRect().bottom() + 1);
  Key(Qt::Key_Home);
  EXPECT_EQ(Row(top, 0)->mapTo(top.MenuBox(), QPoint(0, 0)).y(), 0);
}

// The button menu's MACRO level with 29 macros is taller than a 1280 x 720 screen. Opened
// for a macro, that row lies wholly inside the level's visible area and wears the
// highlight, at the level's first opening and again after it was scrolled away and closed.
// Runs again in a child whose offscreen screen is 1280 x 720.
TEST_F(MenuFixture, TheCurrentRowOfALevelTallerThanTheScreenIsInViewAtEveryOpening) {
  if (!test::InCaseChild()) {
    const auto dir = std::filesystem::temp_directory_path() / ("quorv-screen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "screen.json") << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280,)"
                                          R"( "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    test::RunCaseInChild({{"QT_QPA_PLATFORM", "offscreen:configfile=" + (dir / "screen.json").string()}},
                         std::chrono::seconds(60));
    std::filesystem::remove_all(dir);
    return;
  }
  ASSERT_EQ(Screen().size(), QSize(1280, 720));
  // The first macro and the last; the wheel then scrolls the level to the end away from the
  // first and to the top away from the last.
  for (const int current : {1, 29}) {
    Menu = std::make_unique<TuiMenuEx>();
    SetUpButtonFunctionMenu(*Menu);
    FillButtonMenu(*Menu);
    TuiMenuItemsEx& macros = Menu->Items().GetItem(10).SubItems();
    for (int n = 3; n <= 29; ++n) macros.Add(QString("MACRO #%1 <Macro %1>").arg(n));
    ASSERT_EQ(macros.Count(), 30);
    for (const char* opening : {"first", "second"}) {
      SCOPED_TRACE(testing::Message() << "row " << current << ", " << opening << " opening");
      Menu->ShowMainMenu(macros.GetItem(current).ItemID(), Target, TvgPlacement::vgPlacementMouse);
      Hover(Row(Menu->Items(), 10));  // "MACRO" opens its level
      ASSERT_TRUE(macros.GetIsMenuOpened());
      TuiMenuBox* box = macros.MenuBox();
      TuiMenuBoxItem* row = Row(macros, current);
      EXPECT_EQ(box->ItemIndex(), current);
      ASSERT_LT(box->ContentRect().height(), 30 * 25) << "the level is not cut to the screen";
      const QRect shown(row->mapTo(box, QPoint(0, 0)), row->size());
      EXPECT_TRUE(box->ContentRect().contains(shown)) << "row at " << shown.y() << " of " << box->ContentRect().height();
      EXPECT_TRUE(Screen().contains(QRect(box->mapToGlobal(shown.topLeft()), shown.size())));
      // The red bar of the chosen function is drawn where the row stands in the level.
      const QImage picture = macros.Popup()->grab().toImage();
      const QPoint face = row->mapTo(row->window(), QPoint(6, row->height() / 2));
      ASSERT_TRUE(picture.rect().contains(face)) << face.y();
      EXPECT_GT(qRed(picture.pixel(face)), 200);
      EXPECT_LT(qGreen(picture.pixel(face)), 60);

      // A person scrolls the row out of sight before the menu closes.
      const int notches = current == 1 ? -40 : 40;
      QWheelEvent wheel(QPointF(Center(box)), QPointF(Center(box)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(Active(), &wheel);
      EXPECT_FALSE(box->ContentRect().contains(QRect(row->mapTo(box, QPoint(0, 0)), row->size())));
      Menu->Items().CloseLevelTree();
      ASSERT_FALSE(Menu->IsMenuOpen());
    }
  }
}

TEST_F(MenuFixture, AHandlerThatDestroysTheMenuOrItsLevelsIsSafe) {
  FillButtonMenu(*Menu);
  Menu->OnItemsClick = [this](TuiMenuItemEx&, const QString&, std::uint32_t id, void*, std::int32_t) {
    Choices.push_back({{}, id});
    Menu.reset();  // a window that closes on the choice takes its menu with it
  };
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Hover(Row(Menu->Items(), 12));  // "DPI SWITCH"
  TuiMenuItemsEx& dpi = Menu->Items().GetItem(12).SubItems();
  Click(Row(dpi, 0));
  ASSERT_EQ(Choices.size(), 1u);
  EXPECT_EQ(Choices[0].ID, 1301u);
  QCoreApplication::processEvents();

  // The macro submenu rebuilt while it is open, then the whole menu freed while open.
  Menu = std::make_unique<TuiMenuEx>();
  FillButtonMenu(*Menu);
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Hover(Row(Menu->Items(), 10));
  TuiMenuItemsEx& macros = Menu->Items().GetItem(10).SubItems();
  ASSERT_TRUE(macros.GetIsMenuOpened());
  macros.Clear();
  macros.Add("MACRO MANAGER");
  Menu->ShowMainMenu(-1, Target, TvgPlacement::vgPlacementMouse);
  Menu.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---------------------------------------------------------------- a picture to look at

// The middle of a row's left end, where no text is, in its level's picture.
QRgb RowFace(const QImage& popup, TuiMenuBoxItem* row) {
  const QPoint at = row->mapTo(row->window(), QPoint(6, row->height() / 2));
  return popup.pixel(at);
}
// Bright pixels (white text, white marks) in a part of a row.
int BrightPixels(const QImage& popup, TuiMenuBoxItem* row, const QRect& part) {
  const QRect place(row->mapTo(row->window(), part.topLeft()), part.size());
  int bright = 0;
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x) bright += qGray(popup.pixel(x, y)) > 200 ? 1 : 0;
  return bright;
}
bool IsDark(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

TEST_F(MenuFixture, ScreenshotOfTheButtonMenuShowsEachRowsState) {
  QWidget main;
  main.setObjectName("MainWindow");
  main.setGeometry(0, 0, 560, 450);
  ApplySkinStyle(&main);
  main.setAutoFillBackground(true);
  auto* marker = new QWidget(&main);
  marker->setGeometry(250, 45, 173, 23);
  main.show();
  SetUpButtonFunctionMenu(*Menu);
  FillButtonMenu(*Menu);
  QCursor::setPos(60, 20);
  Menu->ShowMainMenu(802, marker, TvgPlacement::vgPlacementMouse);
  TuiMenuItemsEx& top = Menu->Items();
  Hover(Row(top, 7));
  TuiMenuItemsEx& basic = top.GetItem(7).SubItems();
  ASSERT_TRUE(basic.GetIsMenuOpened());
  Hover(Row(basic, 4));  // pointer on "FIND", "COPY" keeps its down fill

  // Both popups drawn over the window, where they stand on the screen, for a person.
  QImage shot(main.size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(skin::kWindow);
  QPainter painter(&shot);
  painter.drawImage(0, 0, main.grab().toImage());
  for (TuiMenuItemsEx* level : {&top, &basic}) {
    const QPoint at = level->Popup()->pos() - main.pos();
    painter.drawImage(at, level->Popup()->grab().toImage());
  }
  painter.end();
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR "/../screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(shot.save(folder + "/menu_button_functions.png"));

  // What each level draws: the pressed red bar on the preselected "COPY", the softer red
  // under the pointer on "FIND", near black elsewhere; every caption in white; the
  // sub-level mark on the folders only; no check mark anywhere.
  const QImage topPicture = top.Popup()->grab().toImage();
  const QImage basicPicture = basic.Popup()->grab().toImage();
  const QRgb down = RowFace(basicPicture, Row(basic, 1));
  const QRgb over = RowFace(basicPicture, Row(basic, 4));
  EXPECT_GT(qRed(down), 200);
  EXPECT_LT(qGreen(down), 60);
  EXPECT_GT(qRed(over), 120);
  EXPECT_LT(qGreen(over), 40);
  EXPECT_GT(qRed(down) - qRed(over), 30);
  for (TuiMenuItemsEx* level : {&top, &basic}) {
    const QImage& picture = level == &top ? topPicture : basicPicture;
    for (int i = 0; i < level->Count(); ++i) {
      TuiMenuBoxItem* row = Row(*level, i);
      const std::string what = row->Text().toStdString();
      if (!(level == &basic && (i == 1 || i == 4))) {
        EXPECT_TRUE(IsDark(RowFace(picture, row))) << what;
      }
      EXPECT_GT(BrightPixels(picture, row, row->TextBox().toRect()), 8) << what;
      const QRect mark(row->width() - 20, 0, 20, row->height());
      if (row->IsExtender()) {
        EXPECT_GT(BrightPixels(picture, row, mark), 8) << what;
      } else {
        EXPECT_EQ(BrightPixels(picture, row, mark), 0) << what;
      }
      EXPECT_EQ(BrightPixels(picture, row, QRect(0, 0, 14, row->height())), 0) << what;
    }
  }

  // The wheel menu with its row pictures: preselected, under the pointer and plain rows
  // each in their own picture.
  TuiMenuEx wheel;
  SetUpWheelFunctionMenu(wheel, ImageDataBase());
  for (const char* caption : {"SCROLL UP", "SCROLL DOWN", "VOLUME UP", "VOLUME DOWN", "BACKWARD", "FORWARD", "CLICK",
                              "RIGHT CLICK", "MIDDLE CLICK", "SINGLE KEY", "COMBO KEY"})
    wheel.Items().Add(caption);
  wheel.ShowMainMenu(2, marker, TvgPlacement::vgPlacementBottom);
  Hover(Row(wheel.Items(), 4));
  const QImage wheelPicture = wheel.Items().Popup()->grab().toImage();
  EXPECT_TRUE(wheelPicture.save(folder + "/menu_wheel_functions.png"));
  const QRgb plain = RowFace(wheelPicture, Row(wheel.Items(), 0));
  const QRgb chosen = RowFace(wheelPicture, Row(wheel.Items(), 1));
  const QRgb pointed = RowFace(wheelPicture, Row(wheel.Items(), 4));
  EXPECT_NE(chosen, plain);
  EXPECT_NE(pointed, plain);
  EXPECT_NE(pointed, chosen);
  for (int i : {2, 3, 5, 10}) EXPECT_EQ(RowFace(wheelPicture, Row(wheel.Items(), i)), plain) << i;
  for (int i = 0; i < wheel.Items().Count(); ++i)
    EXPECT_GT(BrightPixels(wheelPicture, Row(wheel.Items(), i), Row(wheel.Items(), i)->TextBox().toRect()), 8) << i;
}

}  // namespace
}  // namespace quorv
