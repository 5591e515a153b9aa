// The page around its data: the HTML, style and script before the data object and after it,
// each in parts written one after another. Made at build time from the files in searchview/page/.
#pragma once

#include <span>
#include <string_view>

namespace hj::page_template {

extern const std::span<const std::string_view> kHead;  // ends inside the data's script element
extern const std::span<const std::string_view> kTail;  // closes it, then the page's scripts
// The page's content security policy: nothing may be loaded, and the style and each script run
// only as built, allowed by their SHA-256 hashes.
extern const std::string_view kPolicy;

}  // namespace hj::page_template
