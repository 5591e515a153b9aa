/*
 * Walks a typed text from the front, one character at a time, to cut it or to escape it.
 * WholeCharacters and EscapeControls both step by Utf8Length and turn its 0 for an invalid byte
 * into a step of one, so bad input cannot stall them.
 */
#include "lineedit/typed_text.h"

#include "lineedit/line_editor.h"

namespace hj::lineedit {
namespace {

void AppendEscape(std::string& text, unsigned char byte) {
  constexpr std::string_view kLetters = "abtnvfr";  // bytes 7 to 13
  text += '\\';
  if (byte >= 7 && byte <= 13) {
    text += kLetters[byte - 7];
  } else if (byte == kEsc) {
    text += 'e';
  } else {
    // Three digits even for small values, so a digit that follows in the text is not read into the
    // escape: 0x9F gives \237.
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
  }
}

}  // namespace

size_t Utf8Length(std::string_view text, size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  const Utf8Lead lead = LeadOf(first);
  if (lead.length == 1) return first < 0x80 ? 1 : 0;
  // Must come before the loop, which reads up to lead.length bytes.
  if (text.size() - at < lead.length) return 0;
  for (size_t i = 1; i < lead.length; ++i) {
    if (!Continues(lead, i, static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return lead.length;
}

size_t WholeCharacters(std::string_view line, size_t cut, Charset charset) {
  if (charset == Charset::kSingleByte) return cut;
  size_t at = 0;
  while (at < cut) {
    // Decoded against the whole line, not the part before `cut`, which must not exceed the line's
    // size. For "a" and E2 82 AC cut at 3, `next` is 4, so 1 is returned.
    const size_t length = Utf8Length(line, at);
    const size_t next = at + (length == 0 ? 1 : length);
    if (next > cut) break;
    at = next;
  }
  return at;
}

std::string EscapeControls(std::string_view text, Charset charset) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == kDelete) {
      AppendEscape(escaped, byte);
      ++at;
      continue;
    }
    if (byte == '\\') {
      escaped += "\\\\";
      ++at;
      continue;
    }
    if (byte < 0x80 || charset == Charset::kSingleByte) {
      escaped += static_cast<char>(byte);
      ++at;
      continue;
    }
    const size_t length = Utf8Length(text, at);
    // A length of 2 guarantees the second byte exists and is at least 0x80.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || c1) {
      // An invalid byte alone, decoding starting again after it; a C1 character byte by byte.
      const size_t bytes = c1 ? 2 : 1;
      for (size_t i = 0; i < bytes; ++i)
        AppendEscape(escaped, static_cast<unsigned char>(text[at + i]));
      at += bytes;
      continue;
    }
    escaped.append(text.substr(at, length));
    at += length;
  }
  return escaped;
}

}  // namespace hj::lineedit
