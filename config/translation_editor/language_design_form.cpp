/*
 * A modal translation editor over a TuiLanguage component: one tab per language, each holding a
 * two-column grid of source texts and translations. The component is either handed in by
 * ShowLanguageDesigner before exec, or made by FormShow at first show, in which case the form owns
 * and deletes it. A grid is tied to its language by the short id in its "Hint" property. Every
 * grid keeps its source column in the component's SourceList order, and the first empty source
 * cell ends a grid's texts. Saving rebuilds the component's tables from the grids and writes them
 * to the program folder; the page buttons move which run of tabs is visible.
 */
#include "config/translation_editor/language_design_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/event_guard.h"
#include "ui/language/ui_language.h"
#include "platform/folders.h"
#include "platform/locale_names.h"

namespace quorv {
namespace {

// Joined to platform::ProgramFolder() by BtnSaveClick.
constexpr const char* kLanguageFileName = "ui.local";
constexpr int kRowsOfLoadedTab = 300;  // spare rows for texts added later
constexpr int kRowsOfAddedTab = 100;
// Rows beyond the source count that RefreshTranslationGrids gives a grid that has become too
// short.
constexpr int kSpareRows = 30;

// A cell that was never set reads as an empty string, so callers treat missing and empty cells
// alike.
QString CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// Items are made lazily on first write; later writes only change their text.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
  QTableWidgetItem* item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    // The source column is read-only; translations are edited in place.
    if (column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
  }
  item->setText(text);
}

}  // namespace

// Fills the combo with the localized locale names, each carrying its ShortId as item data. No
// language is loaded here; that happens in ShowLanguageDesigner or in FormShow.
TuiLanguageDesignForm::TuiLanguageDesignForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TuiLanguageDesignForm"));
  setWindowTitle(QStringLiteral("Translation Editor"));
  resize(930, 508);
  setModal(true);
  BuildControls();
  // FormCreate
  BuildLocaleList();
  for (const TLocaleItem& locale : FLocales) LangCombo->addItem(locale.Name, locale.ShortId);
  // Nothing is selected at first, so BtnAddLanguageClick does nothing until the user picks a
  // language.
  LangCombo->setCurrentIndex(-1);
  uiLanguage1 = new TuiLanguage(this);
}

// A component passed in through ShowLanguageDesigner stays with its caller.
TuiLanguageDesignForm::~TuiLanguageDesignForm() {
  // FormDestroy: a component the editor made for itself goes with it.
  if (FOwnsLang) delete FLang;
}

// One entry per supported locale. It feeds both the combo and LocaleNameOf's tab titles.
void TuiLanguageDesignForm::BuildLocaleList() {
  for (const platform::TLocaleEntry& entry : platform::SupportedLocales())
    FLocales.push_back(TLocaleItem{entry.LocalizedLanguageName, entry.ShortId});
}

void TuiLanguageDesignForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* toolBar = new QWidget(this);
  toolBar->setFixedHeight(35);
  auto* tools = new QHBoxLayout(toolBar);
  tools->setContentsMargins(6, 2, 6, 2);
  tools->addWidget(new QLabel(QStringLiteral("Langs List："), toolBar));
  LangCombo = new QComboBox(toolBar);
  LangCombo->setObjectName(QStringLiteral("LangCombo"));
  LangCombo->setFixedWidth(195);
  LangCombo->setMaxVisibleItems(20);
  tools->addWidget(LangCombo);
  // Creates a button in `parent`, appends it to `row` and returns it, so the handlers can be
  // connected below.
  auto addButton = [&](QWidget* parent, QHBoxLayout* row, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
  };
  BtnAddLanguage = addButton(toolBar, tools, "BtnAddLanguage", "Add Language");
  BtnDelet = addButton(toolBar, tools, "BtnDelet", "Delete Language");
  BtnPrevPage = addButton(toolBar, tools, "BtnPrevPage", "Prev Page");
  BtnNextPage = addButton(toolBar, tools, "BtnNextPage", "Next Page");
  tools->addStretch(1);
  layout->addWidget(toolBar);

  TabControl1 = new QTabWidget(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  layout->addWidget(TabControl1, 1);

  auto* statusBar = new QWidget(this);
  statusBar->setFixedHeight(40);
  auto* status = new QHBoxLayout(statusBar);
  status->setContentsMargins(6, 2, 6, 2);
  status->addWidget(new QLabel(QStringLiteral("Type Text to translate:"), statusBar));
  TBConstText = new QLineEdit(statusBar);
  TBConstText->setObjectName(QStringLiteral("TBConstText"));
  status->addWidget(TBConstText, 1);
  BTNADDConstText = addButton(statusBar, status, "BTNADDConstText", "Add Const Text");
  BTNDELCONSTTEXT = addButton(statusBar, status, "BTNDELCONSTTEXT", "Delete Item From List");
  auto addSpeedButton = [&](const char* name, const char* text) {
    auto* button = new QToolButton(statusBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    status->addWidget(button);
    return button;
  };
  sbtnsavelanguagetofile = addSpeedButton("sbtnsavelanguagetofile", "Save to language file");
  SpeedButton2 = addSpeedButton("SpeedButton2", "Get/Set Text List");
  FStatus = new QLabel(statusBar);
  FStatus->setObjectName(QStringLiteral("TextStatus"));
  FStatus->setProperty("quorvNoTranslate", true);  // file names and reasons are data
  status->addWidget(FStatus);
  layout->addWidget(statusBar);

  // A child dialog that SpeedButton2Click runs modally. Its Save button parses the memo in
  // BtnSaveTextListClick.
  PopupTextList = new QDialog(this);
  PopupTextList->setObjectName(QStringLiteral("PopupTextList"));
  PopupTextList->resize(667, 368);
  auto* popup = new QVBoxLayout(PopupTextList);
  MemoTextList = new QPlainTextEdit(PopupTextList);
  MemoTextList->setObjectName(QStringLiteral("MemoTextList"));
  MemoTextList->setLineWrapMode(QPlainTextEdit::NoWrap);
  popup->addWidget(MemoTextList, 1);
  BtnSaveTextList = new QPushButton(QStringLiteral("Save"), PopupTextList);
  BtnSaveTextList->setObjectName(QStringLiteral("BtnSaveTextList"));
  popup->addWidget(BtnSaveTextList, 0, Qt::AlignRight);

  connect(BtnAddLanguage, &QPushButton::clicked, this, Guarded([this] { BtnAddLanguageClick(); }));
  connect(BtnDelet, &QPushButton::clicked, this, Guarded([this] { BtnDeletClick(); }));
  // The page buttons react to `released` rather than `clicked`, so a page step also happens when
  // the mouse is let go outside the button.
  connect(BtnPrevPage, &QPushButton::released, this, Guarded([this] { BtnPrevPageMouseUp(); }));
  connect(BtnNextPage, &QPushButton::released, this, Guarded([this] { BtnNextPageMouseUp(); }));
  connect(BTNADDConstText, &QPushButton::clicked, this, Guarded([this] { BTNADDConstTextClick(); }));
  connect(BTNDELCONSTTEXT, &QPushButton::clicked, this, Guarded([this] { BTNDELCONSTTEXTClick(); }));
  connect(sbtnsavelanguagetofile, &QToolButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
  connect(SpeedButton2, &QToolButton::clicked, this, Guarded([this] { SpeedButton2Click(); }));
  connect(BtnSaveTextList, &QPushButton::clicked, this, Guarded([this] { BtnSaveTextListClick(); }));
}

// FormShow runs at the first show only; later shows of the same dialog do nothing extra.
void TuiLanguageDesignForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!FShown) {
    FShown = true;
    RunGuarded([this] { FormShow(); });
  }
}

// When ShowLanguageDesigner has already loaded a component, FLang is set and no second one is
// made.
void TuiLanguageDesignForm::FormShow() {
  if (FLang) return;  // opened for a component: its tabs exist already
  // A component of the editor's own; it reads "ui.local" of the program folder itself.
  auto* language = new TuiLanguage(nullptr);
  // Set before the load because the load stores the pointer in FLang first, so the destructor
  // frees it even if loading fails.
  FOwnsLang = true;
  LoadLanguageAndCreateTranslateTabList(language);
}

// ---------------------------------------------------------------- tabs

int TuiLanguageDesignForm::TabCount() const { return TabControl1->count(); }

// Each tab page holds one grid. The result is nullptr for an index with no page.
QTableWidget* TuiLanguageDesignForm::Grid(int index) const {
  QWidget* page = TabControl1->widget(index);
  return page ? page->findChild<QTableWidget*>() : nullptr;
}

// The short id stored at tab creation; empty when there is no grid at that index.
QString TuiLanguageDesignForm::GridLanguage(int index) const {
  const QTableWidget* grid = Grid(index);
  return grid ? grid->property("Hint").toString() : QString();
}

// Compares without case and returns the first match, so "EN" finds a tab made for "en". Returns -1
// when no tab matches.
int TuiLanguageDesignForm::TabIndexOfLanguage(const QString& shortId) const {
  for (int i = 0; i < TabCount(); ++i) {
    if (GridLanguage(i).compare(shortId, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// Returns an empty string for a short id that no supported locale has.
QString TuiLanguageDesignForm::LocaleNameOf(const QString& shortId) const {
  for (const TLocaleItem& locale : FLocales) {
    if (locale.ShortId.compare(shortId, Qt::CaseInsensitive) == 0) return locale.Name;
  }
  return {};
}

QString TuiLanguageDesignForm::StatusText() const { return FStatus->text(); }

void TuiLanguageDesignForm::SetStatus(const QString& text) { FStatus->setText(text); }

// Builds a tab whose grid has `rows` rows and copies in every source text with its translation
// from the component's table. A language with no table (index -1) shows empty translations. The
// new tab becomes current and the visible run of tabs is re-clamped.
int TuiLanguageDesignForm::CreateTranslateTab(const QString& shortId, const QString& title, int rows,
                                              bool sourceWhenMissing) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Layout_") + shortId);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QTableWidget(rows, 2, page);
  grid->setObjectName(QStringLiteral("Grid_") + shortId);
  grid->setProperty("Hint", shortId);
  grid->setToolTip(shortId);
  grid->setProperty("quorvNoTranslate", true);
  grid->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Translation")});
  grid->setColumnWidth(0, 380);
  grid->setColumnWidth(1, 440);
  pageLayout->addWidget(grid);

  const QStringList& sources = FLang->SourceList();
  const int table = FLang->GetLanguageIndexByShortID(shortId);
  for (int k = 0; k < sources.size(); ++k) {
    SetCell(grid, k, 0, sources[k]);
    QString translation = FLang->TranslationIn(table, sources[k]);
    // Only for loaded tabs: an untranslated text starts out showing its source, so saving without
    // edits writes the source as its translation.
    if (translation.isEmpty() && table >= 0 && sourceWhenMissing) translation = sources[k];
    SetCell(grid, k, 1, translation);
  }
  const int index = TabControl1->addTab(page, title);
  TabControl1->setCurrentIndex(index);
  ShowTabWindow();
  return index;
}

// Loaded tabs get the source count plus kRowsOfLoadedTab rows; with 50 sources that is 350 rows.
void TuiLanguageDesignForm::LoadLanguageAndCreateTranslateTabList(TuiLanguage* language) {
  FLang = language;
  if (!FLang) return;
  const int rows = static_cast<int>(FLang->SourceList().size()) + kRowsOfLoadedTab;
  for (const TuiLanguage::TLanguage& entry : FLang->Languages()) {
    if (TabIndexOfLanguage(entry.Name) >= 0) continue;  // a repeated name: the first table counts
    // A language without a known locale keeps a tab under its own name, so that saving
    // does not drop it from the file.
    const QString name = LocaleNameOf(entry.Name);
    CreateTranslateTab(entry.Name, name.isEmpty() ? entry.Name : name, rows, true);
  }
}

// A language that already has a tab is only brought forward. A new tab gets the source count plus
// kRowsOfAddedTab rows and empty translations. The component gets no table for it until a save or
// a pasted text list.
void TuiLanguageDesignForm::BtnAddLanguageClick() {
  if (!FLang || LangCombo->currentIndex() < 0) return;
  const QString shortId = LangCombo->currentData().toString();
  if (const int existing = TabIndexOfLanguage(shortId); existing >= 0) {
    TabControl1->setCurrentIndex(existing);
    ShowTabWindow();
    return;
  }
  const int rows = static_cast<int>(FLang->SourceList().size()) + kRowsOfAddedTab;
  CreateTranslateTab(shortId, LangCombo->currentText(), rows, false);
}

// The page is deleted with its grid, so its edits are lost. Its table stays in the component only
// until the next save, which rebuilds the tables from the remaining tabs. Afterwards the previous
// tab is selected: deleting tab 3 selects tab 2, and deleting tab 0 selects the new tab 0.
void TuiLanguageDesignForm::BtnDeletClick() {
  const int current = TabControl1->currentIndex();
  if (current < 0) return;
  QWidget* page = TabControl1->widget(current);
  TabControl1->removeTab(current);
  delete page;
  if (TabCount() > 0) TabControl1->setCurrentIndex(std::max(0, current - 1));
  ShowTabWindow();
}

// ---------------------------------------------------------------- source texts

void TuiLanguageDesignForm::RefreshTranslationGrids(QTableWidget* fromTable) {
  // Rewrites every grid in the component's current SourceList order. For each text, an edit the
  // grid showed wins; otherwise the component's translation is used, or the source itself when
  // that is empty. A language with no table gets an empty cell.
  if (!FLang) return;
  const QStringList& sources = FLang->SourceList();
  for (int i = 0; i < TabCount(); ++i) {
    QTableWidget* grid = Grid(i);
    // What the grid shows now, so edits not yet saved survive the new row order.
    QHash<QString, QString> shown;
    // For `fromTable` nothing is remembered, so the values just written to the component replace
    // what that grid showed.
    if (grid != fromTable) {
      for (int row = 0; row < grid->rowCount(); ++row) {
        const QString source = CellText(grid, row, 0);
        // Rows after the first empty source are spare rows, not texts.
        if (source.isEmpty()) break;
        shown.insert(source, CellText(grid, row, 1));
      }
    }
    // Grids only grow. With 320 sources and 310 rows, the grid becomes 350 rows.
    if (grid->rowCount() < sources.size()) grid->setRowCount(static_cast<int>(sources.size()) + kSpareRows);
    const int table = FLang->GetLanguageIndexByShortID(GridLanguage(i));
    for (int k = 0; k < sources.size(); ++k) {
      SetCell(grid, k, 0, sources[k]);
      if (const auto kept = shown.constFind(sources[k]); kept != shown.constEnd()) {
        SetCell(grid, k, 1, *kept);
      } else if (table >= 0) {
        const QString translation = FLang->TranslationIn(table, sources[k]);
        SetCell(grid, k, 1, translation.isEmpty() ? sources[k] : translation);
      } else {
        SetCell(grid, k, 1, QString());
      }
    }
    // Clears rows left over after the source list shrank, stopping at the first fully empty row.
    // If 10 texts became 8, rows 8 and 9 are cleared and the empty row 10 ends the loop.
    for (int row = static_cast<int>(sources.size()); row < grid->rowCount(); ++row) {
      if (CellText(grid, row, 0).isEmpty() && CellText(grid, row, 1).isEmpty()) break;
      SetCell(grid, row, 0, QString());
      SetCell(grid, row, 1, QString());
    }
  }
}

// An empty text, or one already in the list (compared with case), is ignored. The refresh then
// places the new text in every grid at its position in the component's list.
void TuiLanguageDesignForm::BTNADDConstTextClick() {
  if (!FLang) return;
  const QString text = TBConstText->text();
  if (text.isEmpty() || FLang->SourceList().contains(text)) return;
  if (!FLang->AddSourceText(text)) {
    SetStatus(QStringLiteral("A text with a line break cannot be translated"));
    return;
  }
  RefreshTranslationGrids();
}

// The text is taken from the current row of the current tab. It is removed from the component and
// from every grid that has an exactly equal source cell.
void TuiLanguageDesignForm::BTNDELCONSTTEXTClick() {
  const int current = TabControl1->currentIndex();
  if (!FLang || current < 0) return;
  const QTableWidget* selected = Grid(current);
  const int row = selected->currentRow();
  if (row < 0) return;
  const QString source = CellText(selected, row, 0);
  if (source.isEmpty()) return;
  FLang->RemoveSourceText(source);
  // Every grid loses the row of that text; the rows below move up one.
  for (int i = 0; i < TabCount(); ++i) {
    QTableWidget* grid = Grid(i);
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QString cell = CellText(grid, r, 0);
      if (cell.isEmpty()) break;
      if (cell == source) {
        grid->removeRow(r);
        // A blank row is appended so each grid keeps its row count.
        grid->insertRow(grid->rowCount());
        break;
      }
    }
  }
}

// Shows the paste dialog with an empty memo. It does not open when there is no tab.
void TuiLanguageDesignForm::SpeedButton2Click() {
  if (TabControl1->currentIndex() < 0) return;
  MemoTextList->clear();
  PopupTextList->exec();
}

// Each line is read as source=translation, split at the first '=': "a=b=c" gives source "a" and
// translation "b=c". A line without '=' gives an empty translation, and lines with an empty source
// are skipped. The pasted sources replace the whole source list in pasted order. Their
// translations go to the current tab's language table, which AddLang makes if needed.
void TuiLanguageDesignForm::BtnSaveTextListClick() {
  const int current = TabControl1->currentIndex();
  if (!FLang || current < 0) return;
  const QString shortId = GridLanguage(current);
  FLang->AddLang(shortId);  // the pasted table acts on the component at once
  const int table = FLang->GetLanguageIndexByShortID(shortId);
  QStringList sources;
  std::vector<std::pair<QString, QString>> entries;
  for (const QString& line : MemoTextList->toPlainText().split(u'\n')) {
    QString text = line;
    if (text.endsWith(u'\r')) text.chop(1);
    const qsizetype equals = text.indexOf(u'=');
    const QString source = equals < 0 ? text : text.left(equals);
    if (source.isEmpty()) continue;
    sources.append(source);
    entries.emplace_back(source, equals < 0 ? QString() : text.mid(equals + 1));
  }
  FLang->SetSourceList(sources);
  for (const auto& [source, translation] : entries) FLang->SetTranslation(table, source, translation);
  // The current grid takes the pasted values, while the other grids keep their unsaved edits.
  RefreshTranslationGrids(Grid(current));
  PopupTextList->accept();
}

// ---------------------------------------------------------------- saving

bool TuiLanguageDesignForm::BtnSaveClick() {
  // Replaces the component's language tables with one table per tab, in tab order. Each table is
  // filled from the grid's rows up to the source count, stopping at the first empty source. Then
  // the file is written and the outcome shown in the status label; the result is true only when
  // the write succeeded.
  if (!FLang) return false;
  FLang->ClearLanguages();
  const int sourceCount = static_cast<int>(FLang->SourceList().size());
  for (int i = 0; i < TabCount(); ++i) {
    const QTableWidget* grid = Grid(i);
    const QString shortId = GridLanguage(i);
    // Tabs never share a short id, because TabIndexOfLanguage guards their creation, so each tab
    // fills its own table.
    FLang->AddLang(shortId);
    const int table = FLang->GetLanguageIndexByShortID(shortId);
    for (int row = 0; row < std::min(sourceCount, grid->rowCount()); ++row) {
      const QString source = CellText(grid, row, 0);
      if (source.isEmpty()) break;
      FLang->SetTranslation(table, source, CellText(grid, row, 1));
    }
  }
  // Written beside and renamed over the old file: a failed write leaves the old one whole.
  const auto file = platform::ProgramFolder() / kLanguageFileName;
  std::string error;
  // On failure the reason is shown and the dialog stays open, so the edits can be saved again.
  if (!FLang->SaveToFile(file, &error)) {
    SetStatus(QStringLiteral("Not saved: ") + QString::fromStdString(error));
    return false;
  }
  SetStatus(QStringLiteral("Saved ") + QString::fromStdString(file.string()));
  // Only an editor opened for a caller's component closes after saving; an editor with its own
  // component stays open.
  if (!FOwnsLang) accept();
  return true;
}

// ---------------------------------------------------------------- paging

void TuiLanguageDesignForm::ShowTabWindow() {
  // Keeps the first visible tab between 0 and TabCount - kTabsShown, so removing tabs never leaves
  // an empty window past the end.
  FFirstShown = std::clamp(FFirstShown, 0, std::max(0, TabCount() - kTabsShown));
  // Tabs outside the window are hidden, not removed, so tab indices and their grids stay the same.
  for (int i = 0; i < TabCount(); ++i)
    TabControl1->setTabVisible(i, i >= FFirstShown && i < FFirstShown + kTabsShown);
}

void TuiLanguageDesignForm::BtnNextPageMouseUp() {
  // Moves forward only while some tab lies beyond the visible window.
  if (TabCount() - FFirstShown > kTabsShown) ++FFirstShown;
  ShowTabWindow();
}

void TuiLanguageDesignForm::BtnPrevPageMouseUp() {
  if (FFirstShown > 0) --FFirstShown;
  ShowTabWindow();
}

// The given component's tabs are built before exec, so FormShow finds FLang set and makes no
// component of its own. With nullptr, the editor makes and owns one at its first show. The call
// returns when the dialog closes.
void ShowLanguageDesigner(TuiLanguage* language) {
  TuiLanguageDesignForm editor;
  if (language) editor.LoadLanguageAndCreateTranslateTabList(language);
  editor.exec();
}

}  // namespace quorv
