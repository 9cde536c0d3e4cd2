#pragma once
// Qt's own texts (the buttons and labels of its file dialogs) in a language of the
// desktop: the system's own dialogs follow the desktop's language, not the program's.
#include <QLocale>

namespace quorv {

// Installs Qt's translations for `locale` on the application, replacing those installed
// before; false when Qt has none for it (its texts then stay in English).
bool InstallQtTranslations(const QLocale& locale);
// Removes them again: Qt's texts are English.
void RemoveQtTranslations();

}  // namespace quorv
