// Names and typed texts that a line on standard error echoes between its quotes, written so that
// none of their bytes acts on the terminal (lineedit::EscapeControls). The text is in the
// locale's character set already and is never converted.
#pragma once

#include <string>
#include <string_view>

#include "lineedit/typed_text.h"

namespace hj::console {

// The kind of the locale's character set, as ToLocaleText and the console use it: a single-byte
// set only where texts are converted into it; usable before Init.
lineedit::Charset LocaleCharset();
// The text escaped for the locale's character set, between double quotes; usable before Init.
std::string QuoteForLocale(std::string_view text);

}  // namespace hj::console
