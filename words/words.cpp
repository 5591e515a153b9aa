/*
 * Finds a text by binary search in the catalogue's id-sorted table, then fills its {names} in one
 * pass from left to right.
 */
#include "words/words.h"

#include <algorithm>

#include "words/catalogue.h"

namespace hj::words {

Language LanguageOf(std::string_view code) {
  return code == "en" ? Language::kEnglish : Language::kRussian;
}

std::string_view Text(std::string_view id, Language language) {
  const auto& entries = catalogue::kEntries;
  const auto at = std::lower_bound(
      entries.begin(), entries.end(), id,
      [](const catalogue::Entry& entry, std::string_view key) { return entry.id < key; });
  // The search stops at the first id not below the key, which may be another id. A missing id's
  // view is of the caller's own characters and lives no longer than they do.
  if (at == entries.end() || at->id != id) return id;
  return language == Language::kEnglish ? at->english : at->russian;
}

std::string Say(std::string_view id, std::initializer_list<Value> values, Language language) {
  const std::string_view text = Text(id, language);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  while (from < text.size()) {
    const size_t open = text.find('{', from);
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out += text.substr(from, open - from);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto value =
        std::find_if(values.begin(), values.end(), [&](const Value& v) { return v.name == name; });
    out += value == values.end() ? text.substr(open, close - open + 1) : value->text;
    // Scanning goes on in the source text, not in `out`, so braces inside a value are not filled.
    from = close + 1;
  }
  // The tail after the last name, with any unclosed '{'.
  if (from < text.size()) out += text.substr(from);
  return out;
}

}  // namespace hj::words
