// Texts written beside the console (standard error, --help, --version) in the locale's
// character set, as the console writes its own.
#include <clocale>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/console.h"

namespace hj::console {

std::string ToLocaleText(std::string_view utf8) {
  std::setlocale(LC_CTYPE, "");
  detail::Utf8Converter converter;
  if (!converter.Open()) return std::string(utf8);
  std::string text;
  converter.ConvertEach(utf8.data(), utf8.size(),
                        [&](const char* bytes, size_t length) { text.append(bytes, length); });
  converter.Close();
  return text;
}

}  // namespace hj::console
