// The texts of the page and the picture, in Russian and in English, from the catalogue the build
// embeds (the translators' files ru.po and en.po beside this header). A text names the values it
// holds in braces: "Блок {number} из {total}".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace hj::words {

enum class Language { kRussian, kEnglish };

// The language of a code: "en" is English; any other code, "ru" and "" among them, is Russian.
Language LanguageOf(std::string_view code);

// The value of a text's {name}.
struct Value {
  std::string_view name;
  std::string_view text;
};

// Text `id` in `language` as the catalogue holds it, its {names} as written; an id the catalogue
// lacks comes back as itself.
std::string_view Text(std::string_view id, Language language = Language::kRussian);

// Text `id` in `language`, each {name} in it replaced by its value; a name without a value stays
// as written. An id the catalogue lacks comes back as itself.
std::string Say(std::string_view id, std::initializer_list<Value> values = {},
                Language language = Language::kRussian);

}  // namespace hj::words
