#include "tracetext/trace_text.h"

#include <bit>
#include <cstring>

#include "numtext/numtext.h"

namespace hj {

namespace {

void CopyPiece(char* to, const char* from) {
  std::memcpy(to, from, 16);
}

}  // namespace

char* TraceLineSink::Reserve(size_t) {
  return nullptr;
}

void TraceLineSink::Lines(std::string_view text, size_t, size_t) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    Text(text.substr(0, end));
    LineEnd();
    text.remove_prefix(end + 1);
  }
}

static_assert(kMaxRealText <= UINT8_MAX);

// The columns a title takes: one for each UTF-8 character (the bytes that do not continue one),
// as the titles hold no wide characters.
constexpr size_t TitleColumns(std::string_view text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

static_assert([] {
  for (size_t k = 0; k < TraceTextWriter::kBlockKinds; ++k) {
    if (BlockTitle(static_cast<BlockKind>(k)).size() > TraceTextWriter::kMaxTitle) return false;
  }
  return true;
}());

TraceTextWriter::TraceTextWriter() : titles_{} {
  for (size_t k = 0; k < kBlockKinds; ++k) {
    const std::string_view text = BlockTitle(static_cast<BlockKind>(k));
    Title& title = titles_[k];
    std::memcpy(title.bytes, text.data(), text.size());
    title.length = static_cast<uint8_t>(text.size());
    title.columns = static_cast<uint8_t>(TitleColumns(text));
  }
}

bool TraceTextWriter::SetTitles(const std::array<std::string_view, kBlockKinds>& titles) {
  for (size_t k = 0; k < kBlockKinds; ++k) {
    if (titles[k].size() > kMaxTitle) return false;
  }
  for (size_t k = 0; k < kBlockKinds; ++k) {
    std::memcpy(titles_[k].bytes, titles[k].data(), titles[k].size());
    titles_[k].length = static_cast<uint8_t>(titles[k].size());
  }
  return true;
}

// Inline in Write: a block has up to 11 numbers, most of them kept, and without a profile the
// compiler left it a call each.
[[gnu::always_inline]] inline char* TraceTextWriter::AppendNumber(Real value, NumberText& kept,
                                                                  char* to, size_t& widest) {
  // A value of the same stored form as the kept one has its text. The stored forms are compared
  // as they are held, without the order key Real's == builds; two forms that differ only where
  // nothing is stored just go on to the digits' test.
  if (kept.text.decimals < 0 ||
      std::bit_cast<uint64_t>(kept.value) != std::bit_cast<uint64_t>(value)) {
    kept.value = value;
    FormatRealKept(value, 3, kept.text);
  }
  const size_t length = kept.text.length;
  if (length < kCopyPiece) {
    CopyPiece(to, kept.text.text);  // the bytes after the text are overwritten or never sent
  } else {
    std::memcpy(to, kept.text.text, length);
  }
  to[length] = '\n';
  widest = length > widest ? length : widest;
  return to + length + 1;
}

void TraceTextWriter::Write(const SearchBlock& block, TraceLineSink& sink) {
  const Title& title = titles_[static_cast<size_t>(block.kind)];
  char* const start = [&] {
    char* reserved = sink.Reserve(kBlockCapacity);
    return reserved != nullptr ? reserved : block_;
  }();
  std::memcpy(start, title.bytes, kMaxTitle);
  char* end = start + title.length;
  if (block.kind == BlockKind::kStepReduction) {
    *end++ = '\n';
    sink.Lines(std::string_view(start, static_cast<size_t>(end - start)), 1, title.columns);
    return;
  }
  size_t widest = 0;
  end = AppendNumber(block.value, value_, end, widest);
  widest += title.columns;
  for (int i = 1; i <= block.variableCount; ++i) {
    end = AppendNumber((*block.point)[i], coordinates_[static_cast<size_t>(i)], end, widest);
  }
  sink.Lines(std::string_view(start, static_cast<size_t>(end - start)),
             1 + static_cast<size_t>(block.variableCount), widest);
}

}  // namespace hj
