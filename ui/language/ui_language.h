#pragma once
// TuiLanguage, the language component that both programs place on their windows.
//
// It holds the source list (every text the windows show, in English) and the language list
// (one table per language, lines "source=translation", named by a short id such as "0409").
// At creation it reads "ui.local" from the program folder. Selecting a language with SetLang
// translates every window that owns a language component: the texts, tool tips and tab
// texts of its widgets. Data that the windows show (macro names, list rows, what the user
// types) is never translated.
//
// Each translated text slot of a widget remembers the source text it came from, so switching
// A -> B -> A always translates from the source and never from an earlier translation. A
// program that sets a new text itself is noticed (the shown text no longer matches what the
// walk last put there) and that text becomes the new source.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/language/language_stream.h"

class QWidget;

namespace quorv {

class TuiLanguage : public QObject {
  Q_OBJECT

 public:
  // One language of the list: its name and its table, sorted by code unit.
  struct TLanguage {
    QString Name;
    QStringList Lines;
  };

  // Creates the component for `owner`. A window owner is registered, so language switches
  // reach it; "ui.local" in the program folder is read when it exists (a damaged file is
  // reported on the log and leaves the lists empty).
  explicit TuiLanguage(QObject* owner);
  ~TuiLanguage() override;
  TuiLanguage(const TuiLanguage&) = delete;
  TuiLanguage& operator=(const TuiLanguage&) = delete;

  // --- selected language
  // Selects the table named `value` ("en": the source texts; a name without a table keeps
  // the table in force), translates every registered window, then raises OnLanguageChanged.
  void SetLang(const QString& value);
  const QString& Lang() const { return FLanguageName; }

  // Translation of one text by the selected table: the text itself when it is empty, when no
  // table is selected, or when the table has no non-empty entry for it.
  QString Translate(const QString& text) const;
  // Translate for the program-wide hook (config/translate.h): it also remembers which
  // source each translation came from, so that the window walk takes a text that a window
  // set through the hook back to its source instead of translating it a second time. (A
  // text that a window sets itself later and that equals such a translation is taken back
  // the same way: texts alone cannot tell the two apart.)
  QString TranslateForHook(const QString& text);
  // The source of a text that the hook gave out as a translation; the text itself otherwise.
  QString SourceOfHookText(const QString& shown) const;
  // Forgets every translation the hook gave out (they are program-wide), so that windows
  // built anew in one process (tests) meet a hook that has given out nothing yet.
  static void ForgetHookTextsForTesting();
  // Makes this component the program-wide translation of the hook; when it is destroyed
  // the hook shows texts as they are again.
  void InstallAsTranslateFunction();

  // --- lookups
  int GetLanguageIndexByShortID(const QString& shortId) const;   // -1 when absent
  QString GetLanguageShortIDByIndex(int index) const;            // "" outside the list
  QString GetLanguageLongNameByLangID(const QString& shortId) const;   // native language name
  QString GetLanguageLongNameByShortID(const QString& shortId) const;  // same, locales with a country only
  // The system's default language id as four upper-case hexadecimal digits ("0409").
  static QString GetOSDefaultLang();

  // --- lists
  const QStringList& SourceList() const { return FOriginal; }
  const std::vector<TLanguage>& Languages() const { return FResources; }
  int LanguageCount() const { return static_cast<int>(FResources.size()); }
  // Adds an empty table named `name` unless a table of that name exists (names ignore case).
  void AddLang(const QString& name);
  // Frees all tables; no table is selected afterwards.
  void ClearLanguages();

  // --- editing the lists (the translation editor)
  // Replaces the source list; it is kept sorted by code unit, without repeats.
  void SetSourceList(const QStringList& sources);
  // Adds a source text unless present; false when it was there or cannot be a source (empty
  // or holding a line break, which the stream cannot keep).
  bool AddSourceText(const QString& source);
  void RemoveSourceText(const QString& source);
  // Stores "source=translation" in the table at `languageIndex`, replacing the source's
  // entry; an empty translation removes it. A source holding "=" cannot have an entry (its
  // key would end early and translate another text), so nothing is stored; line breaks in
  // a translation become spaces. False when nothing was stored.
  bool SetTranslation(int languageIndex, const QString& source, const QString& translation);
  // The table's entry for `source` at `languageIndex`, empty when there is none.
  QString TranslationIn(int languageIndex, const QString& source) const;

  // What a language stream holds, each list sorted by code unit.
  struct TLanguageTables {
    QStringList Sources;
    std::vector<TLanguage> Languages;
  };
  // Reads a language file; none, with the reason in `error`, when it cannot be read or is
  // damaged. Touches no component: it may run on any thread.
  static std::optional<TLanguageTables> ReadLanguageFile(const std::filesystem::path& path, std::string* error);

  // Reads a language stream: the source list is replaced, the languages are appended. A
  // damaged stream changes nothing; the reason goes to `error` and LastLoadError().
  bool LoadFromStream(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  bool LoadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
  std::vector<std::uint8_t> SaveToStream() const;
  bool SaveToFile(const std::filesystem::path& path, std::string* error = nullptr) const;
  const std::string& LastLoadError() const { return FLastLoadError; }

  // --- the window walk
  // Walks `form` and every object below it; collects each non-empty source text into
  // `collected` (when given) and, when `apply` is set, shows the translations.
  void TranslateForm(QWidget* form, QStringList* collected, bool apply);

  // One text slot that the walk met: the widget that shows it, which of its texts it is
  // ("text", "toolTip", "placeholder", "windowTitle", "tabText0"...), the source the walk
  // takes it for, and what the widget shows now.
  struct TCollectedText {
    QPointer<QWidget> Holder;
    QString Slot;
    QString Source;
    QString Shown;
  };
  // The walk in collecting mode (nothing is changed): every text slot of `form` and below.
  std::vector<TCollectedText> CollectForm(QWidget* form);

  // --- properties
  bool Active() const { return FActive; }
  // Text collection and the translation editor belong to design time; at run time the
  // switch only keeps its value.
  void SetActive(bool value) { FActive = value; }
  bool ActiveLoadFromFile() const { return false; }
  bool AutoSelect() const { return FAutoSelect; }
  // Stores the flag; true also selects the user's language code ("en" shows the sources).
  void SetAutoSelect(bool value);
  // Class names (without namespace) that the walk leaves to themselves: the skinned menus
  // translate their items when they show them, and the item lists hold data.
  QStringList& SpecialClassName() { return FTranslateSpecialClassList; }
  const QStringList& CustomClassList() const { return FTranslateCustomClassList; }
  void SetCustomClassList(const QStringList& list) { FTranslateCustomClassList = list; }
  const QStringList& TranslatePropertyList() const { return FTranslatePropertyList; }

  // Number of windows that own a language component, program-wide.
  static int uiParentFormCount();

  // Raised for each object whose class is in CustomClassList; the walk does not go below it.
  // Arguments: the object, the collected texts, the visited objects, the owner path, apply.
  std::function<void(QObject* component, QStringList& textList, std::vector<QObject*>& visited,
                     const QString& baseName, bool translate)>
      OnCustomTranslate;
  // Raised after every SetLang with the component, the short id and its native name.
  std::function<void(TuiLanguage* component, const QString& languageShortId, const QString& languageLongName)>
      OnLanguageChanged;

  // The texts that the design-time collection always adds to the source list.
  static const QStringList& FixedSourceTexts();

 private:
  struct WalkState {
    QStringList* collected;
    bool apply;
    std::vector<QObject*> visited;
    std::vector<TCollectedText>* details = nullptr;
  };

  void TranslateComponentTree(QObject* component, WalkState& state, const QString& basePath);
  void TranslateProperties(QObject* component, WalkState& state);
  void TranslateSpecialClass(QObject* component, WalkState& state, const QString& basePath);
  // Translates one text slot of `holder` from its remembered source.
  void TranslateSlot(QObject* holder, const char* slotName, const QString& shown, WalkState& state,
                     const std::function<void(const QString&)>& show);
  const TLanguage* SelectedTable() const;

  void AppendTables(const TLanguageTables& tables);

  bool FActive = false;
  bool FAutoSelect = false;
  QString FLanguageName;
  QStringList FTranslatePropertyList;
  QStringList FTranslateSpecialClassList;
  QStringList FTranslateCustomClassList;
  QStringList FOriginal;
  std::vector<TLanguage> FResources;
  int FSelected = -1;  // index into FResources of the table in force, -1 for the sources
  QPointer<QWidget> FForm;
  std::string FLastLoadError;
};

}  // namespace quorv
