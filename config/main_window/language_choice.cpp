/*
 * Decides, apart from any window, which help entry, skin folder and menu font a language code
 * leads to, falling back on "0409" where the language finds nothing. Paths go through
 * ResolvePathIgnoringCase, and the menu font family is one program-wide QString that the language
 * handlers overwrite.
 */
#include "config/main_window/language_choice.h"

#include <QDir>
#include <QFileInfo>

#include "platform/shell_open.h"
#include "ui/image_data_base.h"

namespace quorv {
namespace {

constexpr const char* kEnglish = "0409";
constexpr const char16_t* kChineseFont = u"黑体";

QString FindHelpEntry(const std::vector<std::pair<std::string, std::string>>& helpFiles, const QString& key) {
  // The first key matching without regard to case wins, and an entry with an empty file name
  // counts as not found.
  for (const auto& [language, file] : helpFiles) {
    if (QString::fromStdString(language).compare(key, Qt::CaseInsensitive) == 0) return QString::fromStdString(file);
  }
  return {};
}

// A language names a skin folder only as one plain path part: "", ".", ".." or a name
// holding a separator would move the skin to "images" itself or elsewhere.
bool IsPlainFolderName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

}  // namespace

QString HelpFileValue(const std::vector<std::pair<std::string, std::string>>& helpFiles, const QString& language) {
  // An empty language goes straight to the "0409" entry.
  QString value = language.isEmpty() ? QString() : FindHelpEntry(helpFiles, language);
  if (value.isEmpty()) value = FindHelpEntry(helpFiles, QString::fromLatin1(kEnglish));
  return value;
}

QString HelpOpenTarget(const QString& programFolder, const QString& value) {
  if (value.isEmpty()) return {};
  const QFileInfo file(ResolvePathIgnoringCase(programFolder + u'/' + value));
  // An existing file is returned as its canonical path.
  if (file.isFile()) return file.canonicalFilePath();
  // An address or an absolute path, as the installation wrote it.
  return platform::ShellOpenArgument(value).isEmpty() ? QString() : value;
}

QString SkinFolderForLanguage(const QString& programFolder, const QString& language) {
  if (IsPlainFolderName(language)) {
    const QString folder = ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/") + language);
    // A folder that does not exist falls back on "0409", which is returned without checking that
    // it exists.
    if (QDir(folder).exists()) return folder;
  }
  return ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/") + QString::fromLatin1(kEnglish));
}

QString& ButtonMenuItemFontFamily() {
  // Made once on the first call and handed out by reference, so an assignment to it holds for the
  // rest of the program.
  static QString family = QStringLiteral("FUTURA STD MEDIUM");
  return family;
}

QString MenuFontFamilyForChosenLanguage(const QString& language, const QString& current) {
  if (language == u"0409") return QStringLiteral("Verdana");
  // Unlike the language-event rule below, English here gets Verdana, and "0404" is matched as
  // well.
  if (language == u"0804" || language == u"0404") return QString::fromUtf16(kChineseFont);
  return current;
}

QString MenuFontFamilyForLanguageEvent(const QString& language, const QString& current) {
  if (language == u"0804") return QString::fromUtf16(kChineseFont);
  if (language == u"0409") return QStringLiteral("Tahoma");
  return current;
}

}  // namespace quorv
