// Every kind of skinned control worked as a screen reader works it, through the action its
// accessible interface offers, ends exactly as a real mouse click on it ends: the windows
// as shown, the stored profiles and what the mouse received are the same. Each way runs on
// a fresh home, a fresh virtual mouse and a fresh window.
#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/dialogs/fire_key_dialog.h"
#include "config/menus/menu_box.h"
#include "config/menus/ui_menu_ex.h"
#include "core/tdm.h"
#include "platform/hid_backends_setup.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_expander.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/image_data_base.h"
#include "tests/config/main_form_support.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;

enum class TWay { MouseClick, AccessibleAction };

// A left click at the control's middle. A menu row takes no mouse input itself: the click
// goes to the popup it is shown in, which holds the pointer while it is open.
void ClickWithMouse(QWidget* control, QPoint at = {}) {
  if (at.isNull()) at = control->rect().center();
  QWidget* target = control;
  if (control->testAttribute(Qt::WA_TransparentForMouseEvents)) {
    target = control->window();
    at = target->mapFromGlobal(control->mapToGlobal(at));
  }
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// Lets deferred clicks, debounced writes and the writes' pauses run out.
void Settle() { test::WaitFor([] { return false; }, std::chrono::milliseconds(800)); }

// The control's first action, the one a screen reader runs to activate it, done through
// the interface as the accessibility bus calls it. Returns the action's name.
std::string WorkThroughAction(QWidget* control) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  if (!iface || !iface->actionInterface()) return "(no action interface)";
  const QStringList names = iface->actionInterface()->actionNames();
  if (names.isEmpty()) return "(no action)";
  iface->actionInterface()->doAction(names.first());
  return names.first().toStdString();
}

// ---- what is compared

std::string Describe(QWidget* widget) {
  std::string line = std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    line += " \"" + button->text().toStdString() + "\"" + (button->isChecked() ? " checked" : "") +
            (button->isEnabled() ? "" : " disabled");
  }
  if (auto* row = qobject_cast<TuiMenuBoxItem*>(widget))
    line += " \"" + row->Text().toStdString() + "\"" + (row->IsChecked() ? " checked" : "");
  if (auto* expander = qobject_cast<TSkinExpander*>(widget))
    line += expander->IsExpanded() ? " open" : " folded";
  if (auto* pages = qobject_cast<QStackedWidget*>(widget)) line += " page " + std::to_string(pages->currentIndex());
  if (!widget->styleSheet().isEmpty()) line += " {" + widget->styleSheet().toStdString() + "}";
  // What a screen reader is told of it.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
    if (iface->state().checked) line += " told-checked";
    if (iface->state().expanded) line += " told-expanded";
  }
  return line;
}

// Every shown window but tips, each with its shown controls, and where the focus is.
std::vector<std::string> DescribeScreen() {
  std::vector<std::string> lines;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->inherits("QTipLabel")) continue;
    lines.push_back("window " + Describe(top));
    for (QWidget* child : top->findChildren<QWidget*>())
      if (child->isVisible()) lines.push_back("  " + Describe(child));
  }
  std::sort(lines.begin(), lines.end());
  QWidget* focus = QApplication::focusWidget();
  lines.push_back("focus " + (focus ? Describe(focus) : std::string("none")));
  return lines;
}

template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
  std::vector<std::uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

struct TOutcome {
  std::string action;                  // the action's name, or "click"
  std::vector<std::string> screen;     // DescribeScreen()
  std::vector<std::uint8_t> profile;   // the current profile's settings as the data module holds them
  std::vector<std::uint8_t> profiles;  // all five as stored
  int profileIndex = -1;
  bool settingsChanged = false;
  std::vector<std::string> mouse;  // what the mouse received, byte for byte
  int dialogs = 0;                 // modal windows that opened (and were closed)
  bool operator==(const TOutcome&) const = default;
};

std::vector<std::string> WhatTheMouseGot(test::VirtualMouseProcess& mouse) {
  std::vector<std::string> sets;
  for (const std::string& line : mouse.Log())
    if (line.rfind("set ", 0) == 0) sets.push_back(line);
  return sets;
}

// The lines only one of the two shows, marked with the way that shows them.
std::string ScreenDifference(const std::vector<std::string>& clicked, const std::vector<std::string>& acted) {
  std::string told;
  for (const auto& line : clicked)
    if (std::find(acted.begin(), acted.end(), line) == acted.end()) told += "\n click only: " + line;
  for (const auto& line : acted)
    if (std::find(clicked.begin(), clicked.end(), line) == clicked.end()) told += "\n action only: " + line;
  return told;
}

std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return at == a.end() ? std::string("none") : "at byte " + std::to_string(at - a.begin());
}

void ExpectSameOutcome(const TOutcome& clicked, const TOutcome& acted, const std::string& what) {
  EXPECT_TRUE(acted.screen == clicked.screen) << what << ScreenDifference(clicked.screen, acted.screen);
  EXPECT_TRUE(acted.profile == clicked.profile)
      << what << ": the current profile differs " << FirstDifference(clicked.profile, acted.profile);
  EXPECT_TRUE(acted.profiles == clicked.profiles)
      << what << ": the stored profiles differ " << FirstDifference(clicked.profiles, acted.profiles);
  EXPECT_EQ(acted.profileIndex, clicked.profileIndex) << what;
  EXPECT_EQ(acted.settingsChanged, clicked.settingsChanged) << what;
  EXPECT_EQ(acted.mouse, clicked.mouse) << what;
  EXPECT_EQ(acted.dialogs, clicked.dialogs) << what;
}

// ---- the main window's controls

struct TMainWindowCase {
  const char* name;  // the test's name
  const char* what;
  const char* action;  // the name the control's first action has
  std::function<void(TQUORVCFGMAIN&)> reveal;  // by mouse, before the control is worked
  std::function<QWidget*(TQUORVCFGMAIN&)> control;
  std::function<void(TDM&)> prepare;
};

void OpenPage(TQUORVCFGMAIN& w, int page) { ClickWithMouse(w.TabControlMain->PageButton(page)); }

TuiMenuBoxItem* MenuRow(TQUORVCFGMAIN& w, const QString& text) {
  for (TuiMenuBoxItem* row : w.UIMENUEX1->Items().Rows())
    if (row->Text() == text) return row;
  return nullptr;
}

TOutcome RunMainWindowCase(const TMainWindowCase& c, TWay way) {
  test::TestHome home;
  test::VirtualMouseProcess mouse;
  SettingsChanged = false;
  test::ModalAnswers unexpected;  // a window that opens is closed
  TOutcome out;
  {
    MainFormFixture f(c.prepare);
    TQUORVCFGMAIN& w = *f.Window;
    test::ShowActiveOffscreen(&w);
    if (c.reveal) c.reveal(w);
    Settle();
    mouse.Log(true);
    QWidget* control = c.control(w);
    if (!control) {
      ADD_FAILURE() << c.what << ": no control";
      return out;
    }
    if (way == TWay::MouseClick) {
      // An expander folds from its header.
      const bool header = qobject_cast<TSkinExpander*>(control) != nullptr;
      ClickWithMouse(control, header ? QPoint(control->width() / 2, TSkinExpander::kHeaderHeight / 2) : QPoint());
      out.action = c.action;
    } else {
      out.action = WorkThroughAction(control);
    }
    const std::string action = out.action;
    const auto capture = [&] {
      TOutcome now;
      now.action = action;
      now.screen = DescribeScreen();
      // The header holds the profile's id, new in every fresh home; the settings follow it.
      now.profile = BytesOf(f.DM->FCurrentProfileInfo);
      now.profile.erase(now.profile.begin(), now.profile.begin() + sizeof(TProfileHeader));
      now.profiles = BytesOf(f.DM->FAllProfileSettingInfo);
      now.profileIndex = f.DM->ProfileIndex();
      now.settingsChanged = SettingsChanged;
      now.mouse = WhatTheMouseGot(mouse);
      now.dialogs = unexpected.Unanswered();
      return now;
    };
    // Taken once nothing changes any more: a busy machine may hold a write back.
    Settle();
    out = capture();
    for (int round = 0; round < 20; ++round) {
      test::WaitFor([] { return false; }, std::chrono::milliseconds(300));
      TOutcome again = capture();
      if (again == out) break;
      out = std::move(again);
    }
    EXPECT_TRUE(f.Reports.empty()) << c.what;
    if (w.UIMENUEX1->IsMenuOpen()) w.UIMENUEX1->Items().CloseWholeMenu();
  }
  SettingsChanged = false;
  return out;
}

// One case per kind, each in a process of its own when run by CTest.
const TMainWindowCase kCases[] = {
    {"LightColourSwatch", "light colour swatch SKY BLUE", "Toggle", [](TQUORVCFGMAIN& w) { OpenPage(w, 2); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return w.LightSwatches[5]; },
     [](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0xFF, 0x00, 0x00, 3, 3, 0}; }},
    {"BrightnessRadio", "brightness radio LOW", "Press", [](TQUORVCFGMAIN& w) { OpenPage(w, 2); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return w.RadioLevelLow; }, {}},
    {"ProfileButton", "profile button 2", "Toggle", {}, [](TQUORVCFGMAIN& w) -> QWidget* { return w.BtnProfile[1]; }, {}},
    {"PageTab", "page tab DPI", "Toggle", {}, [](TQUORVCFGMAIN& w) -> QWidget* { return w.BtnCPI; }, {}},
    {"CpiLevelButton", "CPI level button 2", "Toggle", [](TQUORVCFGMAIN& w) { OpenPage(w, 1); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return w.BtnCPILevel[1]; }, {}},
    {"LinkXYCheckBox", "LINK XY check box", "Toggle", [](TQUORVCFGMAIN& w) { OpenPage(w, 1); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return w.CheckCPI[0]; }, [](TDM& dm) { dm.FOtherConfig.PASSWHQL = 1; }},
    {"ButtonMarker", "button marker 3", "Press", {}, [](TQUORVCFGMAIN& w) -> QWidget* { return w.FConfigButtonSet[2]; }, {}},
    {"MenuRow", "menu row RIGHT CLICK", "Press", [](TQUORVCFGMAIN& w) { ClickWithMouse(w.FConfigButtonSet[2]); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return MenuRow(w, QStringLiteral("RIGHT CLICK")); }, {}},
    {"Expander", "fire key dialog's expander", "Toggle", [](TQUORVCFGMAIN& w) { test::ShowActiveOffscreen(new TFrmFire(ImageDataBase(), &w)); },
     [](TQUORVCFGMAIN& w) -> QWidget* { return w.findChild<TFrmFire*>()->Expander1; }, {}},
};

void PrintTo(const TMainWindowCase& c, std::ostream* os) { *os << c.what; }

class AccessibleActions : public ::testing::TestWithParam<TMainWindowCase> {
 protected:
  AccessibleActions() { platform::InstallDefaultHidBackends(); }
  test::ScriptedHookLibrary script;
  test::PointerGuard pointer;
};

TEST_P(AccessibleActions, DoWhatAMouseClickDoes) {
  const TMainWindowCase& c = GetParam();
  const TOutcome clicked = RunMainWindowCase(c, TWay::MouseClick);
  const TOutcome acted = RunMainWindowCase(c, TWay::AccessibleAction);
  EXPECT_EQ(acted.action, c.action) << c.what;
  ExpectSameOutcome(clicked, acted, c.what);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfControl, AccessibleActions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TMainWindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorv
