// What a screen reader hears, read through Qt's accessibility interfaces of the windows
// built in German: every control is named by the text a person sees on it or beside it,
// translated, and reports the state it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QColor>
#include <set>

#include "config/macro_manager/macro_manager_form.h"
#include "config/macro_manager/macro_rows.h"
#include "config/main_window/main_form.h"
#include "core/tdm.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/language/ui_language.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_track_bar.h"
#include "tools/text-gathering/text_gathering.h"

namespace quorv {
namespace {

QString Heard(QWidget* control, QAccessible::Text what = QAccessible::Name) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  return iface ? iface->text(what) : QStringLiteral("<no interface>");
}

TEST(ScreenReader, TheMainWindowsControlsAreNamedAndHintedInGerman) {
  TWindowSet set(QStringLiteral("0407"));
  TQUORVCFGMAIN& main = set.MainWindow();
  const auto german = [&](const char* source) { return set.Translated(QString::fromLatin1(source)); };
  ASSERT_NE(german("CLOSE"), QStringLiteral("CLOSE"));

  // The title bar's picture buttons: name and hint.
  const struct {
    QWidget* control;
    const char* source;
  } titleBar[] = {{main.BtnClose, "CLOSE"}, {main.BTNMIN, "MINIMIZE"}, {main.BtnHelp, "HELP"}};
  for (const auto& c : titleBar) {
    EXPECT_EQ(Heard(c.control), german(c.source)) << c.source;
    EXPECT_EQ(Heard(c.control, QAccessible::Description), german(c.source)) << c.source;
  }

  // Sliders and the test area by the caption above them, the CPI sliders by their level and axis.
  const struct {
    QWidget* control;
    QString name;
  } named[] = {
      {main.TrackPointSpeed, german("POINTER SPEED")},
      {main.TrackAccele, german("ACCELERATION")},
      {main.TrackScrollSpeed, german("SCROLL SPEED")},
      {main.TrackMouseDBClick, german("DOUBLE CLICK SPEED")},
      {main.TrackCPIX[0], german("DPI1") + u' ' + german("X")},
      {main.TrackCPIY[4], german("DPI5") + u' ' + german("Y")},
      {main.ListBoxMouseTest, german("TEST AREA")},
  };
  for (const auto& c : named) EXPECT_EQ(Heard(c.control), c.name) << c.control->objectName().toStdString();

  // The colour swatches each by the name of its colour, in the language, with its colour's
  // value as its hint: seven names a person tells apart.
  std::set<QString> names, hints;
  for (TSkinSwatch* swatch : main.LightSwatches) {
    names.insert(Heard(swatch));
    hints.insert(Heard(swatch, QAccessible::Description));
  }
  EXPECT_EQ(names, (std::set<QString>{german("RED"), german("ORANGE"), german("YELLOW"), german("GREEN"),
                                      german("INDIGO"), german("SKY BLUE"), german("PURPLE")}));
  EXPECT_EQ(Heard(main.LightSwatches[0]), QStringLiteral("ROT"));
  EXPECT_EQ(hints.size(), 7u);
}

// Choosing another language in the window renames the controls at once, and back.
TEST(ScreenReader, NamesFollowALanguageChosenInTheWindow) {
  TWindowSet set(QStringLiteral("0409"));
  TQUORVCFGMAIN& main = set.MainWindow();
  const auto choose = [&](const QString& language) {
    const int position = main.uiLanguage1->GetLanguageIndexByShortID(language);
    const int row = main.PopBoxLanguage->findData(position);
    ASSERT_GE(row, 0) << language.toStdString();
    main.PopBoxLanguage->setCurrentIndex(row);
    ASSERT_EQ(main.uiLanguage1->Lang(), language);
  };
  EXPECT_EQ(Heard(main.BtnClose), QStringLiteral("CLOSE"));
  choose(QStringLiteral("0407"));
  // The window's language is German now: its translations are the German ones.
  ASSERT_NE(set.Translated(QStringLiteral("CLOSE")), QStringLiteral("CLOSE"));
  EXPECT_EQ(Heard(main.BtnClose), set.Translated(QStringLiteral("CLOSE")));
  EXPECT_EQ(Heard(main.BtnClose, QAccessible::Description), set.Translated(QStringLiteral("CLOSE")));
  EXPECT_EQ(Heard(main.TrackScrollSpeed), set.Translated(QStringLiteral("SCROLL SPEED")));
  EXPECT_EQ(Heard(main.TrackCPIY[1]),
            set.Translated(QStringLiteral("DPI2")) + u' ' + set.Translated(QStringLiteral("Y")));
  choose(QStringLiteral("0409"));
  EXPECT_EQ(Heard(main.BtnClose), QStringLiteral("CLOSE"));
  EXPECT_EQ(Heard(main.TrackScrollSpeed), QStringLiteral("SCROLL SPEED"));
}

// No control of any window is named by an internal name or a colour code, or goes unnamed.
TEST(ScreenReader, NoControlOfAnyWindowIsNamedByAnInternalNameInGerman) {
  TWindowSet set(QStringLiteral("0407"));
  std::vector<std::string> faults;
  for (QWidget* window : set.Windows()) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
      const bool named = qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractSlider*>(control) ||
                         qobject_cast<QAbstractSpinBox*>(control);
      if (!named || control->window() != window) continue;
      const QString name = Heard(control);
      const std::string where = window->metaObject()->className() + std::string(" ") +
                                control->objectName().toStdString() + ": \"" + name.toStdString() + "\"";
      if (name.isEmpty() && control->isVisibleTo(window)) faults.push_back(where + " has no name");
      if (!name.isEmpty() && name == control->objectName()) faults.push_back(where + " is its internal name");
      if (QColor::isValidColorName(name) && name.startsWith(u'#')) faults.push_back(where + " is a colour code");
    }
  }
  std::string report;
  for (const auto& fault : faults) report += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << report;
}

TEST(ScreenReader, TheMacroManagersNumberBoxesAreNamedByTheirOptionsInGerman) {
  TWindowSet set(QStringLiteral("0407"));
  TFrmMacro* macros = set.Find<TFrmMacro>();
  ASSERT_NE(macros, nullptr);
  EXPECT_EQ(Heard(macros->NumBoxDelay), set.Translated(QStringLiteral("INSERT DEFAULT DELAY")));
  EXPECT_EQ(Heard(macros->BoxMacroLoop), set.Translated(QStringLiteral("LOOPS TIMES(1-255)")));
  EXPECT_EQ(Heard(macros->TextEditDelay), set.Translated(QStringLiteral("ELAPSED TIME (MS)")));
  EXPECT_EQ(Heard(macros->BtnMacroStart), set.Translated(QStringLiteral("START")));
  EXPECT_NE(set.Translated(QStringLiteral("INSERT DEFAULT DELAY")), QStringLiteral("INSERT DEFAULT DELAY"));
}

// A key or button row of the macro manager says whether it presses or releases, in German.
TEST(ScreenReader, MacroActionRowsSayDownOrUpInGerman) {
  TWindowSet set(QStringLiteral("0407"));
  TFrmMacro* macros = set.Find<TFrmMacro>();
  ASSERT_NE(macros, nullptr);
  const QString down = set.Translated(QStringLiteral("Down")), up = set.Translated(QStringLiteral("Up"));
  ASSERT_NE(down, QStringLiteral("Down"));
  const struct {
    TActionRowTemplate kind;
    const char* text;
    QString heard;
  } rows[] = {{TActionRowTemplate::ListItemKeyDown, " A", QStringLiteral("A ") + down},
              {TActionRowTemplate::ListItemKeyUp, " A", QStringLiteral("A ") + up},
              {TActionRowTemplate::ListItemMouseDown, " Mouse Click", QStringLiteral("Mouse Click ") + down},
              {TActionRowTemplate::ListItemMouseUp, " Mouse Click", QStringLiteral("Mouse Click ") + up},
              {TActionRowTemplate::ListItemDelay, "120", QStringLiteral("120")}};
  macros->ListBoxMacroKey->clear();
  for (const auto& r : rows) macros->ListBoxMacroKey->addItem(NewActionRow(r.kind, QString::fromLatin1(r.text)));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(macros->ListBoxMacroKey);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->childCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list->child(i)->text(QAccessible::Name), rows[i].heard) << i;
}

// A CPI level button says "checked" while its level is in use, whatever its face.
TEST(ScreenReader, ACpiLevelButtonIsCheckedExactlyWhenItsLevelIsInUse) {
  TWindowSet set(QStringLiteral("0407"));
  TQUORVCFGMAIN& main = set.MainWindow();
  TMOUSECONFIGINFO& config = main.DM().FCurrentProfileInfo.ConfigInfo;
  config.CPILevel = 5;
  for (int i = 0; i < 5; ++i) config.CPIState[i].Enabled = i % 2 == 0 ? 1 : 0;
  config.CurrentCPIIndex = 2;
  main.RefreshAllFromAllSettings();
  for (int i = 0; i < 5; ++i) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(main.BtnCPILevel[i]);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().checkable) << i;
    EXPECT_EQ(iface->state().checked, config.CPIState[i].Enabled != 0) << "level " << i + 1;
  }
}

// The level the mouse is on is told on the visible level buttons (the radios that hold it
// are hidden), in the window's language, and follows the mouse's CPI key.
TEST(ScreenReader, TheCurrentCpiLevelIsToldOnItsLevelButton) {
  TWindowSet set(QStringLiteral("0407"));
  TQUORVCFGMAIN& main = set.MainWindow();
  const QString current = set.Translated(QStringLiteral("CURRENT LEVEL"));
  ASSERT_NE(current, QStringLiteral("CURRENT LEVEL"));
  TMOUSECONFIGINFO& config = main.DM().FCurrentProfileInfo.ConfigInfo;
  config.CPILevel = 5;
  for (int i = 0; i < 5; ++i) config.CPIState[i].Enabled = 1;
  config.CurrentCPIIndex = 2;
  main.RefreshAllFromAllSettings();
  for (const int level : {2, 4, 0}) {
    main.WMSetCurrentCPI(static_cast<platform::WPARAM>(level));  // the monitor tells of the mouse's key
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Heard(main.BtnCPILevel[i], QAccessible::Description), i == level ? current : QString())
          << "level " << level << ", button " << i;
  }
}

// The option boxes of the macro manager are check boxes named by their labels, checked as
// they show.
TEST(ScreenReader, TheMacroManagersOptionBoxesAreCheckBoxesWithTheirState) {
  TWindowSet set(QStringLiteral("0407"));
  TFrmMacro* macros = set.Find<TFrmMacro>();
  ASSERT_NE(macros, nullptr);
  const struct {
    TSkinButton* box;
    const char* label;
  } boxes[] = {{macros->BtnAutoDelay, "RECORD DELAYS BETWEEN ACTION"},
               {macros->BtnCustomDelay, "INSERT DEFAULT DELAY"},
               {macros->BtnMacroLoop, "LOOPS TIMES(1-255)"},
               {macros->BTNLOOPRUN, "REPEAT RUN WHEN KEY DOWN"}};
  for (const auto& b : boxes) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b.box);
    ASSERT_NE(iface, nullptr) << b.label;
    EXPECT_EQ(iface->role(), QAccessible::CheckBox) << b.label;
    EXPECT_EQ(iface->text(QAccessible::Name), set.Translated(QString::fromLatin1(b.label))) << b.label;
    for (const bool pressed : {true, false}) {
      b.box->SetIsPressed(pressed);
      EXPECT_TRUE(iface->state().checkable) << b.label;
      EXPECT_EQ(iface->state().checked, pressed) << b.label;
    }
  }
  // Other picture buttons stay buttons.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(macros->BtnMacroStart)->role(), QAccessible::Button);
}

}  // namespace
}  // namespace quorv
