/*
 * Escapes text and puts it in quotes by the kind of the locale's character set, determined afresh
 * for each call.
 */
#include "console/quoting.h"

#include <clocale>

#include "console/charset.h"

namespace hj::console {

lineedit::Charset LocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  detail::Utf8Converter converter;
  // Opened only as a probe, converting nothing; failure counts as UTF-8.
  const bool converted = converter.Open();
  converter.Close();
  return converted ? lineedit::Charset::kSingleByte : lineedit::Charset::kUtf8;
}

std::string QuoteForLocale(std::string_view text) {
  return '"' + lineedit::EscapeControls(text, LocaleCharset()) + '"';
}

}  // namespace hj::console
