// The locale layer: Windows language ids, locale names and native names.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(LocaleNames, SystemDefaultFollowsTheProcessLocale) {
  // Qt reads the locale variables once, at the first use of the system locale; every test
  // case runs in its own process, so setting them first is enough.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(SystemDefaultLanguageId(), 0x040c);
  EXPECT_EQ(UserLanguageCode(), "fr");
}

TEST(LocaleNames, CLocaleGivesUnitedStatesEnglish) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(SystemDefaultLanguageId(), 0x0409);
  EXPECT_EQ(UserLanguageCode(), "en");
}

}  // namespace
}  // namespace quorv::platform
