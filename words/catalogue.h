// The catalogue as the build embeds it from ru.po and en.po: every text, by its id.
#pragma once

#include <span>
#include <string_view>

namespace hj::words::catalogue {

struct Entry {
  std::string_view id;
  std::string_view russian;
  std::string_view english;
};

// Sorted by id.
extern const std::span<const Entry> kEntries;

}  // namespace hj::words::catalogue
