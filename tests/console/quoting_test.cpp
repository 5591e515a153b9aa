// The escapes of names and typed texts echoed on standard error, byte by byte, in both kinds of
// character set.
#include "console/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace hj::console {
namespace {

TEST(Quoting, EscapesControlsAndInvalidBytesAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string text;
    std::string utf8;        // escaped for a UTF-8 locale
    std::string singleByte;  // escaped for KOI8-R, CP866 or CP1251
  } cases[] = {
      {"plain", "run.csv", "run.csv", "run.csv"},
      {"empty", "", "", ""},
      {"named escapes", "\a\b\t\n\v\f\r\x1b", "\\a\\b\\t\\n\\v\\f\\r\\e",
       "\\a\\b\\t\\n\\v\\f\\r\\e"},
      {"other C0 bytes and DEL in octal", std::string("\0\x01\x06\x0e\x1a\x1f\x7f", 7),
       "\\000\\001\\006\\016\\032\\037\\177", "\\000\\001\\006\\016\\032\\037\\177"},
      {"a terminal title", "\x1b]2;pwned\a.csv", "\\e]2;pwned\\a.csv", "\\e]2;pwned\\a.csv"},
      {"clear screen", "a\x1b[2Jb", "a\\e[2Jb", "a\\e[2Jb"},
      {"backslash doubled", "a\\e", "a\\\\e", "a\\\\e"},
      {"Cyrillic in UTF-8 kept", "таблица.csv", "таблица.csv", "таблица.csv"},
      {"two to four bytes kept", "é€𝄞", "é€𝄞", "é€𝄞"},
      // U+0080, U+009B (CSI), U+009F escaped; U+00A0 is the first character after them.
      {"C1 characters", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0",
       "\\302\\200\\302\\233\\302\\237\xc2\xa0", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0"},
      // KOI8-R "три" and CP866 capitals: bytes 0x80-0xFF are letters in a single-byte set.
      {"single-byte letters", "\xd4\xd2\xc9 \x80\x9b\x9f", "\\324\\322\\311 \\200\\233\\237",
       "\xd4\xd2\xc9 \x80\x9b\x9f"},
      {"lone continuation byte", "a\x80z", "a\\200z", "a\x80z"},
      {"cut short at the end", "a\xe2\x82", "a\\342\\202", "a\xe2\x82"},
      {"cut short before ASCII", "\xe2\x82x", "\\342\\202x", "\xe2\x82x"},
      {"cut short before a valid character", "\xe2я", "\\342я", "\xe2я"},
      {"overlong slash", "\xc0\xaf", "\\300\\257", "\xc0\xaf"},
      {"overlong three bytes", "\xe0\x80\xaf", "\\340\\200\\257", "\xe0\x80\xaf"},
      {"encoded surrogate", "\xed\xa0\x80", "\\355\\240\\200", "\xed\xa0\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200", "\xf4\x90\x80\x80"},
      {"U+10FFFF kept", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"bytes never in UTF-8", "\xfe\xff", "\\376\\377", "\xfe\xff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.text, Charset::kUtf8), c.utf8) << c.name;
    EXPECT_EQ(EscapeControls(c.text, Charset::kSingleByte), c.singleByte) << c.name;
  }
}

}  // namespace
}  // namespace hj::console
