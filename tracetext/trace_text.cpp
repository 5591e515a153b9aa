#include "tracetext/trace_text.h"

#include <cstring>

#include "numtext/numtext.h"

namespace hj {

namespace {

// The titles in a fixed room each, so that one is copied in whole pieces, with their lengths in
// bytes and in characters (UTF-8: the bytes that do not continue a character).
struct Title {
  char bytes[64];
  uint8_t length;
  uint8_t chars;
};

constexpr std::array<Title, 5> kTitles = [] {
  std::array<Title, 5> titles{};
  for (size_t k = 0; k < titles.size(); ++k) {
    const std::string_view text = BlockTitle(static_cast<BlockKind>(k));
    Title& title = titles[k];
    if (text.size() > sizeof title.bytes) throw "a title is too long";  // stops the compiler
    for (size_t i = 0; i < text.size(); ++i) {
      title.bytes[i] = text[i];
      title.chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    title.length = static_cast<uint8_t>(text.size());
  }
  return titles;
}();

void CopyPiece(char* to, const char* from) {
  std::memcpy(to, from, 16);
}

}  // namespace

void TraceLineSink::Lines(std::string_view text, size_t, size_t) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    Text(text.substr(0, end));
    LineEnd();
    text.remove_prefix(end + 1);
  }
}

static_assert(kMaxRealText <= UINT8_MAX);

char* TraceTextWriter::AppendNumber(Real value, NumberText& kept, char* to, size_t& widest) {
  // Real's == is equality of the stored form (zero has one form only), so an equal value has the
  // same text.
  if (kept.length == 0 || !(kept.value == value)) {
    kept.value = value;
    kept.length = static_cast<uint8_t>(FormatRealTo(value, 3, kept.text));
    kept.text[kept.length] = '\n';
  }
  const size_t length = size_t{kept.length} + 1;
  if (length <= kCopyPiece) {
    CopyPiece(to, kept.text);  // the bytes after the line end are overwritten or never sent
  } else {
    std::memcpy(to, kept.text, length);
  }
  widest = kept.length > widest ? kept.length : widest;
  return to + length;
}

void TraceTextWriter::Write(const SearchBlock& block, TraceLineSink& sink) {
  const Title& title = kTitles[static_cast<size_t>(block.kind)];
  static_assert(sizeof title.bytes == kMaxTitle);
  std::memcpy(block_, title.bytes, kMaxTitle);
  char* end = block_ + title.length;
  if (block.kind == BlockKind::kStepReduction) {
    *end++ = '\n';
    sink.Lines(std::string_view(block_, static_cast<size_t>(end - block_)), 1, title.chars);
    return;
  }
  size_t widest = 0;
  end = AppendNumber(block.value, value_, end, widest);
  widest += title.chars;
  for (int i = 1; i <= block.variableCount; ++i) {
    end = AppendNumber((*block.point)[i], coordinates_[static_cast<size_t>(i)], end, widest);
  }
  sink.Lines(std::string_view(block_, static_cast<size_t>(end - block_)),
             1 + static_cast<size_t>(block.variableCount), widest);
}

}  // namespace hj
