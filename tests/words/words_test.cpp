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
      {"block.title", Language::kRussian, {{"number", "2"}, {"total", "37"}}, "Блок 2 из 37"},
      {"block.title", Language::kEnglish, {{"total", "37"}, {"number", "2"}}, "Block 2 of 37"},
      // A name the text lacks is left unused; one without a value stays as written.
      {"block.title", Language::kEnglish, {{"number", "2"}, {"other", "x"}}, "Block 2 of {total}"},
      // A value is put in as it is, its own braces not filled again.
      {"block.title",
       Language::kEnglish,
       {{"number", "{total}"}, {"total", "7"}},
       "Block {total} of 7"},
      // A name the text holds twice gets its value twice.
      {"distance.distance",
       Language::kEnglish,
       {{"minimum", "(3, 1)"}, {"value", "44"}, {"distance", "0.5"}},
       "From the exact minimum (3, 1), where f = 44: distance |x − (3, 1)| = 0.5"},
      {"ending.error",
       Language::kRussian,
       {{"error", ""}},
       "Поиск прерван ошибкой ; показано всё до неё."},
  };
  for (const Case& c : cases) EXPECT_EQ(Say(c.id, c.values, c.language), c.said) << c.id;
}

TEST(Words, AnIdTheCatalogueLacksComesBackAsItself) {
  EXPECT_EQ(Say("block.titel", {{"number", "2"}}), "block.titel");
  EXPECT_EQ(Say("", {}, Language::kEnglish), "");
  EXPECT_EQ(Say("zzz.after.every.id"), "zzz.after.every.id");
}

TEST(Words, LanguagesByTheirCodes) {
  EXPECT_EQ(LanguageOf("en"), Language::kEnglish);
  for (const char* code : {"ru", "", "EN", "english", "de"}) {
    EXPECT_EQ(LanguageOf(code), Language::kRussian) << code;
  }
}

}  // namespace
}  // namespace hj::words
