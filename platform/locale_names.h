#pragma once
// The national-language layer: Windows language ids ("0409"), the locale names they stand
// for ("en_US"), the native language names shown to the user, and the system's default
// language. Windows answers these from its locale database; here the ids come from a fixed
// table of the Windows language ids and the names from Qt's locale data, so only locales
// that this system actually knows are listed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace quorv::platform {

struct TLocaleEntry {
  std::uint16_t LanguageId = 0;  // Windows LANGID, e.g. 0x0409
  QString ShortId;               // four lower-case hexadecimal digits, e.g. "0409"
  QString LocaleName;            // e.g. "en_US"
  QString NativeLanguageName;    // e.g. "English", "Deutsch", "中文"
  // The language with what tells this locale apart from the others of the list, in English:
  // "German (Germany)", "Serbian (Latin, Serbia)", "Spanish (Spain, Traditional Sort)".
  // No two entries of SupportedLocales() share one.
  QString LocalizedLanguageName;
  bool HasCountry = false;       // false for a language-only locale (no abbreviated country)
};

// Every supported locale, in table order; built once.
const std::vector<TLocaleEntry>& SupportedLocales();

// "0409" / "409" / "0x0409" (any case) -> 0x0409; nullopt for anything else.
std::optional<std::uint16_t> ParseLanguageId(const QString& text);

// 0x0409 -> "0409".
QString LanguageIdToShortId(std::uint16_t languageId);

// The entry of a Windows language id, nullopt when no known locale has it.
std::optional<TLocaleEntry> LocaleOfLanguageId(std::uint16_t languageId);

// The Windows language id of a locale name ("de_DE", "de-DE"); when the exact name is not in
// the table, the id of the first locale of the same language. nullopt when unknown.
std::optional<std::uint16_t> LanguageIdOfLocaleName(const QString& localeName);

// The system's default language as a Windows language id: the language of the system locale
// (LC_ALL / LC_MESSAGES / LANG, as Qt reads them), English (United States) when it has none.
std::uint16_t SystemDefaultLanguageId();

// The first two letters of the user's language name in lower case ("en", "de"), which is what
// a program gets when it cuts the user's abbreviated language name down to two letters.
QString UserLanguageCode();

}  // namespace quorv::platform
