// The windows as a person uses them: real mouse and key events on a shown, active window
// (QTest delivers them through the window system layer as the desktop would), and what
// the windows then draw, read back from their pixels.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "ui/controls/skin_badge.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "config/dialogs/fire_key_dialog.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/menus/ui_menu_ex.h"
#include "core/ui_macro_set_class.h"
#include "platform/window_messages.h"
#include "core/program_constants.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using test::MainFormFixture;

void MouseClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
  QCoreApplication::processEvents();
}

// ---- radio groups

// The radio groups of a window: members of one group name, or unnamed siblings.
std::vector<std::vector<TSkinRadioButton*>> RadioGroupsOf(QWidget* window) {
  std::map<QString, std::vector<TSkinRadioButton*>> groups;
  for (TSkinRadioButton* radio : window->findChildren<TSkinRadioButton*>()) {
    const QString key = radio->GroupName().isEmpty()
                            ? QStringLiteral("parent %1").arg(reinterpret_cast<quintptr>(radio->parent()))
                            : radio->GroupName();
    groups[key].push_back(radio);
  }
  std::vector<std::vector<TSkinRadioButton*>> result;
  for (auto& [key, members] : groups) result.push_back(members);
  return result;
}

enum class TWay { Mouse, Keyboard, Accessibility, Code };

const char* WayName(TWay way) {
  switch (way) {
    case TWay::Mouse: return "mouse";
    case TWay::Keyboard: return "keyboard";
    case TWay::Accessibility: return "accessibility";
    case TWay::Code: return "code";
  }
  return "";
}

bool Choose(TSkinRadioButton* radio, TWay way) {
  switch (way) {
    case TWay::Mouse:
      if (!radio->isVisible() || !radio->isEnabled()) return false;
      MouseClick(radio);
      return true;
    case TWay::Keyboard:
      if (!radio->isVisible() || !radio->isEnabled() || !(radio->focusPolicy() & Qt::TabFocus)) return false;
      radio->setFocus(Qt::TabFocusReason);
      QTest::keyClick(radio, Qt::Key_Space);
      QCoreApplication::processEvents();
      return true;
    case TWay::Accessibility: {
      // A screen reader is offered no press on a radio its window keeps hidden.
      if (!radio->isVisible() || !radio->isEnabled()) return false;
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(radio);
      iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCoreApplication::processEvents();
      return true;
    }
    case TWay::Code: radio->setChecked(true); return true;
  }
  return false;
}

// Chooses every member of every group of `window` in every way a person (or the program)
// can; after each choice exactly the chosen member is checked, and the member that lost
// the choice reported it before the winner did.
void ExpectEveryRadioGroupKeepsOneChoice(QWidget* window, const std::function<void(QWidget*)>& reveal,
                                         const std::string& what) {
  const auto groups = RadioGroupsOf(window);
  ASSERT_FALSE(groups.empty()) << what;
  for (const auto& group : groups) {
    const std::string name = group.front()->GroupName().toStdString();
    for (TWay way : {TWay::Mouse, TWay::Keyboard, TWay::Accessibility, TWay::Code}) {
      // Backwards, then forwards: every choice moves away from another member.
      std::vector<TSkinRadioButton*> order(group.rbegin(), group.rend());
      order.insert(order.end(), group.begin(), group.end());
      for (TSkinRadioButton* radio : order) {
        if (reveal) reveal(radio);
        TSkinRadioButton* before = nullptr;
        for (TSkinRadioButton* member : group)
          if (member->isChecked()) before = member;
        std::vector<std::string> reports;
        std::vector<QMetaObject::Connection> links;
        for (TSkinRadioButton* member : group) {
          links.push_back(QObject::connect(member, &QAbstractButton::toggled, [&reports, member](bool on) {
            reports.push_back(member->objectName().toStdString() + (on ? "+" : "-"));
          }));
        }
        const bool chosen = Choose(radio, way);
        for (const auto& link : links) QObject::disconnect(link);
        if (!chosen) continue;
        const std::string at = what + " " + name + " " + radio->objectName().toStdString() + " by " + WayName(way);
        int checked = 0;
        for (TSkinRadioButton* member : group) checked += member->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1) << at;
        EXPECT_TRUE(radio->isChecked()) << at;
        std::vector<std::string> expected;
        if (before && before != radio) expected.push_back(before->objectName().toStdString() + "-");
        if (before != radio) expected.push_back(radio->objectName().toStdString() + "+");
        EXPECT_EQ(reports, expected) << at;
      }
    }
  }
}

TEST(RealInput, EveryRadioGroupOfEveryWindowKeepsOneChoice) {
  test::ScriptedHookLibrary script;
  {
    test::ModalAnswers unexpected;  // any window that opens is closed, and counted
    MainFormFixture f;
    test::ShowActiveOffscreen(f.Window.get());
    TSkinTabControl* tabs = f.Window->TabControlMain;
    ExpectEveryRadioGroupKeepsOneChoice(
        f.Window.get(),
        [tabs](QWidget* radio) {
          for (int page = 0; page < tabs->count(); ++page) {
            if (tabs->widget(page)->isAncestorOf(radio)) MouseClick(tabs->PageButton(page));
          }
        },
        "main window");
    EXPECT_TRUE(f.Reports.empty());
    EXPECT_EQ(unexpected.Unanswered(), 0) << unexpected.Seen().join(", ").toStdString();
  }
  {
    TFrmFire fire(ImageDataBase());
    test::ShowActiveOffscreen(&fire);
    ExpectEveryRadioGroupKeepsOneChoice(&fire, {}, "fire key dialog");
  }
}

// The fire dialog stores the type that is shown: going from the keyboard key to L and back
// by mouse keeps the key, and L after it is the left button.
TEST(RealInput, FireKeyDialogStoresTheTypeChosenByMouse) {
  test::ScriptedHookLibrary script;
  constexpr std::uint16_t kHidX = 27;
  const struct {
    const char* first;
    const char* second;
    std::uint16_t stored;
    const char* shown;
  } cases[] = {
      {"RadioButton1", "RadioButton4", kHidX, "RadioButton4"},
      {"RadioButton4", "RadioButton1", kFireLeftButton, "RadioButton1"},
      {"RadioButton3", "RadioButton2", kFireRightButton, "RadioButton2"},
  };
  for (const auto& c : cases) {
    TADVANCEDFIREKEYINFO record{};
    record.KeyCode = kHidX;
    record.KeyValue.nKeyValue1 = 'X';
    record.nLoopCount = 2;
    record.DelyValue = 60;
    QStringList checked;
    test::ModalAnswers answers;
    answers.Then(test::Inspect(
        [&](QWidget* w) {
          test::ShowActiveOffscreen(w);
          MouseClick(w->findChild<TSkinRadioButton*>(c.first));
          MouseClick(w->findChild<TSkinRadioButton*>(c.second));
          for (auto* radio : w->findChildren<TSkinRadioButton*>())
            if (radio->isChecked()) checked << radio->objectName();
        },
        test::ClickButton("OK")));
    ASSERT_EQ(EditFireKey(record), 1);
    EXPECT_EQ(checked, QStringList{c.shown}) << c.first << " then " << c.second;
    EXPECT_EQ(record.KeyCode, c.stored) << c.first << " then " << c.second;
  }
}

// REPEAT RUN and LOOPS TIMES exclude each other under the mouse too.
TEST(RealInput, MacroLoopOptionsExcludeEachOtherByMouse) {
  test::TestHome home;
  test::ScriptedHookLibrary script;
  TuiMacroSetClass store;
  store.LoadMacrosetDB(home.Root() / "MacroSet.MSDB");
  ASSERT_TRUE(store.CreateNewMacroSet("DefaultMacroSet"));
  ASSERT_TRUE(store.CreateNewMacro("Macro1"));
  TFrmMacro form(ImageDataBase());
  form.FMacroSetClass = &store;
  form.RefreshMacroList();
  test::ShowActiveOffscreen(&form);
  for (TSkinButton* chosen : {form.BtnMacroLoop, form.BTNLOOPRUN, form.BtnMacroLoop}) {
    MouseClick(chosen);
    EXPECT_TRUE(chosen->IsPressed()) << chosen->objectName().toStdString();
    EXPECT_FALSE((chosen == form.BtnMacroLoop ? form.BTNLOOPRUN : form.BtnMacroLoop)->IsPressed());
  }
}

// ---- number boxes

void TypeInto(TSkinNumberBox* box, const QString& text, Qt::Key commit) {
  MouseClick(box);
  ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  if (commit == Qt::Key_Tab) {
    box->clearFocus();  // leaving the box takes what was typed
  } else {
    QTest::keyClick(box, commit);
  }
  QCoreApplication::processEvents();
}

TEST(RealInput, TypedNumbersBeyondABoxClampToItsRange) {
  test::TestHome home;
  test::ScriptedHookLibrary script;
  TFrmFire fire(ImageDataBase());
  test::ShowActiveOffscreen(&fire);
  TuiMacroSetClass store;
  store.LoadMacrosetDB(home.Root() / "MacroSet.MSDB");
  ASSERT_TRUE(store.CreateNewMacroSet("DefaultMacroSet"));
  ASSERT_TRUE(store.CreateNewMacro("Macro1"));
  TFrmMacro macro(ImageDataBase());
  macro.FMacroSetClass = &store;
  macro.RefreshMacroList();
  test::ShowActiveOffscreen(&macro);
  MouseClick(macro.BtnMacroLoop);  // the loop count box is enabled with its option
  MouseClick(macro.BtnCustomDelay);
  ASSERT_TRUE(macro.BoxMacroLoop->isEnabled());
  ASSERT_TRUE(macro.NumBoxDelay->isEnabled());

  const struct {
    QWidget* window;
    TSkinNumberBox* box;
    const char* typed;
    Qt::Key commit;
    int value;
  } cases[] = {
      {&macro, macro.BoxMacroLoop, "300", Qt::Key_Return, 255},
      {&macro, macro.BoxMacroLoop, "0", Qt::Key_Return, 1},
      {&macro, macro.BoxMacroLoop, "17", Qt::Key_Return, 17},
      {&macro, macro.NumBoxDelay, "70000", Qt::Key_Return, 65535},
      {&macro, macro.NumBoxDelay, "65535", Qt::Key_Tab, 65535},
      {&macro, macro.NumBoxDelay, "99999999999", Qt::Key_Return, 65535},  // the digits past an int are refused
      {&fire, fire.NumBoxFire, "300", Qt::Key_Return, 255},
      {&fire, fire.NumBoxFire, "300", Qt::Key_Tab, 255},
      {&fire, fire.NumboxDelay, "999", Qt::Key_Return, 255},
      {&fire, fire.NumboxDelay, "0", Qt::Key_Tab, 1},
      {&fire, fire.NumboxDelay, "x7", Qt::Key_Return, 7},  // letters are not taken
  };
  for (const auto& c : cases) {
    test::ShowActiveOffscreen(c.window);
    TypeInto(c.box, QString::fromLatin1(c.typed), c.commit);
    EXPECT_EQ(c.box->Value(), c.value) << c.box->objectName().toStdString() << " " << c.typed;
    EXPECT_EQ(c.box->text(), QString::number(c.value)) << c.box->objectName().toStdString() << " " << c.typed;
  }
  // The manager stores what its boxes show.
  EXPECT_EQ(store.CurrentMacroClass().GetCurrentMacroKeyItem().nLoopCount, 17);
}

// ---- main window

TEST(RealInput, PageTabsSwitchOnAnyMouseButton) {
  MainFormFixture f;
  test::ShowActiveOffscreen(f.Window.get());
  const struct {
    TSkinButton* tab;
    Qt::MouseButton button;
    int page;
  } cases[] = {{f.Window->BtnCPI, Qt::RightButton, 1},
               {f.Window->BtnColor, Qt::MiddleButton, 2},
               {f.Window->BSBTNINFO, Qt::LeftButton, 3},
               {f.Window->BtnMainConfig, Qt::RightButton, 0}};
  for (const auto& c : cases) {
    MouseClick(c.tab, c.button);
    EXPECT_EQ(f.Window->TabControlMain->currentIndex(), c.page) << c.button;
    for (int page = 0; page < 4; ++page)
      EXPECT_EQ(f.Window->TabControlMain->PageButton(page)->IsPressed(), page == c.page) << c.button;
  }
}

// The DPI page's hint speaks of LINK XY exactly when the boxes can be checked.
TEST(RealInput, CpiHintSpeaksOfLinkXYOnlyWhenTheBoxesWork) {
  for (const int passWhql : {0, 1, 2}) {
    MainFormFixture f([passWhql](TDM& dm) { dm.FOtherConfig.PASSWHQL = passWhql; });
    f.Window->show();
    f.Window->SelectMainTab(1);
    QString hint;
    for (auto* label : f.Window->findChildren<TSkinLabel*>()) {
      if (label->isVisible() && label->text().startsWith(QStringLiteral("CLICK A LEVEL"))) hint += label->text();
    }
    ASSERT_FALSE(hint.isEmpty()) << passWhql;
    bool anyLinkBoxWorks = false;
    for (TSkinCheckBox* box : f.Window->CheckCPI) anyLinkBoxWorks |= box->isEnabled();
    EXPECT_EQ(anyLinkBoxWorks, passWhql != 0);
    EXPECT_EQ(hint.contains(QStringLiteral("LINK XY")), anyLinkBoxWorks) << passWhql << " " << hint.toStdString();
  }
}

// ---- what the windows draw

bool IsGreen(QRgb p) { return qGreen(p) > 140 && qRed(p) < 90 && qBlue(p) < 90; }
bool IsRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }

TEST(RealInput, ChosenLightColourShowsThroughTheMousePicture) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0xFF, 0x00, 0x00, 3, 3, 0}; });
  test::ShowActiveOffscreen(f.Window.get());
  MouseClick(f.Window->BtnColor);
  ASSERT_EQ(f.Window->TabControlMain->currentIndex(), 2);
  TSkinSwatch* green = f.Window->findChild<TSkinSwatch*>(QStringLiteral("Rectangle40"));
  ASSERT_NE(green, nullptr);
  MouseClick(green);
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.LIGHTS[0].G, 0xFF);
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.LIGHTS[0].R, 0x00);

  const QImage shot = f.Window->grab().toImage();
  const QRect preview(f.Window->RectMouseColorLayoutBackColor->mapTo(f.Window.get(), QPoint(0, 0)),
                      f.Window->RectMouseColorLayoutBackColor->size());
  int green_pixels = 0, red_pixels = 0;
  for (int y = preview.top(); y <= preview.bottom(); ++y) {
    for (int x = preview.left(); x <= preview.right(); ++x) {
      green_pixels += IsGreen(shot.pixel(x, y)) ? 1 : 0;
      red_pixels += IsRed(shot.pixel(x, y)) ? 1 : 0;
    }
  }
  // The light's window is most of the preview; the picture draws no red light of its own.
  EXPECT_GT(green_pixels, preview.width() * preview.height() / 3);
  EXPECT_EQ(red_pixels, 0);
  // Away from the light the picture covers the preview's colour.
  const QRect picture(f.Window->ImageMouseLayoutColor->mapTo(f.Window.get(), QPoint(0, 0)),
                      f.Window->ImageMouseLayoutColor->size());
  int green_outside = 0;
  for (int y = picture.top(); y <= picture.bottom(); ++y) {
    for (int x = picture.left(); x <= picture.right(); ++x) {
      if (!preview.contains(x, y) && IsGreen(shot.pixel(x, y))) ++green_outside;
    }
  }
  EXPECT_EQ(green_outside, 0);
}

// The face of a CPI level button, sampled left of its text.
QRgb LevelFace(const QImage& shot, QWidget* window, TSkinButton* button) {
  return shot.pixel(button->mapTo(window, QPoint(8, button->height() / 2)));
}

enum class TLevelLook { Current, InUse, Off };

TLevelLook LookOf(QRgb face) {
  if (IsRed(face)) return TLevelLook::Current;
  if (qRed(face) > 45 && std::abs(qRed(face) - qGreen(face)) < 20) return TLevelLook::InUse;
  return TLevelLook::Off;
}

TEST(RealInput, CpiLevelButtonsShowCurrentInUseAndOffApartAndFollowTheMouse) {
  MainFormFixture f([](TDM& dm) {
    TMOUSECONFIGINFO& config = dm.FCurrentProfileInfo.ConfigInfo;
    config.CPILevel = 5;
    for (int i = 0; i < 5; ++i) config.CPIState[i].Enabled = i < 3 ? 1 : 0;
    config.CurrentCPIIndex = 1;
  });
  test::ShowActiveOffscreen(f.Window.get());
  MouseClick(f.Window->BtnCPI);
  ASSERT_EQ(f.Window->TabControlMain->currentIndex(), 1);
  auto looks = [&] {
    const QImage shot = f.Window->grab().toImage();
    std::vector<TLevelLook> result;
    for (TSkinButton* button : f.Window->BtnCPILevel) result.push_back(LookOf(LevelFace(shot, f.Window.get(), button)));
    return result;
  };
  using L = TLevelLook;
  EXPECT_EQ(looks(), (std::vector<L>{L::InUse, L::Current, L::InUse, L::Off, L::Off}));
  // Not only told apart by the test's classes: the three faces differ plainly.
  {
    const QImage shot = f.Window->grab().toImage();
    const QColor current(LevelFace(shot, f.Window.get(), f.Window->BtnCPILevel[1]));
    const QColor inUse(LevelFace(shot, f.Window.get(), f.Window->BtnCPILevel[0]));
    const QColor off(LevelFace(shot, f.Window.get(), f.Window->BtnCPILevel[3]));
    EXPECT_GT(inUse.lightness() - off.lightness(), 30);
    EXPECT_GT(current.hslSaturation() - inUse.hslSaturation(), 100);
  }
  // The mouse changed its level (the monitor passes the mouse's report on).
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SET_CURRENT_CPI, 2, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(looks(), (std::vector<L>{L::InUse, L::InUse, L::Current, L::Off, L::Off}));
  // A level turned on by mouse is in use, and one turned off is off.
  MouseClick(f.Window->BtnCPILevel[3]);
  MouseClick(f.Window->BtnCPILevel[0]);
  const auto after = looks();
  EXPECT_EQ(after[3], L::InUse);
  EXPECT_EQ(std::count(after.begin(), after.end(), L::Current), 1);
  EXPECT_EQ(after[0], L::Off);
}

// The caption's pixels: what the marker draws with its text less what it draws without.
QRect CaptionPixels(TSkinButton* marker) {
  const QString caption = marker->text();
  const QImage with = marker->grab().toImage();
  marker->setText(QString());
  const QImage without = marker->grab().toImage();
  marker->setText(caption);
  QRect box;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (with.pixel(x, y) != without.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

QStringList MenuCaptions(TuiMenuItemsEx& items) {
  QStringList captions;
  for (int i = 0; i < items.Count(); ++i) {
    auto& item = items.GetItem(i);
    if (item.SubItems().Count() == 0) captions << item.Caption;
    captions += MenuCaptions(item.SubItems());
  }
  return captions;
}

TEST(RealInput, MarkerCaptionsFitBesideTheirBadge) {
  test::PointerGuard pointer;
  MainFormFixture f;
  test::ShowActiveOffscreen(f.Window.get());
  TSkinButton* marker = f.Window->FConfigButtonSet[2];
  const TSkinBadge* badge = marker->findChild<TSkinBadge*>();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(marker->font().family(), QStringLiteral("Myriad Pro Light"));

  // How much wider than the room between badge and edge a caption is in the marker's font.
  const auto fitsIn = [&](const QString& caption) {
    const int room = marker->width() - badge->geometry().right() - 4;
    return QFontMetrics(marker->font()).horizontalAdvance(caption) - room;
  };
  QStringList captions = MenuCaptions(f.Window->UIMENUEX1->Items());
  ASSERT_GT(captions.size(), 30);
  const QString longMacro = QStringLiteral("MACRO #3 <Reload Combo>");
  captions << longMacro << QStringLiteral("MACRO #5 <A very long macro name for the longest raid>");
  for (const QString& caption : captions) {
    marker->setText(caption);
    const QRect text = CaptionPixels(marker);
    ASSERT_FALSE(text.isEmpty()) << caption.toStdString();
    EXPECT_GT(text.left(), badge->geometry().right()) << caption.toStdString() << " runs under the badge";
    EXPECT_LT(text.right(), marker->width() - 2) << caption.toStdString() << " runs off the marker";
    // The menu's own captions fit whole in the marker's face; only long macro names are cut.
    if (!caption.contains(QLatin1Char('<'))) EXPECT_LE(fitsIn(caption), 0) << caption.toStdString();
  }

  // A caption that had to be cut is read whole in the marker's hint.
  marker->setText(longMacro);
  ASSERT_GT(fitsIn(longMacro), 0);
  // From outside the marker, so that it is entered even where the pointer was left on it.
  QTest::mouseMove(f.Window.get(), QPoint(1, 1));
  QTest::mouseMove(marker, marker->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(marker->toolTip(), longMacro);
}

}  // namespace
}  // namespace quorv
