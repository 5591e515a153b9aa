// Names and typed texts that a line on standard error echoes between its quotes, written so that
// none of their bytes acts on the terminal. A control character (a byte below 32, DEL, and in
// UTF-8 the C1 characters U+0080-U+009F) and each byte of an invalid or cut-short UTF-8 sequence
// is written as \a \b \t \n \v \f \r \e, or else as \ooo (three octal digits, one escape a byte);
// a backslash is written twice, so that the escapes read back one way. Every other byte stays as
// it came: the text is in the locale's character set already and is never converted.
#pragma once

#include <string>
#include <string_view>

namespace hj::console {

// The kinds of character set the escapes tell apart: UTF-8, where the C1 characters and invalid
// sequences are escaped too, and the sets of one byte a character (CP866, KOI8-R, CP1251), whose
// bytes from 128 up are all letters or signs.
enum class Charset { kUtf8, kSingleByte };

std::string EscapeControls(std::string_view text, Charset charset);
// The text escaped for the locale's character set, between double quotes; usable before Init.
std::string QuoteForLocale(std::string_view text);

}  // namespace hj::console
