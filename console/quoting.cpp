#include "console/quoting.h"

#include <clocale>

#include "console/charset.h"
#include "console/console_state.h"

namespace hj::console {
namespace {

void AppendEscape(std::string& text, unsigned char byte) {
  constexpr std::string_view kLetters = "abtnvfr";  // bytes 7 to 13
  text += '\\';
  if (byte >= 7 && byte <= 13) {
    text += kLetters[byte - 7];
  } else if (byte == detail::kEsc) {
    text += 'e';
  } else {
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
  }
}

// The length of the valid UTF-8 character at `at`, or 0 when the byte there starts none.
size_t Utf8Length(std::string_view text, size_t at) {
  const detail::Utf8Lead lead = detail::LeadOf(static_cast<unsigned char>(text[at]));
  if (lead.length == 1) return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : 0;
  if (text.size() - at < lead.length) return 0;
  for (size_t i = 1; i < lead.length; ++i) {
    const int next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF)) return 0;
  }
  return lead.length;
}

}  // namespace

std::string EscapeControls(std::string_view text, Charset charset) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == detail::kDelete) {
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

std::string QuoteForLocale(std::string_view text) {
  // A single-byte set only where its texts are converted, as ToLocaleText and the console do.
  std::setlocale(LC_CTYPE, "");
  detail::Utf8Converter converter;
  const Charset charset = converter.Open() ? Charset::kSingleByte : Charset::kUtf8;
  converter.Close();
  return '"' + EscapeControls(text, charset) + '"';
}

}  // namespace hj::console
