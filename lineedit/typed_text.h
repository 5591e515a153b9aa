// The characters of a typed text: how its bytes make characters in the kinds of character set the
// program is typed in, where a text cut off at a byte limit ends with a whole character, and how a
// message shows such a text.
//
// In UTF-8 one valid sequence is one character; each byte of an invalid or cut-short sequence is
// one character by itself, and decoding starts again at the next byte. Valid means strict UTF-8:
// no overlong forms, no encoded surrogates, nothing above U+10FFFF. In the sets of one byte a
// character (CP866, KOI8-R, CP1251) every byte is a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hj::lineedit {

// The kinds of character set: UTF-8, where the C1 characters and invalid sequences are escaped
// too, and the sets of one byte a character, whose bytes from 128 up are all letters or signs.
enum class Charset { kUtf8, kSingleByte };

// The bytes a valid UTF-8 sequence has, from its first byte (1 for a byte that starts none), and
// the range its second byte must lie in: narrower than 0x80-0xBF after E0, ED, F0 and F4, which
// rules out overlong forms, encoded surrogates and values above U+10FFFF.
struct Utf8Lead {
  size_t length = 1;
  int low = 0x80;
  int high = 0xBF;
};

constexpr Utf8Lead LeadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// Whether `byte` may stand at place `index` (from 1) of the sequence that `lead` begins.
constexpr bool Continues(const Utf8Lead& lead, size_t index, int byte) {
  return index == 1 ? byte >= lead.low && byte <= lead.high : byte >= 0x80 && byte <= 0xBF;
}

// The length of the valid UTF-8 character at `at`: 1 for ASCII, 0 when the byte there starts
// none (it is a character by itself, an invalid one).
size_t Utf8Length(std::string_view text, size_t at);

// How much of `line` a text of its first `cut` bytes keeps when it is cut at a character: `cut`,
// less the bytes of a character that the cut goes through (a UTF-8 sequence that `line`
// completes past the cut). `line` begins at a character.
size_t WholeCharacters(std::string_view line, size_t cut, Charset charset);

// The text written so that none of its bytes acts on a terminal: a control character (a byte
// below 32, DEL, and in UTF-8 the C1 characters U+0080-U+009F) and each byte of an invalid or
// cut-short UTF-8 sequence is written as \a \b \t \n \v \f \r \e, or else as \ooo (three octal
// digits, one escape a byte); a backslash is written twice, so that the escapes read back one
// way. Every other byte stays as it came.
std::string EscapeControls(std::string_view text, Charset charset);

}  // namespace hj::lineedit
