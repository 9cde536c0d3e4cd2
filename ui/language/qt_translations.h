#pragma once
// Qt's own texts (the buttons, labels and columns of its file dialogs) and the locale its
// dialogs describe files in. They follow the program's language, as every other text of
// the program does, whatever language the desktop session speaks.
#include <QLocale>
#include <QString>

namespace quorv {

// Qt's texts and the program's default locale in the language of `shortId` ("0407"): the
// locale that id names ("de_DE") becomes the default, and Qt's translations for it are
// installed. An id without a locale (or empty) leaves Qt's texts English and the default
// locale the desktop's.
void ApplyLanguageToQt(const QString& shortId);
// Back as a program starts: Qt's texts English, the desktop's locale.
void ResetQtLanguage();

// Installs Qt's translations for `locale` on the application, replacing those installed
// before; false when Qt has none for it (its texts then stay in English).
bool InstallQtTranslations(const QLocale& locale);
// Removes them again: Qt's texts are English.
void RemoveQtTranslations();

}  // namespace quorv
