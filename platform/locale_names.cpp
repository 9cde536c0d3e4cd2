#include "platform/locale_names.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace quorv::platform {
namespace {

struct LanguageIdName {
  std::uint16_t id;
  const char* name;
};

// Ids that share their locale with another id differ only in how they sort.
struct SortVariant {
  std::uint16_t id;
  const char* sort;
};
constexpr SortVariant kSortVariants[] = {{0x0c0a, "International Sort"}, {0x040a, "Traditional Sort"}};

// Windows language ids and the locales they name. Primary language in the low ten bits,
// sub-language (the country variant) above them. Where two ids share a locale, the one a
// current system reports comes first: Spanish (Spain) is 0c0a (modern sort), and 040a
// (traditional sort) follows it further down.
constexpr LanguageIdName kLanguageIds[] = {
    {0x0401, "ar_SA"}, {0x0402, "bg_BG"}, {0x0403, "ca_ES"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"},
    {0x0406, "da_DK"}, {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x0c0a, "es_ES"},
    {0x040b, "fi_FI"}, {0x040c, "fr_FR"}, {0x040d, "he_IL"}, {0x040e, "hu_HU"}, {0x040f, "is_IS"},
    {0x0410, "it_IT"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"},
    {0x0415, "pl_PL"}, {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"}, {0x041a, "hr_HR"},
    {0x041b, "sk_SK"}, {0x041c, "sq_AL"}, {0x041d, "sv_SE"}, {0x041e, "th_TH"}, {0x041f, "tr_TR"},
    {0x0420, "ur_PK"}, {0x0421, "id_ID"}, {0x0422, "uk_UA"}, {0x0423, "be_BY"}, {0x0424, "sl_SI"},
    {0x0425, "et_EE"}, {0x0426, "lv_LV"}, {0x0427, "lt_LT"}, {0x0429, "fa_IR"}, {0x042a, "vi_VN"},
    {0x042b, "hy_AM"}, {0x042c, "az_Latn_AZ"}, {0x042d, "eu_ES"}, {0x042f, "mk_MK"}, {0x0436, "af_ZA"},
    {0x0437, "ka_GE"}, {0x0438, "fo_FO"}, {0x0439, "hi_IN"}, {0x043e, "ms_MY"}, {0x043f, "kk_KZ"},
    {0x0440, "ky_KG"}, {0x0441, "sw_KE"}, {0x0443, "uz_Latn_UZ"}, {0x0445, "bn_IN"}, {0x0446, "pa_IN"},
    {0x0447, "gu_IN"}, {0x0449, "ta_IN"}, {0x044a, "te_IN"}, {0x044b, "kn_IN"}, {0x044c, "ml_IN"},
    {0x044e, "mr_IN"}, {0x0450, "mn_MN"}, {0x0452, "cy_GB"}, {0x0456, "gl_ES"}, {0x0461, "ne_NP"},
    {0x0464, "fil_PH"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"}, {0x080a, "es_MX"},
    {0x080c, "fr_BE"}, {0x0810, "it_CH"}, {0x0813, "nl_BE"}, {0x0814, "nn_NO"}, {0x0816, "pt_PT"},
    {0x081a, "sr_Latn_RS"}, {0x081d, "sv_FI"}, {0x0c04, "zh_HK"}, {0x0c07, "de_AT"}, {0x0c09, "en_AU"},
    {0x040a, "es_ES"}, {0x0c0c, "fr_CA"}, {0x0c1a, "sr_Cyrl_RS"}, {0x1004, "zh_SG"}, {0x1007, "de_LU"},
    {0x1009, "en_CA"}, {0x100c, "fr_CH"}, {0x1404, "zh_MO"}, {0x1409, "en_NZ"}, {0x140c, "fr_LU"},
    {0x1809, "en_IE"}, {0x1c09, "en_ZA"}, {0x2c0a, "es_AR"}, {0x3409, "en_PH"}, {0x4009, "en_IN"},
};

// "Serbian (Latin, Serbia)": the script only where the locale name gives one, since that is
// where a language is written in more than one; the sort only where two ids share a locale.
QString LocalizedLanguageNameOf(const LanguageIdName& row, const QLocale& locale) {
  QStringList details;
  if (QString::fromLatin1(row.name).count(u'_') > 1) details << QLocale::scriptToString(locale.script());
  if (locale.territory() != QLocale::AnyTerritory) details << QLocale::territoryToString(locale.territory());
  for (const auto& variant : kSortVariants) {
    if (variant.id == row.id) details << QString::fromLatin1(variant.sort);
  }
  const QString language = QLocale::languageToString(locale.language());
  return details.isEmpty() ? language : language + QStringLiteral(" (") + details.join(QStringLiteral(", ")) + u')';
}

// A locale that Qt does not know falls back to the C locale; such ids are left out.
std::optional<TLocaleEntry> MakeEntry(const LanguageIdName& row) {
  const QLocale locale(QString::fromLatin1(row.name));
  if (locale.language() == QLocale::C || locale == QLocale::c()) return std::nullopt;
  TLocaleEntry entry;
  entry.LanguageId = row.id;
  entry.ShortId = LanguageIdToShortId(row.id);
  entry.LocaleName = QString::fromLatin1(row.name);
  entry.NativeLanguageName = locale.nativeLanguageName();
  entry.HasCountry = locale.territory() != QLocale::AnyTerritory;
  entry.LocalizedLanguageName = LocalizedLanguageNameOf(row, locale);
  return entry;
}

QString NormalizedLocaleName(QString name) {
  name.replace(u'-', u'_');
  const int dot = name.indexOf(u'.');  // "de_DE.UTF-8"
  if (dot >= 0) name.truncate(dot);
  const int at = name.indexOf(u'@');
  if (at >= 0) name.truncate(at);
  return name;
}

}  // namespace

const std::vector<TLocaleEntry>& SupportedLocales() {
  static const std::vector<TLocaleEntry> table = [] {
    std::vector<TLocaleEntry> entries;
    for (const auto& row : kLanguageIds) {
      if (auto entry = MakeEntry(row)) entries.push_back(*entry);
    }
    // Whatever Qt's data makes of two rows, a name that is still shared gets the id, so a
    // translator never sees two languages under one name.
    std::vector<QString> names;
    for (const auto& entry : entries) names.push_back(entry.LocalizedLanguageName);
    for (auto& entry : entries) {
      if (std::count(names.begin(), names.end(), entry.LocalizedLanguageName) > 1)
        entry.LocalizedLanguageName += QStringLiteral(" [") + entry.ShortId + u']';
    }
    return entries;
  }();
  return table;
}

std::optional<std::uint16_t> ParseLanguageId(const QString& text) {
  QString digits = text.trimmed();
  if (digits.startsWith(u"0x", Qt::CaseInsensitive)) digits = digits.mid(2);
  if (digits.isEmpty() || digits.size() > 4) return std::nullopt;
  bool ok = false;
  const uint value = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

QString LanguageIdToShortId(std::uint16_t languageId) {
  return QStringLiteral("%1").arg(languageId, 4, 16, QLatin1Char('0'));
}

std::optional<TLocaleEntry> LocaleOfLanguageId(std::uint16_t languageId) {
  for (const auto& entry : SupportedLocales()) {
    if (entry.LanguageId == languageId) return entry;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> LanguageIdOfLocaleName(const QString& localeName) {
  const QString wanted = NormalizedLocaleName(localeName);
  if (wanted.isEmpty()) return std::nullopt;
  for (const auto& entry : SupportedLocales()) {
    if (entry.LocaleName.compare(wanted, Qt::CaseInsensitive) == 0) return entry.LanguageId;
  }
  // No exact match: Qt's own reading of the name (which fills in script and country).
  const QLocale locale(wanted);
  if (locale.language() == QLocale::C) return std::nullopt;
  for (const auto& entry : SupportedLocales()) {
    const QLocale candidate(entry.LocaleName);
    if (candidate.language() == locale.language() && candidate.territory() == locale.territory() &&
        candidate.script() == locale.script()) {
      return entry.LanguageId;
    }
  }
  for (const auto& entry : SupportedLocales()) {
    if (QLocale(entry.LocaleName).language() == locale.language()) return entry.LanguageId;
  }
  return std::nullopt;
}

std::uint16_t SystemDefaultLanguageId() {
  constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C) return kEnglishUnitedStates;
  return LanguageIdOfLocaleName(system.name()).value_or(kEnglishUnitedStates);
}

QString UserLanguageCode() {
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C) return QStringLiteral("en");
  return QLocale::languageToCode(system.language()).left(2).toLower();
}

}  // namespace quorv::platform
