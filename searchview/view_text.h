// What the views say: every sentence the picture and the page's engine word, by its name in the
// catalogue of texts (words/), in Russian unless told, and the sentences made from them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"
#include "words/words.h"

namespace hj::view_text {

// A piece of a worded text: words, or a number, which a view shows in its reading form with its
// exact value beside it.
struct Part {
  bool isNumber = false;
  std::string words;  // when not a number
  double number = 0;
};
using Parts = std::vector<Part>;

Parts Words(std::string words);
Parts Number(double value);

constexpr words::Language kRussian = words::Language::kRussian;

// The text named `name` from the catalogue, the name itself for a name it lacks.
std::string_view Text(std::string_view name, words::Language language = kRussian);
// The text named `name` with each {key} in it replaced by the parts given for that key.
Parts Say(std::string_view name, std::initializer_list<std::pair<std::string_view, Parts>> values,
          words::Language language = kRussian);
// The same as words alone, where every value given is words.
std::string SayWords(std::string_view name,
                     std::initializer_list<std::pair<std::string_view, std::string>> values = {},
                     words::Language language = kRussian);

// How the run ended, in a sentence; a finished run whose point is outside the region (`feasible`
// false) found no minimum. A run stopped after `blocks` blocks says after which when `blocks` is
// not negative (the picture does not say it).
std::string Ending(const RunEnding& ending, bool feasible = true, int64_t blocks = -1,
                   words::Language language = kRussian);
// A run stopped from the page after `blocks` blocks, in a sentence.
std::string Stopped(int64_t blocks, words::Language language = kRussian);
// Which blocks were kept, in a sentence.
std::string Thinning(const BlockRecord& record, words::Language language = kRussian);

}  // namespace hj::view_text
