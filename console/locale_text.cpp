// Texts written beside the console (standard error, --help, --version) in the locale's
// character set, as the console writes its own.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <string_view>

#include "console/console.h"

namespace hj::console {

std::string ToLocaleText(std::string_view utf8) {
  std::setlocale(LC_CTYPE, "");
  const char* name = OutputConverterName(nl_langinfo(CODESET));
  if (name == nullptr) return std::string(utf8);
  iconv_t converter = iconv_open(name, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  std::string text;
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char buffer[256];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    text.append(buffer, sizeof buffer - outLeft);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // Not UTF-8, or cut short: one byte shows as '?', as on the console.
    text += '?';
    ++in;
    --inLeft;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  return text;
}

}  // namespace hj::console
