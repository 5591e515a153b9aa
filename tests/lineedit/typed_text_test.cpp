// The characters of typed texts: the escapes of names and typed texts echoed in messages, byte by
// byte, and where a text cut at a count of bytes keeps its last whole character, in both kinds of
// character set.
#include "lineedit/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hj::lineedit {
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

// A text cut off at `cut` bytes of its line: a UTF-8 character that the line completes past the cut
// is left out; an invalid or cut-short sequence is a character a byte, and stays.
TEST(WholeCharacters, LeaveOutOnlyACharacterTheCutGoesThrough) {
  const std::string zhe = "\xd0\x96";  // Ж
  const std::string euro = "\xe2\x82\xac";
  const struct {
    const char* name;
    std::string line;
    size_t cut;
    size_t utf8;
  } cases[] = {
      {"ASCII", "12345\r\n", 3, 3},
      {"at a boundary", "1" + zhe + zhe + "\r\n", 3, 3},
      {"inside a two-byte character", "1" + zhe + zhe + "\r\n", 4, 3},
      {"inside a three-byte character, after one byte", "a" + euro + "\r\n", 2, 1},
      {"inside a three-byte character, after two bytes", "a" + euro + "\r\n", 3, 1},
      {"inside a four-byte character", "a\xf0\x9f\x98\x80", 4, 1},
      {"the whole line", "a" + euro, 4, 4},
      {"a sequence cut short by the line end stays", "a\xd0\r\n", 2, 2},
      {"a sequence cut short by a blank stays", "a\xe2\x82 b", 3, 3},
      {"an invalid byte before the cut stays", "\xff" + zhe, 1, 1},
      {"a lone continuation byte is a character", "\x80\x80\x80", 2, 2},
      {"an overlong form is a byte a character", "a\xc0\xaf", 2, 2},
      {"an encoded surrogate is a byte a character", "\xed\xa0\x80", 2, 2},
      {"the text of 1 and 40 Zhe cut at 64 bytes",
       "1" +
           [&] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += zhe;
             return s;
           }() +
           "\r\n",
       64, 63},
      {"nothing cut", "", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeCharacters(c.line, c.cut, Charset::kUtf8), c.utf8) << c.name;
    EXPECT_EQ(WholeCharacters(c.line, c.cut, Charset::kSingleByte), c.cut) << c.name;
  }
}

}  // namespace
}  // namespace hj::lineedit
