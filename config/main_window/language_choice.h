#pragma once
// What the main window's language choice, help button and web link decide, apart from the
// window: which help entry and file belong to a language, which skin folder a language
// uses, and which font family the button-function menu takes after a language change.
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

// The "HelpFiles" entry whose key is `language` (ignoring case), else that of "0409",
// else an empty text.
QString HelpFileValue(const std::vector<std::pair<std::string, std::string>>& helpFiles, const QString& language);

// What the help button opens for the entry `value`: the program folder's file of that name
// ("\" separators and case of the stored name do not matter) when it exists, else the
// value itself when it is an address or the absolute path of an existing file. Empty when
// the value names nothing to open (a missing file, a relative name of none).
QString HelpOpenTarget(const QString& programFolder, const QString& value);

// The skin folder of a language: "<program>/images/<language>" when the language is a plain
// folder name and that folder exists, else the English skin "<program>/images/0409". An
// empty or path-like name never points the skin at "images" itself or outside it.
QString SkinFolderForLanguage(const QString& programFolder, const QString& language);

// The item font family of the button-function menu (UIMENUEX1), program-wide; the menu
// takes it when it builds its items. Starts as the menu's own font.
QString& ButtonMenuItemFontFamily();

// The family after choosing `language` in the language box: "Verdana" for "0409",
// "黑体" for "0804" and "0404"; any other language keeps `current`.
QString MenuFontFamilyForChosenLanguage(const QString& language, const QString& current);

// The same rule of the component's language event: "Tahoma" for "0409", "黑体" for "0804".
QString MenuFontFamilyForLanguageEvent(const QString& language, const QString& current);

}  // namespace quorv
