#include "ui/language/ui_language.h"

#include <QAbstractButton>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

#include "ui/language/program_language_file.h"
#include "ui/language/translate.h"
#include "platform/atomic_file.h"
#include "platform/locale_names.h"

namespace quorv {
namespace {

// The windows that own a language component, program-wide: a language switch translates
// all of them, whichever component it was made on.
std::vector<QPointer<QWidget>>& RegisteredForms() {
  static std::vector<QPointer<QWidget>> forms;
  return forms;
}

QString ClassNameOf(const QObject* object) {
  QString name = QString::fromLatin1(object->metaObject()->className());
  const int colon = name.lastIndexOf(u':');
  return colon >= 0 ? name.mid(colon + 1) : name;
}

QStringList ToQStringList(const std::vector<std::u16string>& lines) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& line : lines) list.append(QString::fromStdU16String(line));
  return list;
}

std::vector<std::u16string> ToU16Lines(const QStringList& list) {
  std::vector<std::u16string> lines;
  lines.reserve(static_cast<std::size_t>(list.size()));
  for (const auto& line : list) lines.push_back(line.toStdU16String());
  return lines;
}

QStringList SortedLines(const std::vector<std::u16string>& lines) {
  auto sorted = lines;
  SortLanguageLines(sorted);
  return ToQStringList(sorted);
}

// Translation given out by the hook -> its source. Program-wide like the hook itself: a
// walk started by any window's component (every registered window is walked) must take a
// text that the hook translated back to its source.
QHash<QString, QString>& HookSources() {
  static QHash<QString, QString> sources;
  return sources;
}

// Names of the dynamic properties that keep a slot's source and what the walk last showed.
QByteArray SourceProperty(const char* slot) { return QByteArray("quorvSource_") + slot; }
QByteArray ShownProperty(const char* slot) { return QByteArray("quorvShown_") + slot; }

}  // namespace

TuiLanguage::TuiLanguage(QObject* owner) : QObject(owner) {
  FTranslatePropertyList = {QStringLiteral("Caption"), QStringLiteral("Hint")};
  FTranslateSpecialClassList = {QStringLiteral("TMenuItem"),  QStringLiteral("TTabControl"),
                                QStringLiteral("TTabSheet"),  QStringLiteral("TListView"),
                                QStringLiteral("TTreeView"),  QStringLiteral("TStatusBar"),
                                QStringLiteral("TComboBoxEx"), QStringLiteral("TuiMenuEx")};
  auto* form = qobject_cast<QWidget*>(owner);
  if (form) {
    FForm = form;
    RegisteredForms().emplace_back(form);
  }
  const std::shared_ptr<const TProgramLanguageFile> file = ProgramLanguageFile();
  if (file->Found) {
    ClearLanguages();
    if (file->Tables) {
      AppendTables(*file->Tables);
    } else {
      FLastLoadError = file->Error;
      qWarning().noquote() << QString::fromStdString(file->Error);
    }
  }
}

TuiLanguage::~TuiLanguage() {
  // Only the registration is removed here; the form itself may already be half destroyed.
  auto& forms = RegisteredForms();
  auto mine = std::find_if(forms.begin(), forms.end(), [this](const QPointer<QWidget>& f) {
    return f.isNull() ? FForm.isNull() : f == FForm;
  });
  if (mine != forms.end()) forms.erase(mine);
}

int TuiLanguage::uiParentFormCount() { return static_cast<int>(RegisteredForms().size()); }

const QStringList& TuiLanguage::FixedSourceTexts() {
  static const QStringList texts = {
      QStringLiteral("Down"),           QStringLiteral("Up"),
      QStringLiteral("ms"),             QStringLiteral("Mouse Click"),
      QStringLiteral("Mouse Right Click"), QStringLiteral("Mouse Middle Click"),
      QStringLiteral("Backward(Mouse)"), QStringLiteral("Forward(Mouse)"),
      QStringLiteral("Wheel up(Mouse)"), QStringLiteral("Wheel Down(Mouse)")};
  return texts;
}

// ---------------------------------------------------------------- selection and lookups

const TuiLanguage::TLanguage* TuiLanguage::SelectedTable() const {
  if (FSelected < 0 || FSelected >= LanguageCount()) return nullptr;
  return &FResources[static_cast<std::size_t>(FSelected)];
}

void TuiLanguage::SetLang(const QString& value) {
  if (value.compare(u"en", Qt::CaseInsensitive) == 0) {
    FSelected = -1;
  } else {
    const int index = GetLanguageIndexByShortID(value);
    if (index >= 0) FSelected = index;  // a name without a table keeps the table in force
  }
  FLanguageName = value;
  for (const auto& form : std::vector<QPointer<QWidget>>(RegisteredForms())) {
    if (form) TranslateForm(form, nullptr, true);
  }
  if (OnLanguageChanged) OnLanguageChanged(this, value, GetLanguageLongNameByLangID(value));
}

QString TuiLanguage::Translate(const QString& text) const {
  const TLanguage* table = SelectedTable();
  // A text holding "=" can never match: a line's key ends at its first "=".
  if (text.isEmpty() || !table || text.contains(u'=')) return text;
  // The lines are sorted by code unit, so the lines of one key stand together from
  // "key=" on, and the first of them is the one that counts.
  const QString prefix = text + u'=';
  const auto line = std::lower_bound(table->Lines.begin(), table->Lines.end(), prefix);
  if (line == table->Lines.end() || !line->startsWith(prefix)) return text;
  const QString translation = line->mid(prefix.size());
  return translation.isEmpty() ? text : translation;
}

QString TuiLanguage::TranslateForHook(const QString& text) {
  const QString translated = Translate(text);
  if (translated != text) HookSources().insert(translated, text);
  return translated;
}

QString TuiLanguage::SourceOfHookText(const QString& shown) const { return HookSources().value(shown, shown); }

void TuiLanguage::ForgetHookTextsForTesting() { HookSources().clear(); }

void TuiLanguage::InstallAsTranslateFunction() {
  SetTranslateFunction([language = QPointer<TuiLanguage>(this)](const QString& text) {
    return language ? language->TranslateForHook(text) : text;
  });
}

int TuiLanguage::GetLanguageIndexByShortID(const QString& shortId) const {
  for (std::size_t i = 0; i < FResources.size(); ++i) {
    if (FResources[i].Name.compare(shortId, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

QString TuiLanguage::GetLanguageShortIDByIndex(int index) const {
  if (index < 0 || index >= LanguageCount()) return {};
  return FResources[static_cast<std::size_t>(index)].Name;
}

QString TuiLanguage::GetLanguageLongNameByLangID(const QString& shortId) const {
  for (const auto& entry : platform::SupportedLocales()) {
    if (entry.ShortId.compare(shortId, Qt::CaseInsensitive) == 0) return entry.NativeLanguageName;
  }
  return {};
}

QString TuiLanguage::GetLanguageLongNameByShortID(const QString& shortId) const {
  for (const auto& entry : platform::SupportedLocales()) {
    if (entry.HasCountry && entry.ShortId.compare(shortId, Qt::CaseInsensitive) == 0) {
      return entry.NativeLanguageName;
    }
  }
  return {};
}

QString TuiLanguage::GetOSDefaultLang() {
  return platform::LanguageIdToShortId(platform::SystemDefaultLanguageId()).toUpper();
}

void TuiLanguage::SetAutoSelect(bool value) {
  FAutoSelect = value;
  if (value) SetLang(platform::UserLanguageCode());
}

// ---------------------------------------------------------------- lists and streams

void TuiLanguage::AddLang(const QString& name) {
  if (GetLanguageIndexByShortID(name) >= 0) return;
  FResources.push_back(TLanguage{name, {}});
}

void TuiLanguage::ClearLanguages() {
  FResources.clear();
  FSelected = -1;
}

void TuiLanguage::SetSourceList(const QStringList& sources) {
  std::vector<std::u16string> lines;
  for (const QString& source : sources) {
    if (!source.isEmpty() && !source.contains(u'\r') && !source.contains(u'\n')) lines.push_back(source.toStdU16String());
  }
  FOriginal = SortedLines(lines);
}

bool TuiLanguage::AddSourceText(const QString& source) {
  if (source.isEmpty() || source.contains(u'\r') || source.contains(u'\n')) return false;
  const auto at = std::lower_bound(FOriginal.begin(), FOriginal.end(), source);
  if (at != FOriginal.end() && *at == source) return false;
  FOriginal.insert(at, source);
  return true;
}

void TuiLanguage::RemoveSourceText(const QString& source) { FOriginal.removeAll(source); }

bool TuiLanguage::SetTranslation(int languageIndex, const QString& source, const QString& translation) {
  if (languageIndex < 0 || languageIndex >= LanguageCount()) return false;
  if (source.isEmpty() || source.contains(u'=') || source.contains(u'\r') || source.contains(u'\n')) return false;
  QStringList& lines = FResources[static_cast<std::size_t>(languageIndex)].Lines;
  const QString prefix = source + u'=';
  auto first = std::lower_bound(lines.begin(), lines.end(), prefix);
  auto last = first;
  while (last != lines.end() && last->startsWith(prefix)) ++last;
  const auto at = lines.erase(first, last);
  if (translation.isEmpty()) return false;
  QString text = translation;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  lines.insert(at, prefix + text);
  return true;
}

QString TuiLanguage::TranslationIn(int languageIndex, const QString& source) const {
  if (languageIndex < 0 || languageIndex >= LanguageCount() || source.contains(u'=')) return {};
  const QStringList& lines = FResources[static_cast<std::size_t>(languageIndex)].Lines;
  const QString prefix = source + u'=';
  const auto line = std::lower_bound(lines.begin(), lines.end(), prefix);
  if (line == lines.end() || !line->startsWith(prefix)) return {};
  return line->mid(prefix.size());
}

namespace {

std::optional<TuiLanguage::TLanguageTables> ParseLanguageStream(std::span<const std::uint8_t> bytes,
                                                                std::string* error) {
  auto data = ReadLanguageStream(bytes, error);
  if (!data) return std::nullopt;
  TuiLanguage::TLanguageTables tables;
  tables.Sources = SortedLines(data->Sources);
  for (const auto& table : data->Languages) {
    tables.Languages.push_back(TuiLanguage::TLanguage{QString::fromStdU16String(table.Name), SortedLines(table.Lines)});
  }
  return tables;
}

}  // namespace

std::optional<TuiLanguage::TLanguageTables> TuiLanguage::ReadLanguageFile(const std::filesystem::path& path,
                                                                          std::string* error) {
  std::string reason;
  const auto bytes = platform::ReadWholeFile(path, &reason);
  std::optional<TLanguageTables> tables;
  if (bytes && !(tables = ParseLanguageStream(*bytes, &reason))) reason = path.string() + ": " + reason;
  if (!tables && error) *error = reason;
  return tables;
}

void TuiLanguage::AppendTables(const TLanguageTables& tables) {
  FLastLoadError.clear();
  FOriginal = tables.Sources;
  FResources.insert(FResources.end(), tables.Languages.begin(), tables.Languages.end());
}

bool TuiLanguage::LoadFromStream(std::span<const std::uint8_t> bytes, std::string* error) {
  std::string reason;
  const auto tables = ParseLanguageStream(bytes, &reason);
  if (!tables) {
    FLastLoadError = reason;
    if (error) *error = reason;
    return false;
  }
  AppendTables(*tables);
  return true;
}

bool TuiLanguage::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  std::string reason;
  const auto tables = ReadLanguageFile(path, &reason);
  if (!tables) {
    FLastLoadError = reason;
    if (error) *error = reason;
    return false;
  }
  AppendTables(*tables);
  return true;
}

std::vector<std::uint8_t> TuiLanguage::SaveToStream() const {
  TLanguageStreamData data;
  data.Sources = ToU16Lines(FOriginal);
  for (const auto& language : FResources) {
    data.Languages.push_back(TLanguageTable{language.Name.toStdU16String(), ToU16Lines(language.Lines)});
  }
  return WriteLanguageStream(data);
}

bool TuiLanguage::SaveToFile(const std::filesystem::path& path, std::string* error) const {
  return platform::WriteFileAtomically(path, SaveToStream(), error);
}

// ---------------------------------------------------------------- the window walk

void TuiLanguage::TranslateForm(QWidget* form, QStringList* collected, bool apply) {
  if (!form) return;
  WalkState state{collected, apply, {form}};
  TranslateComponentTree(form, state, ClassNameOf(form));
}

std::vector<TuiLanguage::TCollectedText> TuiLanguage::CollectForm(QWidget* form) {
  std::vector<TCollectedText> details;
  if (!form) return details;
  WalkState state{nullptr, false, {form}, &details};
  TranslateComponentTree(form, state, ClassNameOf(form));
  return details;
}

void TuiLanguage::TranslateComponentTree(QObject* component, WalkState& state, const QString& basePath) {
  TranslateProperties(component, state);
  const auto* widget = qobject_cast<QWidget*>(component);
  const bool isForm = widget && widget->isWindow();
  const QString childPath = isForm ? basePath : basePath + u'.' + component->objectName();
  // A copy: a custom handler may create or delete children while we walk.
  const QObjectList children = component->children();
  for (QObject* child : children) {
    const QString className = ClassNameOf(child);
    if (FTranslateSpecialClassList.contains(className)) {
      TranslateSpecialClass(child, state, childPath);
      continue;
    }
    if (FTranslateCustomClassList.contains(className)) {
      if (OnCustomTranslate) {
        QStringList scratch;
        QStringList& texts = state.collected ? *state.collected : scratch;
        OnCustomTranslate(child, texts, state.visited, childPath, state.apply);
      }
      continue;
    }
    if (std::find(state.visited.begin(), state.visited.end(), child) != state.visited.end()) continue;
    state.visited.push_back(child);
    TranslateComponentTree(child, state, childPath);
  }
}

void TuiLanguage::TranslateSpecialClass(QObject*, WalkState&, const QString&) {
  // The special classes keep their texts: the skinned menus translate their items whenever
  // they show them, and the item lists of the other classes hold the user's data.
}

void TuiLanguage::TranslateSlot(QObject* holder, const char* slotName, const QString& shown, WalkState& state,
                                const std::function<void(const QString&)>& show) {
  // An empty slot (most controls have no hint and no screen-reader name) has nothing to
  // translate and no remembered source: the walk only ever remembers a non-empty text.
  if (shown.isEmpty()) return;
  const QVariant source = holder->property(SourceProperty(slotName));
  const QVariant lastShown = holder->property(ShownProperty(slotName));
  // The remembered source holds only while the slot still shows what the walk put there;
  // a text set by the program since then is the new source.
  // A text that went through the translation hook is taken back to its source, so it is
  // never translated twice (a translation may itself be a source text of the table).
  const QString text =
      source.isValid() && lastShown.toString() == shown ? source.toString() : HookSources().value(shown, shown);
  if (text.isEmpty()) return;
  if (state.collected) state.collected->append(text);
  if (state.details) {
    state.details->push_back(
        TCollectedText{qobject_cast<QWidget*>(holder), QString::fromLatin1(slotName), text, shown});
  }
  if (!state.apply) return;
  const QString translated = Translate(text);
  if (translated.isEmpty()) return;
  if (translated != shown) show(translated);
  holder->setProperty(SourceProperty(slotName), text);
  holder->setProperty(ShownProperty(slotName), translated);
}

void TuiLanguage::TranslateProperties(QObject* component, WalkState& state) {
  auto* widget = qobject_cast<QWidget*>(component);
  // Only widgets carry texts that the windows show; a widget may opt out, for example one
  // that shows a macro name that happens to equal a source text.
  if (!widget || widget->property("quorvNoTranslate").toBool()) return;

  // "Caption": the text that the control shows as its label.
  if (widget->isWindow()) {
    TranslateSlot(widget, "windowTitle", widget->windowTitle(), state,
                  [widget](const QString& t) { widget->setWindowTitle(t); });
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    TranslateSlot(button, "text", button->text(), state, [button](const QString& t) { button->setText(t); });
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    TranslateSlot(label, "text", label->text(), state, [label](const QString& t) { label->setText(t); });
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    TranslateSlot(group, "title", group->title(), state, [group](const QString& t) { group->setTitle(t); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // What is typed is data; only the grey hint text belongs to the window.
    TranslateSlot(edit, "placeholder", edit->placeholderText(), state,
                  [edit](const QString& t) { edit->setPlaceholderText(t); });
  } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    for (int i = 0; i < tabs->count(); ++i) {
      const QByteArray textSlot = "tabText" + QByteArray::number(i);
      const QByteArray tipSlot = "tabToolTip" + QByteArray::number(i);
      TranslateSlot(tabs, textSlot.constData(), tabs->tabText(i), state,
                    [tabs, i](const QString& t) { tabs->setTabText(i, t); });
      TranslateSlot(tabs, tipSlot.constData(), tabs->tabToolTip(i), state,
                    [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
    }
  }

  // "Hint": the tool tip.
  TranslateSlot(widget, "toolTip", widget->toolTip(), state, [widget](const QString& t) { widget->setToolTip(t); });
  // What a screen reader says of the control: its name and its own hint, when set.
  TranslateSlot(widget, "accessibleName", widget->accessibleName(), state,
                [widget](const QString& t) { widget->setAccessibleName(t); });
  TranslateSlot(widget, "accessibleDescription", widget->accessibleDescription(), state,
                [widget](const QString& t) { widget->setAccessibleDescription(t); });
}

}  // namespace quorv
