// Blocks written as trace lines: titles, values and coordinates as the transcript shows them.
#include "tracetext/trace_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace hj {
namespace {

class RecordingSink final : public TraceLineSink {
 public:
  void Text(std::string_view text) override { current_ += text; }
  void LineEnd() override {
    lines.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> lines;
  bool Open() const { return !current_.empty(); }

 private:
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

}  // namespace
}  // namespace hj
