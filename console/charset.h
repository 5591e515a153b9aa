// The conversion of UTF-8 text into the locale's character set, kept apart from the output that
// uses it. The console writes UTF-8 as it is, and converts only into the single-byte sets of
// Russian locales (CP866, KOI8-R, CP1251), each of which extends ASCII with one byte a letter.
// A character that has no byte there is transliterated by iconv; a byte that is not UTF-8, or
// a sequence cut short, shows as '?'. Private to console/.
#pragma once

#include <errno.h>
#include <iconv.h>

#include <cstddef>

namespace hj::console::detail {

class Utf8Converter {
 public:
  Utf8Converter() = default;
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  // Opens the conversion for the codeset of the locale's LC_CTYPE as set now. False, and nothing
  // to convert, when the output stays UTF-8 (or the system has no such conversion). Nothing
  // closes it on its own: a converter kept for the run is never closed.
  bool Open();
  void Close();
  bool IsOpen() const { return handle_ != kNone; }

  // The whole text converted into [out, out + capacity): the bytes written, or kFailed when a
  // byte of it does not convert or the room is too small.
  static constexpr size_t kFailed = static_cast<size_t>(-1);
  size_t ConvertWhole(const char* data, size_t length, char* out, size_t capacity);

  // The text converted in pieces, each handed to put(const char* bytes, size_t length) in order;
  // a byte that does not convert is handed on as '?'.
  template <class Put>
  void ConvertEach(const char* data, size_t length, Put put);

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  void Reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }
  iconv_t handle_ = kNone;
};

template <class Put>
void Utf8Converter::ConvertEach(const char* data, size_t length, Put put) {
  char* in = const_cast<char*>(data);
  size_t inLeft = length;
  while (inLeft > 0) {
    char piece[256];
    char* out = piece;
    size_t outLeft = sizeof piece;
    const size_t done = iconv(handle_, &in, &inLeft, &out, &outLeft);
    const bool outOfRoom = done == static_cast<size_t>(-1) && errno == E2BIG;
    if (out != piece) put(piece, static_cast<size_t>(out - piece));
    if (done != static_cast<size_t>(-1) || outOfRoom) continue;
    // Not UTF-8, or cut short: one byte shows as '?'.
    put("?", 1);
    ++in;
    --inLeft;
    Reset();
  }
}

// Short texts converted once and kept, as the same labels are written again and again. A text
// is found by its bytes; a short text that converts without an error, into at most
// kMaxConverted bytes, is kept, the oldest making room. Fixed arrays: keeping allocates nothing.
class KeptConversions {
 public:
  static constexpr size_t kMaxSource = 64;
  static constexpr size_t kMaxConverted = 128;
  static constexpr size_t kTexts = 16;
  struct Text {
    size_t sourceLength = 0;  // 0: an empty place
    size_t convertedLength = 0;
    char source[kMaxSource];
    char converted[kMaxConverted];
  };
  // Forgets every text, as when another conversion is opened.
  void Clear();
  // The text's conversion by `converter`, kept from before or made and kept now; nullptr when
  // the text is too long to keep or does not convert whole.
  const Text* Find(Utf8Converter& converter, const char* data, size_t length);

 private:
  Text texts_[kTexts];
  size_t next_ = 0;
  size_t lastFound_ = 0;
};

// The iconv name of the output character set for a locale's codeset, or nullptr when the output
// is UTF-8.
const char* OutputConverterName(const char* codeset);

// The characters of UTF-8 text: the bytes that do not continue one.
size_t Utf8Characters(const char* data, size_t length);

}  // namespace hj::console::detail
