#pragma once
// TuiLanguageDesignForm, the translation editor: one tab per language of a language
// component, each with a grid of the source texts and their translations; it adds and
// removes languages and source texts, takes pasted "source=translation" lines, and writes
// everything to "ui.local" in the program folder. A design-time tool: the programs never
// open it while they run; the program `translation-editor` does.
#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace quorv {

class TuiLanguage;

class TuiLanguageDesignForm : public QDialog {
  Q_OBJECT
 public:
  // FormCreate: the locale list and the language choice are built here.
  explicit TuiLanguageDesignForm(QWidget* parent = nullptr);
  ~TuiLanguageDesignForm() override;  // FormDestroy

  // One locale of the editor's list: its name with the country ("German (Germany)") and
  // its short id.
  struct TLocaleItem {
    QString Name;
    QString ShortId;
  };

  // Builds one tab per language of `language`, which becomes the component being edited.
  void LoadLanguageAndCreateTranslateTabList(TuiLanguage* language);

  // ---- handlers
  void FormShow();
  void BtnAddLanguageClick();
  void BtnDeletClick();
  void BTNADDConstTextClick();
  void BTNDELCONSTTEXTClick();
  // False (the reason in the status line) when the file could not be written.
  bool BtnSaveClick();
  void SpeedButton2Click();
  void BtnSaveTextListClick();
  void BtnPrevPageMouseUp();
  void BtnNextPageMouseUp();

  // ---- state the tests and the handlers read
  TuiLanguage* Lang() const { return FLang; }
  bool OwnsLang() const { return FOwnsLang; }
  const std::vector<TLocaleItem>& Locales() const { return FLocales; }
  int TabCount() const;
  int FirstShownTab() const { return FFirstShown; }
  // The grid of tab `index` and the language it edits (the grid's Hint).
  QTableWidget* Grid(int index) const;
  QString GridLanguage(int index) const;
  int TabIndexOfLanguage(const QString& shortId) const;
  QString StatusText() const;

  // ---- controls
  QComboBox* LangCombo = nullptr;
  QPushButton* BtnAddLanguage = nullptr;
  QPushButton* BtnDelet = nullptr;
  QPushButton* BtnPrevPage = nullptr;
  QPushButton* BtnNextPage = nullptr;
  QTabWidget* TabControl1 = nullptr;
  QDialog* PopupTextList = nullptr;
  QPlainTextEdit* MemoTextList = nullptr;
  QPushButton* BtnSaveTextList = nullptr;
  QLineEdit* TBConstText = nullptr;
  QPushButton* BTNADDConstText = nullptr;
  QPushButton* BTNDELCONSTTEXT = nullptr;
  QToolButton* sbtnsavelanguagetofile = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  TuiLanguage* uiLanguage1 = nullptr;  // the editor's own texts follow the program's language

  static constexpr int kTabsShown = 8;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildLocaleList();
  // A tab for `shortId` titled `title`, with `rows` rows; column 1 from the component's
  // table of that name, or the source itself (`sourceWhenMissing`), or empty.
  int CreateTranslateTab(const QString& shortId, const QString& title, int rows, bool sourceWhenMissing);
  // Rewrites every grid from the source list. A grid keeps the translations it shows for
  // the sources that stay (unsaved edits are not lost); `fromTable` takes its table's.
  void RefreshTranslationGrids(QTableWidget* fromTable = nullptr);
  void ShowTabWindow();
  QString LocaleNameOf(const QString& shortId) const;
  void SetStatus(const QString& text);

  TuiLanguage* FLang = nullptr;
  bool FOwnsLang = false;
  bool FShown = false;
  std::vector<TLocaleItem> FLocales;
  // Kept per window: a new editor starts with no tabs from the first position.
  int FFirstShown = 0;
  QLabel* FStatus = nullptr;
};

// Opens the editor modally for `language` (nullptr: the editor reads "ui.local" into a
// component of its own) and frees it when it closes.
void ShowLanguageDesigner(TuiLanguage* language);

}  // namespace quorv
