// The page around its data: the HTML, style and script before the data object and after it.
#pragma once

#include <string_view>

namespace hj::page_template {

extern const std::string_view kHead;  // ends inside the data's script element
extern const std::string_view kTail;  // closes it, then the page's script

}  // namespace hj::page_template
