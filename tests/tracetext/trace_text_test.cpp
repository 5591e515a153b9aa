// Blocks written as trace lines: titles, values and coordinates as the transcript shows them.
#include "tracetext/trace_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace hj {
namespace {

// Records the lines; a block handed over whole must be as the writer says it is: its line count,
// its longest line's characters (a UTF-8 character counts once), every line ended, and no
// other control character.
class RecordingSink final : public TraceLineSink {
 public:
  // With a reserve, the writer must put each block there and nowhere else.
  explicit RecordingSink(bool withReserve = false) : withReserve_(withReserve) {}
  char* Reserve(size_t capacity) override {
    if (!withReserve_) return nullptr;
    reserved_.assign(capacity, '#');
    return reserved_.data();
  }
  void Text(std::string_view text) override { current_ += text; }
  void LineEnd() override {
    lines.push_back(current_);
    current_.clear();
  }
  void Lines(std::string_view text, size_t count, size_t widest) override {
    size_t ends = 0, longest = 0, chars = 0;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\n') {
        ++ends;
        longest = chars > longest ? chars : longest;
        chars = 0;
      } else {
        EXPECT_TRUE(byte >= 32 && byte != 127) << "a control character " << int{byte};
        chars += (byte & 0xC0) != 0x80;
      }
    }
    EXPECT_FALSE(text.empty());
    if (withReserve_) {
      EXPECT_EQ(text.data(), reserved_.data());
      EXPECT_LE(text.size(), reserved_.size());
    }
    EXPECT_EQ(chars, 0u) << "the last line has no end";
    EXPECT_EQ(count, ends);
    EXPECT_EQ(widest, longest);
    TraceLineSink::Lines(text, count, widest);
  }
  std::vector<std::string> lines;
  bool Open() const { return !current_.empty(); }

 private:
  bool withReserve_;
  std::string reserved_;
  std::string current_;
};

struct WriteCase {
  const char* name;
  BlockKind kind;
  const char* value;
  std::vector<const char*> point;
  std::vector<std::string> lines;
};

TEST(TraceTextWriter, EachKindAsTheTranscriptShowsIt) {
  const std::string penalty = "17" + std::string(37, '0') + ".000";
  const WriteCase cases[] = {
      {"start",
       BlockKind::kStart,
       "300",
       {"5", "5"},
       {"Начальное значение функции300.000", "5.000", "5.000"}},
      {"probe", BlockKind::kProbe, "212", {"3", "5"}, {"Пробный шаг  212.000", "3.000", "5.000"}},
      {"pattern",
       BlockKind::kPatternMove,
       "1.7E38",
       {"1", "1"},
       {"Поиск по образцу  " + penalty, "1.000", "1.000"}},
      {"base",
       BlockKind::kReturnToBase,
       "44",
       {"3", "1"},
       {"Замена базисной точки  44.000", "3.000", "1.000"}},
      {"one coordinate", BlockKind::kProbe, "108", {"6"}, {"Пробный шаг  108.000", "6.000"}},
      {"negative and rounded",
       BlockKind::kProbe,
       "0.0006",
       {"-0.0004", "-2.5", "1E-9"},
       {"Пробный шаг  0.001", "-0.000", "-2.500", "0.000"}},
  };
  TraceTextWriter writer;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Point point{};
    for (size_t i = 0; i < c.point.size(); ++i) point[i + 1] = *ParseReal(c.point[i]);
    SearchBlock block;
    block.kind = c.kind;
    block.variableCount = static_cast<int>(c.point.size());
    block.value = *ParseReal(c.value);
    block.point = &point;
    block.basePoint = &point;
    RecordingSink sink;
    writer.Write(block, sink);
    EXPECT_EQ(sink.lines, c.lines);
    EXPECT_FALSE(sink.Open());
  }
}

TEST(TraceTextWriter, StepReductionIsOneLineWithoutNumbers) {
  Point base{};
  base[1] = RealFromInt(3);
  SearchBlock block;
  block.kind = BlockKind::kStepReduction;
  block.variableCount = 3;
  block.step = *ParseReal("0.2");
  block.basePoint = &base;
  RecordingSink sink;
  TraceTextWriter().Write(block, sink);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"Уменьшить длину шага"});
}

// One writer over blocks in turn: a number that changes and changes back is written from its
// value each time, whatever its text's length, and a coordinate that stays keeps its text while
// the value and the others change.
TEST(TraceTextWriter, NumberChangedBackIsWrittenAgain) {
  const std::string penalty = "17" + std::string(37, '0') + ".000";
  const struct {
    BlockKind kind;
    const char* value;
    std::vector<const char*> point;
    std::vector<std::string> lines;
  } blocks[] = {
      {BlockKind::kStart,
       "212",
       {"3", "5"},
       {"Начальное значение функции212.000", "3.000", "5.000"}},
      {BlockKind::kProbe, "1.7E38", {"-2.5", "5"}, {"Пробный шаг  " + penalty, "-2.500", "5.000"}},
      {BlockKind::kProbe, "212", {"3", "5"}, {"Пробный шаг  212.000", "3.000", "5.000"}},
      {BlockKind::kPatternMove,
       "212",
       {"1.7E38", "5"},
       {"Поиск по образцу  212.000", penalty, "5.000"}},
      {BlockKind::kStepReduction, "0", {}, {"Уменьшить длину шага"}},
      {BlockKind::kReturnToBase,
       "44",
       {"3", "-5"},
       {"Замена базисной точки  44.000", "3.000", "-5.000"}},
      {BlockKind::kProbe, "212", {"3", "5"}, {"Пробный шаг  212.000", "3.000", "5.000"}},
  };
  TraceTextWriter writer;
  int index = 0;
  for (const auto& b : blocks) {
    SCOPED_TRACE(index++);
    Point point{};
    for (size_t i = 0; i < b.point.size(); ++i) point[i + 1] = *ParseReal(b.point[i]);
    SearchBlock block;
    block.kind = b.kind;
    block.variableCount = 2;
    block.value = *ParseReal(b.value);
    if (b.kind != BlockKind::kStepReduction) block.point = &point;
    block.basePoint = &point;
    RecordingSink sink;
    writer.Write(block, sink);
    EXPECT_EQ(sink.lines, b.lines);
  }
}

// Titles of the sink's character set (here ASCII of as many characters) take the UTF-8 ones'
// place, and with bytes the sink reserves the blocks are put together there.
TEST(TraceTextWriter, TitlesAndReserveOfTheSink) {
  std::array<std::string, TraceTextWriter::kBlockKinds> titles;
  std::array<std::string_view, TraceTextWriter::kBlockKinds> views;
  for (size_t k = 0; k < titles.size(); ++k) {
    for (const char c : BlockTitle(static_cast<BlockKind>(k))) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) titles[k] += static_cast<char>('a' + k);
    }
    views[k] = titles[k];
  }
  TraceTextWriter writer;
  ASSERT_TRUE(writer.SetTitles(views));
  Point point{};
  point[1] = *ParseReal("-2.5");
  point[2] = *ParseReal("1.7E38");
  for (size_t k = 0; k < titles.size(); ++k) {
    SCOPED_TRACE(k);
    SearchBlock block;
    block.kind = static_cast<BlockKind>(k);
    block.variableCount = 2;
    block.value = *ParseReal("212");
    if (block.kind != BlockKind::kStepReduction) block.point = &point;
    block.basePoint = &point;
    RecordingSink sink(true);
    writer.Write(block, sink);
    std::vector<std::string> expected = {titles[k]};
    if (block.kind != BlockKind::kStepReduction) {
      // 1.7E38 in full, appended to: GCC 12 warns falsely of an overflow (with link-time
      // optimisation) where text is put in front of a temporary string.
      expected = {titles[k] + "212.000", "-2.500", std::string("17").append(37, '0') + ".000"};
    }
    EXPECT_EQ(sink.lines, expected);
  }
  const std::string tooLong(TraceTextWriter::kMaxTitle + 1, 'x');
  views[2] = tooLong;
  EXPECT_FALSE(writer.SetTitles(views));
}

// One writer kept over a run reuses the texts of unchanged numbers; it must write exactly what a
// new writer writes for each block. The values come from a small pool, so they repeat at the
// same and at other coordinates, and they include neighbours one unit of the last place apart
// on either side of a rounding point of the third decimal, where only the exact value tells the
// texts apart.
TEST(TraceTextWriter, KeptTextsMatchFreshOnes) {
  std::vector<Real> pool = {Real(), RealFromInt(3), -RealFromInt(3), *ParseReal("1.7E38")};
  for (const char* text : {"0.0005", "2.0015", "-7.9995", "44", "1E-9"}) {
    const Real middle = *ParseReal(text);
    const uint64_t significand = middle.Significand();
    pool.push_back(middle);
    pool.push_back(Real::FromParts(middle.Negative(), middle.Exponent(), significand - 1));
    pool.push_back(Real::FromParts(middle.Negative(), middle.Exponent(), significand + 1));
  }
  std::mt19937_64 random(99);
  const auto pick = [&] { return pool[random() % pool.size()]; };
  const BlockKind kinds[] = {BlockKind::kStart, BlockKind::kProbe, BlockKind::kPatternMove,
                             BlockKind::kReturnToBase, BlockKind::kStepReduction};
  TraceTextWriter kept;
  Point point{};
  for (int i = 0; i < 5000; ++i) {
    SearchBlock block;
    block.kind = kinds[random() % std::size(kinds)];
    block.variableCount = 1 + static_cast<int>(random() % kMaxVariables);
    // Most blocks change one coordinate or none, as the search's do.
    const int changes = static_cast<int>(random() % 3);
    for (int c = 0; c < changes; ++c) point[1 + random() % kMaxVariables] = pick();
    block.value = pick();
    if (block.kind != BlockKind::kStepReduction) block.point = &point;
    block.basePoint = &point;
    RecordingSink reused(i % 2 == 0), fresh;  // every other block in bytes the sink reserves
    kept.Write(block, reused);
    TraceTextWriter().Write(block, fresh);
    ASSERT_EQ(reused.lines, fresh.lines) << "block " << i;
  }
}

}  // namespace
}  // namespace hj
