// Every text of every window, in every shipped language: gathered by the translation walk,
// a source of the language file, shown translated, and fitting its control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <algorithm>
#include <map>
#include <set>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_indicator_button.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/text_fit.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "ui/language/language_text_source.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/macro_manager/macro_rows.h"
#include "config/main_window/main_form.h"
#include "config/menus/menu_box.h"
#include "config/menus/ui_menu_ex.h"
#include "core/key_tables.h"
#include "core/records.h"
#include "tools/text-gathering/text_gathering.h"

namespace quorv {
namespace {

// Each shipped-language test below walks this list in order and builds a fresh TWindowSet for
// every id, so state changed while checking one language never carries over to the next.
const char* const kShippedLanguages[] = {"0409", "0407", "040c", "0c0a", "0804"};

// Reads the sources of the language files under the source tree's resources folder. A failed build
// marks the test failed with the error but still returns an empty set, so the caller goes on and
// reports every gathered text as not being a source.
std::set<QString> SourceList() {
  std::string error;
  const auto data = BuildLanguageStreamFromFolder(std::filesystem::path(QUORV_SOURCE_DIR) / "resources/language/ui", &error);
  EXPECT_TRUE(data) << error;
  std::set<QString> sources;
  if (data) {
    for (const auto& source : data->Sources) sources.insert(QString::fromStdU16String(source));
  }
  return sources;
}

// Formats one fault as "language window where: \"source\" what". The faults are later put into a
// set, so the same line from repeated gathering counts only once.
std::string Line(const QString& language, const TGatheredText& text, const char* what) {
  return QStringLiteral("%1 %2 %3: \"%4\" %5").arg(language, text.Window, text.Where, text.Source,
                                                    QString::fromLatin1(what)).toStdString();
}

// For each language, texts that IsTextToTranslate rejects are skipped. The else-if means a text
// missing from the sources is reported only as such, and never also as untranslated.
TEST(ShownTexts, EveryShownTextIsASourceAndShowsItsTranslationInEveryLanguage) {
  const std::set<QString> sources = SourceList();
  std::vector<std::string> faults;
  for (const char* id : kShippedLanguages) {
    const QString language = QString::fromLatin1(id);
    TWindowSet windows(language);
    const auto texts = windows.Gather();
    // The floor keeps a walk that finds almost nothing from passing with no faults. Because it is
    // an ASSERT, the first language below it ends the whole test.
    ASSERT_GT(texts.size(), 200u) << id << ": the walk gathered too little";
    for (const auto& text : texts) {
      if (!IsTextToTranslate(text.Source)) continue;
      if (!sources.contains(text.Source)) {
        faults.push_back(Line(language, text, "is not a source of the language file"));
      } else if (text.Shown != windows.Translated(text.Source)) {
        faults.push_back(Line(language, text, ("shows \"" + text.Shown.toStdString() + "\"").c_str()));
      }
    }
  }
  // Faults from all languages are merged into a sorted set, so the reported count is of distinct
  // lines.
  std::set<std::string> unique(faults.begin(), faults.end());
  std::string report;
  for (const auto& fault : unique) report += "\n  " + fault;
  EXPECT_TRUE(unique.empty()) << unique.size() << " shown texts are not translated:" << report;
}

// These lists fix the border of IsTextToTranslate. Numbers, "?", colour codes with or without '#',
// an address and version strings are not texts. A single letter, a rate with its unit, a level
// name ending in a digit, a label followed by a version, and "OK" still are.
TEST(ShownTexts, NumbersColourCodesAddressesAndVersionsAreNotTexts) {
  for (const char* text : {"3000", "?", "#FF2030", "FF2030", "https://www.quorv.example/", "VERSION 1.0.0", "1.00"})
    EXPECT_FALSE(IsTextToTranslate(QString::fromLatin1(text))) << text;
  for (const char* text : {"X", "125HZ", "DPI1", "Hardware Core:1.00.00", "OK"})
    EXPECT_TRUE(IsTextToTranslate(QString::fromLatin1(text))) << text;
}

// ---------------------------------------------------------------- fitting

// The marker captions on the mouse picture have a fitting of their own (font, cut, badge).
bool IsMarkerCaption(const QWidget* control) {
  // A marker caption is recognised by its parent's object name prefix, not by its own type.
  // CheckWindowState leaves these to their own fitting.
  const QWidget* parent = control->parentWidget();
  return parent && parent->objectName().startsWith(QStringLiteral("LayoutButtonSet"));
}

// Only these two slot kinds are one-line texts. CheckWindowState skips every other gathered slot.
bool IsOneLineTextSlot(const QString& where) {
  return where.endsWith(QStringLiteral(":text")) || where.endsWith(QStringLiteral(":placeholder"));
}

// Where the control draws its one-line text, in window coordinates: the fitted text's width
// placed in the control's room by its alignment, one line high.
QRect DrawnTextBox(const QWidget* control, const QWidget* window, const QString& text) {
  // The width is clamped to the room, so a cut text never reaches past it. Indicator buttons draw
  // from the left, labels and line edits use their own alignment, and other controls centre. For
  // example, with room left 10, width 100 and a 60 px text, centring gives x = 10 + 20 = 30, and
  // right alignment gives x = 109 + 1 - 60 = 50.
  const QRect room = TextRoom(control);
  const QFont font = FittingFont(control->font(), text, room.width());
  const QFontMetrics metrics(font);
  const int width = qMin(room.width(), metrics.horizontalAdvance(text));
  Qt::Alignment align = Qt::AlignCenter;
  if (qobject_cast<const TSkinIndicatorButton*>(control)) align = Qt::AlignLeft;
  if (const auto* label = qobject_cast<const QLabel*>(control)) align = label->alignment();
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) align = edit->alignment();
  int x = room.left();
  if (align & Qt::AlignHCenter) x = room.left() + (room.width() - width) / 2;
  if (align & Qt::AlignRight) x = room.right() + 1 - width;
  // The box is always centred vertically in the room. With room top 0, height 24 and a 16 px line,
  // the box starts at 4.
  const int height = qMin(room.height(), metrics.height());
  const QRect box(x, room.top() + (room.height() - height) / 2, width, height);
  // Boxes are mapped into window coordinates so boxes from different controls can be compared for
  // overlap.
  return QRect(control->mapTo(window, box.topLeft()), box.size());
}

// Sets keep each fault once even when the same window is checked in several states, such as the
// main window's four pages.
struct FitFaults {
  std::set<std::string> cut, overlaps;
};

// Checks the texts shown together in the window's present state.
void CheckWindowState(const QString& language, QWidget* window, const std::vector<TGatheredText>& texts,
                      FitFaults& faults) {
  // Holds the drawn box of each text checked in this state. They are compared pair by pair once
  // every text has been seen.
  std::vector<std::pair<const TGatheredText*, QRect>> boxes;
  for (const auto& text : texts) {
    QWidget* control = text.Holder;
    // The texts come from the whole window set, so they are filtered to this window. Visibility
    // filtering below keeps hidden pages from being checked against the visible one.
    if (!control || control->window() != window || !IsOneLineTextSlot(text.Where)) continue;
    if (!control->isVisibleTo(window) || IsMarkerCaption(control) || !IsTextToTranslate(text.Source)) continue;
    const QRect room = TextRoom(control);
    // A placeholder slot's text is read back from the line edit itself rather than from the
    // gathered shown text.
    const QString shown = text.Where.endsWith(QStringLiteral(":placeholder"))
                              ? qobject_cast<QLineEdit*>(control)->placeholderText()
                              : text.Shown;
    // A wrapping label fails if its wrapped height exceeds the label, or if any single word is
    // wider than the label, since such a word cannot wrap. These labels never enter the overlap
    // boxes, because of the continue below.
    if (const auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) {
      // A text that wraps must fit the label's height, and each of its words its width.
      const QRect box = label->contentsRect();
      const QFontMetrics metrics(label->font());
      const QRect wrapped = metrics.boundingRect(box, Qt::TextWordWrap | int(label->alignment()), shown);
      // Words are split on plain spaces only, so a word joined by another character is measured as
      // one.
      const QStringList words = shown.split(u' ');
      const bool wordsFit = std::all_of(words.begin(), words.end(),
                                        [&](const QString& word) { return metrics.horizontalAdvance(word) <= box.width(); });
      if (wrapped.height() > box.height() || !wordsFit) {
        faults.cut.insert(QStringLiteral("%1 %2 %3: \"%4\" wraps to %5 px, has %6")
                              .arg(language, text.Window, text.Where, shown)
                              .arg(wrapped.height())
                              .arg(box.height())
                              .toStdString());
      }
      continue;
    }
    // A null room means the control draws no text of its own. It is skipped for both fitting and
    // overlap.
    if (room.isNull()) continue;  // a control that draws no text of its own
    // The reported need is measured one step smaller, since a control shrinks once before it cuts.
    // The number is what even the smaller face still needs.
    if (!TextFitsRoom(control->font(), shown, room.width())) {
      const int needed = QFontMetrics(OneStepSmaller(control->font())).horizontalAdvance(shown);
      faults.cut.insert(QStringLiteral("%1 %2 %3: \"%4\" needs %5 px, has %6")
                            .arg(language, text.Window, text.Where, shown)
                            .arg(needed)
                            .arg(room.width())
                            .toStdString());
    }
    // A text that does not fit still gets its box, so it can also be reported as overlapping.
    boxes.emplace_back(&text, DrawnTextBox(control, window, shown));
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      // Pairs from the same holder are skipped, so a control with two slots cannot overlap itself.
      if (boxes[i].first->Holder == boxes[j].first->Holder || !boxes[i].second.intersects(boxes[j].second)) continue;
      faults.overlaps.insert(QStringLiteral("%1 %2: \"%3\" (%4) runs into \"%5\" (%6)")
                                 .arg(language, boxes[i].first->Window, boxes[i].first->Shown, boxes[i].first->Where,
                                      boxes[j].first->Shown, boxes[j].first->Where)
                                 .toStdString());
    }
  }
}

// Each language builds new windows, so the firmware layout made visible below does not persist
// into the next language.
TEST(ShownTexts, EveryTextFitsItsControlAndNoneOverlapsInEveryLanguage) {
  FitFaults faults;
  for (const char* id : kShippedLanguages) {
    const QString language = QString::fromLatin1(id);
    TWindowSet windows(language);
    const auto texts = windows.Gather();
    for (QWidget* window : windows.Windows()) {
      if (window == &windows.MainWindow()) {
        // The main window is checked once per tab. The same gathered texts are used each time, and
        // only the page that is visible counts.
        for (int page = 0; page < 4; ++page) {
          windows.MainWindow().SelectMainTab(page);
          CheckWindowState(language, window, texts, faults);
        }
        continue;
      }
      // The firmware window as it stands once an update file is open.
      if (auto* update = qobject_cast<TFRMUPDATE*>(window)) update->LayoutFOUNDNEWVERSION->setVisible(true);
      CheckWindowState(language, window, texts, faults);
    }
  }
  std::string report;
  for (const auto& fault : faults.cut) report += "\n  " + fault;
  for (const auto& fault : faults.overlaps) report += "\n  " + fault;
  // Cut texts and overlaps fail one expectation together, listed in that order.
  EXPECT_TRUE(faults.cut.empty() && faults.overlaps.empty())
      << faults.cut.size() << " texts do not fit their control, " << faults.overlaps.size() << " overlap:" << report;
}

// Every action a macro row can show, pressed and released: each key of the key tables and
// each mouse button.
std::vector<TMACROKEY> EveryActionWithARow() {
  // Each action is pushed pressed (state 1) and then released (state 0), so the two rows for one
  // action lie next to each other.
  std::vector<TMACROKEY> actions;
  auto both = [&](std::uint16_t kind, std::uint8_t value1, std::uint8_t value2) {
    for (const std::uint16_t state : {1, 0}) actions.push_back(TMACROKEY{kind, state, value1, value2});
  };
  // Every key code is tried with extended 0 and 1. A pair is kept only when KeyCodeToDescription
  // gives it a description, so codes without a row are never listed.
  for (int code = 0; code < 256; ++code) {
    for (const std::uint8_t extended : {0, 1}) {
      if (!KeyCodeToDescription(code, extended).empty()) both(mkKeyboard, static_cast<std::uint8_t>(code), extended);
    }
  }
  for (const std::uint8_t button : {1, 2, 4}) both(mkMouseButton, button, 0);
  return actions;
}

// The macro manager's action rows draw their texts themselves: each row's text, as the
// window shows it in that language, fits the room of its row (an up row's is indented).
TEST(ShownTexts, EveryMacroActionRowFitsItsRowInEveryLanguage) {
  const std::vector<TMACROKEY> actions = EveryActionWithARow();
  std::set<std::string> cut;
  for (const char* id : kShippedLanguages) {
    const QString language = QString::fromLatin1(id);
    TWindowSet windows(language);
    TFrmMacro* form = windows.Find<TFrmMacro>();
    ASSERT_NE(form, nullptr);
    const auto* rows = qobject_cast<const TActionRowDelegate*>(form->ListBoxMacroKey->itemDelegate());
    ASSERT_NE(rows, nullptr);
    // A macro holds at most kMaxMacroActions, so the actions are shown in batches. For example,
    // with 10 actions and a batch size of 4, the counts are 4, 4 and 2.
    for (std::size_t first = 0; first < actions.size(); first += kMaxMacroActions) {
      // The macro is zero-initialised, so the slots beyond count stay empty.
      TMACROKEYINFO macro{};
      const auto count = std::min<std::size_t>(kMaxMacroActions, actions.size() - first);
      std::copy_n(actions.begin() + static_cast<std::ptrdiff_t>(first), count, macro.MacroList);
      macro.MacroListCount = static_cast<std::int32_t>(count);
      form->ShowMacroActions(macro);
      // ShowMacroActions must make exactly one row per action. Otherwise the row indices below
      // would not match the actions.
      ASSERT_EQ(form->ListBoxMacroKey->count(), static_cast<int>(count)) << id;
      for (int row = 0; row < form->ListBoxMacroKey->count(); ++row) {
        // The row's template is read from its item data, because the room depends on it; an up row
        // is indented.
        const auto kind = static_cast<TActionRowTemplate>(form->ActionRow(row)->data(kRowTemplateRole).toInt());
        const QString text = form->ActionRowText(row);
        const int room = ActionRowTextRect(kind).width();
        // The font for each kind comes from the list's delegate, which draws the rows.
        if (TextFitsRoom(rows->TextFont(kind), text, room)) continue;
        cut.insert(QStringLiteral("%1 %2 row \"%3\" needs %4 px, has %5")
                       .arg(language, form->ActionRowBinding(row), text)
                       .arg(QFontMetrics(OneStepSmaller(rows->TextFont(kind))).horizontalAdvance(text))
                       .arg(room)
                       .toStdString());
      }
    }
  }
  std::string report;
  for (const auto& fault : cut) report += "\n  " + fault;
  EXPECT_TRUE(cut.empty()) << cut.size() << " macro action rows do not fit:" << report;
}

// The rows of a skinned menu level and its sub-levels, each level opened as a person opens it.
void CheckMenuLevel(const QString& language, const QString& menu, TuiMenuItemsEx& level, QWidget* target,
                    FitFaults& faults) {
  // An empty level opens no popup and ends the recursion.
  if (level.Count() == 0) return;
  // The level is opened below the target, and events are processed so the menu box has laid out
  // its rows before their text boxes are read.
  level.PopupLevel(target, TvgPlacement::vgPlacementBottom);
  QCoreApplication::processEvents();
  for (TuiMenuBoxItem* row : level.MenuBox()->Rows()) {
    // Menu rows are measured in their own font with no step-smaller allowance, unlike the controls
    // above.
    const int needed = QFontMetrics(row->Font()).horizontalAdvance(row->Text());
    const int room = static_cast<int>(row->TextBox().width());
    if (needed > room) {
      faults.cut.insert(QStringLiteral("%1 %2 row \"%3\" needs %4 px, has %5")
                            .arg(language, menu, row->Text())
                            .arg(needed)
                            .arg(room)
                            .toStdString());
    }
  }
  // The level tree is closed before descending, so each sub-level is opened on its own.
  level.CloseLevelTree();
  for (int i = 0; i < level.Count(); ++i) CheckMenuLevel(language, menu, level.GetItem(i).SubItems(), target, faults);
}

// The window is shown first, so the menu levels can be popped up relative to it.
TEST(ShownTexts, EveryMenuRowFitsItsMenuInEveryLanguage) {
  FitFaults faults;
  for (const char* id : kShippedLanguages) {
    const QString language = QString::fromLatin1(id);
    TWindowSet windows(language);
    TQUORVCFGMAIN& window = windows.MainWindow();
    window.show();
    CheckMenuLevel(language, QStringLiteral("UIMENUEX1"), window.UIMENUEX1->Items(), &window, faults);
    CheckMenuLevel(language, QStringLiteral("uiMenuEx2"), window.uiMenuEx2->Items(), &window, faults);
    for (QWidget* other : windows.Windows()) {
      if (auto* macros = qobject_cast<TFrmMacro*>(other)) {
        // The macro manager's menu is popped up against the main window as target.
        CheckMenuLevel(language, QStringLiteral("uiMenuExMouseEvent"), macros->uiMenuExMouseEvent->Items(), &window,
                       faults);
      }
    }
    window.hide();
  }
  std::string report;
  for (const auto& fault : faults.cut) report += "\n  " + fault;
  EXPECT_TRUE(faults.cut.empty()) << faults.cut.size() << " menu rows do not fit:" << report;
}

// A 13 px face makes the one step the test expects go to 12. A room equal to the full width keeps
// 13, and one pixel less gives 12. At the smaller width the text fits unchanged, and one pixel
// below that it ends in an ellipsis.
TEST(ShownTexts, AControlShrinksItsFontOneStepBeforeItCutsTheText) {
  TSkinButton button(QStringLiteral("SPEICHERN UNTER"));
  QFont font = button.font();
  font.setPixelSize(13);
  const int full = QFontMetrics(font).horizontalAdvance(button.text());
  const int smaller = QFontMetrics(OneStepSmaller(font)).horizontalAdvance(button.text());
  // If the smaller face were not narrower, the checks that follow would prove nothing.
  ASSERT_LT(smaller, full);
  EXPECT_EQ(FittingFont(font, button.text(), full).pixelSize(), 13);
  EXPECT_EQ(FittingFont(font, button.text(), full - 1).pixelSize(), 12);
  EXPECT_TRUE(TextFitsRoom(font, button.text(), smaller));
  EXPECT_EQ(FittedText(font, button.text(), smaller), button.text());
  EXPECT_FALSE(TextFitsRoom(font, button.text(), smaller - 1));
  EXPECT_TRUE(FittedText(font, button.text(), smaller - 1).endsWith(QChar(0x2026)));
}

// A control keeps what it draws of its text between paints; every change of the text, the
// face or the room must give what fitting afresh gives.
TEST(ShownTexts, AKeptFitFollowsEveryChangeOfTextFaceAndRoom) {
  QFont plain;
  plain.setPixelSize(13);
  QFont bold = plain;
  bold.setBold(true);
  const QString text = QStringLiteral("SPEICHERN UNTER");
  const int full = QFontMetrics(plain).horizontalAdvance(text);
  const int smaller = QFontMetrics(OneStepSmaller(plain)).horizontalAdvance(text);
  struct Step {
    QFont font;
    QString text;
    int room;
  };
  const Step steps[] = {{plain, text, full},      {plain, text, full - 1}, {plain, text, smaller - 1},
                        {plain, text, smaller - 1}, {plain, "OK", smaller - 1}, {bold, text, full},
                        {plain, text, full},      {plain, "", 0},          {plain, text, 0}};
  // One TTextFit serves every step. Each call must therefore drop what it kept from the call
  // before: a repeated step, a new text, a bold face, a return to the first step, and an empty
  // text or zero room.
  TTextFit fit;
  for (const Step& step : steps) {
    const TTextFit::TDrawn& drawn = fit.For(step.font, step.text, QRect(0, 0, step.room, 24), Qt::AlignCenter);
    const QFont expected = FittingFont(step.font, step.text, step.room);
    EXPECT_EQ(drawn.Font, expected) << step.text.toStdString() << " in " << step.room;
    EXPECT_EQ(drawn.Text, FittedText(step.font, step.text, step.room)) << step.text.toStdString() << " in " << step.room;
    // Fits holds exactly when the fitting font is the given one, and Shrunk is its opposite. A cut
    // text at smaller - 1 is shrunk and therefore does not fit.
    EXPECT_EQ(drawn.Fits, expected == step.font) << step.text.toStdString() << " in " << step.room;
    EXPECT_EQ(drawn.Shrunk, expected != step.font) << step.text.toStdString() << " in " << step.room;
    EXPECT_EQ(fit.Fits(step.font, step.text, step.room), drawn.Fits) << step.text.toStdString() << " in " << step.room;
  }
}

// ---------------------------------------------------------------- pictures

TEST(ShownTexts, TheMainWindowsPagesInEveryLanguageAreWrittenToTheBuildFolder) {
  // The names follow the tab indices 0 to 3 given to SelectMainTab.
  const char* pages[] = {"general", "dpi", "light", "info"};
  for (const char* id : kShippedLanguages) {
    TWindowSet windows(QString::fromLatin1(id));
    TQUORVCFGMAIN& window = windows.MainWindow();
    window.show();
    // There is one folder per language beside the program folder. mkpath creates any missing
    // levels and succeeds when the folder already exists.
    const QString folder = QStringLiteral(QUORV_PROGRAM_DIR "/../screenshots/languages/%1").arg(QString::fromLatin1(id));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int page = 0; page < 4; ++page) {
      window.SelectMainTab(page);
      // Events are processed so the newly selected tab is laid out and painted before the grab.
      QCoreApplication::processEvents();
      const QImage image = window.grab().toImage();
      // The picture size is fixed, so a language that makes the window grow fails here.
      EXPECT_EQ(image.size(), QSize(801, 638));
      EXPECT_TRUE(image.save(folder + QStringLiteral("/main_form_%1.png").arg(QString::fromLatin1(pages[page]))));
    }
    window.hide();
  }
}

}  // namespace
}  // namespace quorv
