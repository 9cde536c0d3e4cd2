// The locale layer: Windows language ids, locale names and native names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>

#include "platform/locale_names.h"

namespace quorv::platform {
namespace {

TEST(LocaleNames, LanguageIdsAndLocaleNames) {
  const struct {
    std::uint16_t id;
    const char* shortId;
    const char* locale;
  } cases[] = {{0x0409, "0409", "en_US"}, {0x0407, "0407", "de_DE"}, {0x040c, "040c", "fr_FR"},
               {0x0c0a, "0c0a", "es_ES"}, {0x0804, "0804", "zh_CN"}, {0x0404, "0404", "zh_TW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortId);
    EXPECT_EQ(LanguageIdToShortId(c.id), c.shortId);
    EXPECT_EQ(ParseLanguageId(c.shortId), c.id);
    EXPECT_EQ(ParseLanguageId(QString(c.shortId).toUpper()), c.id);
    EXPECT_EQ(LanguageIdOfLocaleName(c.locale), c.id);
    const auto entry = LocaleOfLanguageId(c.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->LocaleName, c.locale);
    EXPECT_TRUE(entry->HasCountry);
    EXPECT_FALSE(entry->NativeLanguageName.isEmpty());
  }
  EXPECT_EQ(LocaleOfLanguageId(0x0407)->NativeLanguageName, "Deutsch");
  EXPECT_TRUE(LocaleOfLanguageId(0x0804)->NativeLanguageName.contains(QString::fromUtf8("中文")));
  EXPECT_EQ(LanguageIdOfLocaleName("de-DE.UTF-8"), 0x0407);
  EXPECT_EQ(LanguageIdOfLocaleName("de_BE"), 0x0407);  // no exact entry: the language's first
  EXPECT_FALSE(LanguageIdOfLocaleName("xx_YY"));
  for (const char* bad : {"", "12345", "zz", "0x"}) EXPECT_FALSE(ParseLanguageId(bad)) << bad;
  EXPECT_GT(SupportedLocales().size(), 60u);
}

TEST(LocaleNames, EveryListedIdHasANameOfItsOwn) {
  // Two ids may share a locale (Spanish with either sort) or a language and country
  // (Serbian in Latin and in Cyrillic letters); their names must still tell them apart.
  std::map<QString, QString> owners;
  for (const auto& entry : SupportedLocales()) {
    EXPECT_FALSE(entry.LocalizedLanguageName.isEmpty()) << entry.ShortId.toStdString();
    const auto [at, fresh] = owners.emplace(entry.LocalizedLanguageName, entry.ShortId);
    EXPECT_TRUE(fresh) << entry.LocalizedLanguageName.toStdString() << " names both " << at->second.toStdString()
                       << " and " << entry.ShortId.toStdString();
  }
  const struct {
    std::uint16_t id;
    const char* name;
  } cases[] = {{0x0407, "German (Germany)"},
               {0x0c0a, "Spanish (Spain, International Sort)"},
               {0x040a, "Spanish (Spain, Traditional Sort)"},
               {0x081a, "Serbian (Latin, Serbia)"},
               {0x0c1a, "Serbian (Cyrillic, Serbia)"},
               {0x0804, "Chinese (China)"}};
  for (const auto& c : cases) {
    const auto entry = LocaleOfLanguageId(c.id);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->LocalizedLanguageName, c.name);
  }
}

// Qt reads the locale variables once, at the first use of the system locale; so each locale
// is tried in a fresh process of this test binary, started as a death test starts one, and
// the variable set there comes before that first use.
void ExpectSystemLocaleGives(const char* lcAll, std::uint16_t id, const char* code) {
  const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("LC_ALL", lcAll, 1);
        const std::uint16_t gotId = SystemDefaultLanguageId();
        const QString gotCode = UserLanguageCode();
        std::fprintf(stderr, "id %04x code %s\n", gotId, gotCode.toUtf8().constData());
        std::_Exit(gotId == id && gotCode == QLatin1String(code) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "LC_ALL=" << lcAll;
  GTEST_FLAG_SET(death_test_style, savedStyle);
}

TEST(LocaleNames, SystemDefaultFollowsTheProcessLocale) { ExpectSystemLocaleGives("fr_FR.UTF-8", 0x040c, "fr"); }

TEST(LocaleNames, CLocaleGivesUnitedStatesEnglish) { ExpectSystemLocaleGives("C", 0x0409, "en"); }

}  // namespace
}  // namespace quorv::platform
