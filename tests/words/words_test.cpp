// The catalogue's texts by id and language, with their values put in.
#include "words/words.h"

#include <gtest/gtest.h>

#include <string>

#include "words/catalogue.h"

namespace hj::words {
namespace {

TEST(Words, EveryEntryIsFoundInEachLanguageAsWritten) {
  ASSERT_FALSE(catalogue::kEntries.empty());
  for (const catalogue::Entry& entry : catalogue::kEntries) {
    // Without values a text's {names} stay as written, so the text comes back whole.
    EXPECT_EQ(Say(entry.id, {}, Language::kRussian), entry.russian) << entry.id;
    EXPECT_EQ(Say(entry.id, {}, Language::kEnglish), entry.english) << entry.id;
    EXPECT_EQ(Say(entry.id), entry.russian) << entry.id << ": Russian is the default";
    EXPECT_EQ(Text(entry.id, Language::kEnglish), entry.english) << entry.id;
  }
}

TEST(Words, ValuesGoWhereTheyAreNamed) {
  struct Case {
    const char* id;
    Language language;
    std::initializer_list<Value> values;
    std::string said;
  };
  const Case cases[] = {
      {"thinning.none", Language::kRussian, {{"total", "37"}}, "Показаны все блоки прогона: 37."},
      {"thinning.none",
       Language::kEnglish,
       {{"total", "37"}},
       "All the blocks of the run are shown: 37."},
      // A name the text lacks is left unused; one without a value stays as written.
      {"picture.unusedVariables",
       Language::kEnglish,
       {{"first", "x3"}, {"other", "x"}},
       "The variables x3 … {last} do not enter f; the picture shows x1 and x2 only."},
      // A value is put in as it is, its own braces not filled again.
      {"picture.unusedVariables",
       Language::kEnglish,
       {{"first", "{last}"}, {"last", "x5"}},
       "The variables {last} … x5 do not enter f; the picture shows x1 and x2 only."},
      // A name the text holds twice gets its value twice.
      {"picture.distance",
       Language::kEnglish,
       {{"minimum", "(3, 1)"}, {"value", "44"}, {"distance", "0.5"}, {"difference", "0"}},
       "From the exact minimum (3, 1), where f = 44: distance |x − (3, 1)| = 0.5, difference f − "
       "44 "
       "= 0."},
      {"ending.error",
       Language::kRussian,
       {{"error", ""}},
       "Поиск прерван ошибкой ; показано всё до неё."},
  };
  for (const Case& c : cases) EXPECT_EQ(Say(c.id, c.values, c.language), c.said) << c.id;
}

TEST(Words, AnIdTheCatalogueLacksComesBackAsItself) {
  EXPECT_EQ(Say("thinning.al", {{"total", "2"}}), "thinning.al");
  EXPECT_EQ(Say("", {}, Language::kEnglish), "");
  EXPECT_EQ(Say("zzz.after.every.id"), "zzz.after.every.id");
  EXPECT_EQ(Text("aaa.before.every.id", Language::kEnglish), "aaa.before.every.id");
}

TEST(Words, LanguagesByTheirCodes) {
  EXPECT_EQ(LanguageOf("en"), Language::kEnglish);
  for (const char* code : {"ru", "", "EN", "english", "de"}) {
    EXPECT_EQ(LanguageOf(code), Language::kRussian) << code;
  }
}

}  // namespace
}  // namespace hj::words
