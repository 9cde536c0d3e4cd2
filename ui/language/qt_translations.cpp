#include "ui/language/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace quorv {
namespace {

std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

bool InstallQtTranslations(const QLocale& locale) {
  RemoveQtTranslations();
  auto translator = std::make_unique<QTranslator>();
  // "qtbase" holds the texts of the widgets and dialogs; the desktop's list of languages is
  // tried in its order, down to the bare language ("de_AT" finds "de"). Qt reads them from
  // its own installation, which only the system's administrator can change: not through
  // the checked read of the files a user can put something in place of.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  Installed() = std::move(translator);
  return true;
}

void RemoveQtTranslations() {
  if (!Installed()) return;
  QCoreApplication::removeTranslator(Installed().get());
  Installed().reset();
}

}  // namespace quorv
