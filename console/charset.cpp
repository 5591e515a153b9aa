/*
 * Picks an iconv conversion from UTF-8 by the locale's codeset and runs it on whole texts, with a
 * small ring of earlier results in front. The converter must be open before it converts. Kept
 * results are found by source bytes alone, so they hold for one conversion only.
 */
#include "console/charset.h"

#include <langinfo.h>

#include <cstring>

namespace hj::console::detail {

bool Utf8Converter::Open() {
  Close();
  if (const char* name = OutputConverterName(nl_langinfo(CODESET))) {
    // On failure iconv_open gives (iconv_t)-1, the same value as kNone, so IsOpen is then false.
    handle_ = iconv_open(name, "UTF-8");
  }
  return IsOpen();
}

void Utf8Converter::Close() {
  if (IsOpen()) iconv_close(handle_);
  handle_ = kNone;
}

size_t Utf8Converter::ConvertWhole(const char* data, size_t length, char* out, size_t capacity) {
  char* in = const_cast<char*>(data);
  size_t inLeft = length;
  size_t outLeft = capacity;
  const size_t done = iconv(handle_, &in, &inLeft, &out, &outLeft);
  // Success or failure, the descriptor returns to its initial state, so the next text starts
  // fresh.
  Reset();
  return done == static_cast<size_t>(-1) ? kFailed : capacity - outLeft;
}

void KeptConversions::Clear() {
  for (Text& kept : texts_) kept.sourceLength = 0;
}

const KeptConversions::Text* KeptConversions::Find(Utf8Converter& converter, const char* data,
                                                   size_t length) {
  if (length > kMaxSource) return nullptr;
  // The text found last is looked at first: a trace writes the same label many times running.
  const auto matches = [&](const Text& kept) {
    return kept.sourceLength == length && std::memcmp(kept.source, data, length) == 0;
  };
  if (matches(texts_[lastFound_])) return &texts_[lastFound_];
  for (size_t i = 0; i < kTexts; ++i) {
    if (matches(texts_[i])) {
      lastFound_ = i;
      return &texts_[i];
    }
  }
  Text& place = texts_[next_];
  // Emptied first: a conversion that fails midway may already have overwritten `converted`, and
  // the old source must no longer match it.
  place.sourceLength = 0;
  const size_t converted =
      converter.ConvertWhole(data, length, place.converted, sizeof place.converted);
  // A text that does not convert is written the long way, error by error.
  if (converted == Utf8Converter::kFailed) return nullptr;
  std::memcpy(place.source, data, length);
  place.sourceLength = length;
  place.convertedLength = converted;
  next_ = (next_ + 1) % kTexts;
  return &place;
}

const char* OutputConverterName(const char* codeset) {
  char name[32] = {};
  size_t n = 0;
  // Stops at 31 characters, leaving the final zero in place; "koi8-r" becomes "KOI8R".
  for (const char* p = codeset; *p && n + 1 < sizeof name; ++p) {
    if (*p == '-' || *p == '_') continue;
    name[n++] = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
  }
  if (std::strcmp(name, "KOI8R") == 0) return "KOI8-R//TRANSLIT";
  if (std::strcmp(name, "IBM866") == 0 || std::strcmp(name, "CP866") == 0) {
    return "IBM866//TRANSLIT";
  }
  if (std::strcmp(name, "CP1251") == 0 || std::strcmp(name, "WINDOWS1251") == 0) {
    return "CP1251//TRANSLIT";
  }
  return nullptr;
}

size_t Utf8Characters(const char* data, size_t length) {
  size_t chars = 0;
  // The bytes D0 AF count as one: D0 & C0 is C0, AF & C0 is 80.
  for (size_t i = 0; i < length; ++i) chars += (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80;
  return chars;
}

}  // namespace hj::console::detail
