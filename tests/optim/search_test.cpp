// The test problem and the search, driven directly with a recording trace.
#include "optim/search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace hj {
namespace {

Real R(const char* text) {
  return *ParseReal(text);
}

Real Value(std::vector<const char*> coordinates) {
  SearchData data;
  for (size_t i = 0; i < coordinates.size(); ++i) data.trialPoint[i + 1] = R(coordinates[i]);
  EvaluateTestProblem(data);
  EXPECT_EQ(data.evaluationCount, 1);
  return data.functionValue;
}

TEST(Constants, AreTheReadTexts) {
  EXPECT_EQ(kEpsilon, R("1E-8"));
  EXPECT_EQ(kPenalty, R("1.7E38"));
}

TEST(TestProblem, FeasibleValues) {
  EXPECT_EQ(Value({"3", "1"}), R("44"));
  EXPECT_EQ(Value({"4", "0"}), R("48"));
  EXPECT_EQ(Value({"0", "4"}), R("80"));
  EXPECT_EQ(Value({"6"}), R("108"));
  EXPECT_EQ(Value({"5", "5"}), R("300"));
}

TEST(TestProblem, InfeasiblePointsGetThePenalty) {
  for (const auto& point : std::vector<std::vector<const char*>>{
           {"2", "1"}, {"-1", "5"}, {"5", "-1"}, {"0", "0"}, {"3"}, {"3.9999", "0"}}) {
    EXPECT_EQ(Value(point), kPenalty) << point[0];
  }
}

TEST(TestProblem, CoordinatesBeyondTheSecondAreIgnored) {
  SearchData data;
  data.trialPoint = {Real(), R("3"), R("1"), R("1000"), R("-7"), R("1E30")};
  EvaluateTestProblem(data);
  EXPECT_EQ(data.functionValue, R("44"));
}

TEST(TestProblem, EveryCallCounts) {
  SearchData data;
  data.evaluationCount = 32767;  // a true count: no wrap past 16 bits
  for (int i = 0; i < 3; ++i) EvaluateTestProblem(data);
  EXPECT_EQ(data.evaluationCount, 32770);
}

// Records the trace as lines.
class RecordingTrace final : public TraceOutput {
 public:
  void WriteText(std::string_view text) override { current_ += text; }
  void WriteLineEnd() override {
    lines.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> lines;

 private:
  std::string current_;
};

struct Outcome {
  std::vector<std::string> trace;
  SearchData data;
};

Outcome Search(std::vector<const char*> start, const char* step) {
  Outcome outcome;
  outcome.data.variableCount = static_cast<int16_t>(start.size());
  for (size_t i = 0; i < start.size(); ++i) outcome.data.trialPoint[i + 1] = R(start[i]);
  outcome.data.step = R(step);
  RecordingTrace trace;
  RunSearch(outcome.data, trace);
  outcome.trace = trace.lines;
  return outcome;
}

// How many blocks of each kind a trace holds, by their first lines.
std::map<std::string, int> BlockCounts(const std::vector<std::string>& trace) {
  std::map<std::string, int> counts;
  for (const std::string& line : trace) {
    for (const char* title : {"Начальное значение функции", "Пробный шаг  ", "Поиск по образцу  ",
                              "Замена базисной точки  ", "Уменьшить длину шага"}) {
      if (line.rfind(title, 0) == 0) ++counts[title];
    }
  }
  return counts;
}

TEST(Search, BlocksAndEvaluationsOfTheWorkedExample) {
  const Outcome outcome = Search({"5", "5"}, "2");
  const auto counts = BlockCounts(outcome.trace);
  EXPECT_EQ(counts.at("Поиск по образцу  "), 2);
  EXPECT_EQ(counts.at("Замена базисной точки  "), 1);
  EXPECT_EQ(counts.at("Уменьшить длину шага"), 9);
  EXPECT_EQ(counts.at("Пробный шаг  "), 2 * (3 + 9));
  EXPECT_EQ(outcome.data.evaluationCount, 74);
  EXPECT_EQ(outcome.data.patternPoint[1], R("3"));
  EXPECT_EQ(outcome.data.patternPoint[2], R("1"));
  EXPECT_EQ(outcome.data.baseValue, R("44"));
  EXPECT_EQ(outcome.trace.back(), "Уменьшить длину шага");
}

TEST(Search, PatternPointsAreListed) {
  const Outcome outcome = Search({"5", "5"}, "2");
  const std::vector<std::string> firstPattern = {"Поиск по образцу  " + FormatReal(kPenalty, 2, 3),
                                                 "1.000", "1.000"};
  // Start block (3 lines) and two probe blocks (3 lines each) come first.
  ASSERT_GE(outcome.trace.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(outcome.trace.begin() + 9, outcome.trace.begin() + 12),
            firstPattern);
}

TEST(Search, ZeroStepEndsAfterOneSweep) {
  const Outcome outcome = Search({"5", "5", "1"}, "0");
  EXPECT_EQ(outcome.data.evaluationCount, 1 + 3 * 3);
  EXPECT_EQ(outcome.data.baseValue, R("300"));
  EXPECT_EQ(BlockCounts(outcome.trace).at("Уменьшить длину шага"), 1);
}

TEST(Search, UnusedCoordinatesStayZero) {
  const Outcome outcome = Search({"6"}, "2");
  for (int i = 2; i <= kMaxVariables; ++i) {
    EXPECT_TRUE(outcome.data.patternPoint[i].IsZero());
    EXPECT_TRUE(outcome.data.trialPoint[i].IsZero());
  }
  EXPECT_EQ(outcome.data.evaluationCount, 35);
}

TEST(Search, PowerOfTenStepsFollowTheRealRounding) {
  // Step 1 reaches 1E-8 after eight reductions, and that Real is not below the Real read from
  // "1E-8": one more sweep follows.
  const Outcome outcome = Search({"3", "1"}, "1");
  EXPECT_EQ(BlockCounts(outcome.trace).at("Уменьшить длину шага"), 9);
  EXPECT_EQ(outcome.data.evaluationCount, 55);
}

}  // namespace
}  // namespace hj
