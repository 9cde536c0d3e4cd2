#include "ui/language/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <optional>

#include "platform/locale_names.h"

namespace quorv {
namespace {

std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

std::optional<QLocale> LocaleOfShortId(const QString& shortId) {
  const std::optional<std::uint16_t> id = platform::ParseLanguageId(shortId);
  if (!id) return std::nullopt;
  const std::optional<platform::TLocaleEntry> entry = platform::LocaleOfLanguageId(*id);
  if (!entry) return std::nullopt;
  return QLocale(entry->LocaleName);
}

}  // namespace

void ApplyLanguageToQt(const QString& shortId) {
  const std::optional<QLocale> locale = LocaleOfShortId(shortId);
  if (!locale) {
    ResetQtLanguage();
    return;
  }
  // The default locale names the file types in the dialogs ("Verzeichnis", "unbekannt"),
  // and every dialog made from now on takes it.
  QLocale::setDefault(*locale);
  InstallQtTranslations(*locale);
}

void ResetQtLanguage() {
  RemoveQtTranslations();
  QLocale::setDefault(QLocale::system());
}

bool InstallQtTranslations(const QLocale& locale) {
  RemoveQtTranslations();
  auto translator = std::make_unique<QTranslator>();
  // "qtbase" holds the texts of the widgets and dialogs; the locale's languages are tried
  // in their order, down to the bare language ("de_AT" finds "de"). Qt reads them from its
  // own installation, which only the system's administrator can change: not through the
  // checked read of the files a user can put something in place of.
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
