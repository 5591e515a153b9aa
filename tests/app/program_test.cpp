// The whole program through pipes: the dialogue's bytes, the search's results and trace, the
// report, and every way a run ends.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace hj::test {
namespace {

PipedRun RunProgram(const std::string& input) {
  return RunPiped(HJ_BINARY, {}, input);
}

// Splits text at LF; a last line without an end is a line too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

const std::string kTitle = "\n" + std::string(19, ' ') + "Модифицированный метод Хука-Дживса\n" +
                           std::string(22, ' ') + "( при наличии ограничений )\n\n";
const std::string kAskCount = "Введите число переменных:\n";
const std::string kAskPoint = "Введите начальную точку x1,x2,...,xN\n";
const std::string kAskStep = "Введите длину шага\n";
const std::string kPenaltyText = "17" + std::string(37, '0') + ".000";
const std::regex kRunError("Runtime error (\\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");

// The report that ends every normal run.
std::string Report(const std::vector<std::string>& point, const std::string& minimum,
                   const std::string& count) {
  std::string text = "Минимум найден\n";
  for (size_t i = 0; i < point.size(); ++i) {
    text += "x(" + std::to_string(i + 1) + ")=" + point[i] + "\n";
  }
  return text + "\nМинимум функции равен " + minimum + "\nКоличество вычислений функции равно " +
         count + "\n";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text before a run-time error message, and the error number it shows.
struct Failure {
  std::string before;
  int number = -1;
};

Failure SplitFailure(const std::string& output) {
  const size_t at = output.rfind("Runtime error ");
  if (at == std::string::npos) return {output, -1};
  std::smatch match;
  const std::string message = output.substr(at);
  if (!std::regex_match(message, match, kRunError)) return {output, -2};
  return {output.substr(0, at), std::stoi(match[1])};
}

TEST(Dialogue, ExactBytesOfARun) {
  const PipedRun run = RunProgram("2\n3\n1\n3\n");
  ASSERT_EQ(run.exitCode, 0);
  const std::string dialogue =
      kTitle + kAskCount + "2\n\n" + kAskPoint + "3\n1\n\n" + kAskStep + "3\n\n";
  ASSERT_EQ(run.output.substr(0, dialogue.size()), dialogue);
  const std::string startBlock = "Начальное значение функции44.000\n3.000\n1.000\n";
  EXPECT_EQ(run.output.substr(dialogue.size(), startBlock.size()), startBlock);
  EXPECT_TRUE(EndsWith(run.output, Report({"3.000", "1.000"}, "44.000", "55")));
}

TEST(Dialogue, InputLinesAreEchoedAsTyped) {
  // Blank lines are skipped and echoed; a second number on a line is dropped with the line; a
  // TAB reads as a blank.
  const PipedRun run = RunProgram("\n  2\n\n3 1\n1\t9\n3\n");
  ASSERT_EQ(run.exitCode, 0);
  const std::string dialogue =
      kTitle + kAskCount + "\n  2\n\n" + kAskPoint + "\n3 1\n1 9\n\n" + kAskStep + "3\n\n";
  EXPECT_EQ(run.output.substr(0, dialogue.size()), dialogue);
  EXPECT_TRUE(EndsWith(run.output, Report({"3.000", "1.000"}, "44.000", "55")));
}

TEST(Dialogue, LineEndsOfEveryKindReadAlike) {
  const PipedRun lf = RunProgram("2\n5\n5\n2\n");
  for (const std::string input : {"2\r\n5\r\n5\r\n2\r\n", "2\r5\r5\r2\r", "2\n5\n5\n2"}) {
    SCOPED_TRACE(input);
    const PipedRun run = RunProgram(input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, lf.output);
  }
}

// The worked examples of the method: the point found, the minimum and the evaluation count.
struct SearchCase {
  const char* name;
  std::string input;
  std::vector<std::string> point;
  std::string minimum;
  std::string count;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class SearchExamples : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchExamples, ReportPointMinimumAndCount) {
  const SearchCase& c = GetParam();
  const PipedRun run = RunProgram(c.input);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  const std::string report = Report(c.point, c.minimum, c.count);
  EXPECT_TRUE(EndsWith(run.output, report))
      << run.output.substr(run.output.size() > 400 ? run.output.size() - 400 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SearchExamples,
    testing::Values(
        SearchCase{"EveryProbeFails", "2\n3\n1\n3\n", {"3.000", "1.000"}, "44.000", "55"},
        SearchCase{"TwoPatternMovesAndAReturn", "2\n5\n5\n2\n", {"3.000", "1.000"}, "44.000", "74"},
        SearchCase{"StopsOnTheBoundary", "2\n5\n5\n3\n", {"2.000", "2.000"}, "48.000", "69"},
        SearchCase{"InfeasibleStart", "2\n0\n0\n4\n", {"4.000", "0.000"}, "48.000", "68"},
        SearchCase{"NeverFeasible", "2\n0\n0\n2\n", {"0.000", "0.000"}, kPenaltyText, "55"},
        SearchCase{"OneVariable", "1\n6\n2\n", {"4.000"}, "48.000", "35"},
        SearchCase{"ThirdCoordinateIgnored",
                   "3\n3\n1\n7\n3\n",
                   {"3.000", "1.000", "7.000"},
                   "44.000",
                   "82"},
        SearchCase{"ZeroStep", "2\n5\n5\n0\n", {"5.000", "5.000"}, "300.000", "7"},
        SearchCase{"NegativeStep", "2\n5\n5\n-2\n", {"3.000", "1.000"}, "44.000", "26"},
        SearchCase{"HalfStep", "2\n3\n1\n0.5\n", {"3.000", "1.000"}, "44.000", "49"},
        SearchCase{"TenVariables",
                   "10\n3\n1\n1\n2\n3\n4\n5\n6\n7\n8\n3\n",
                   {"3.000", "1.000", "1.000", "2.000", "3.000", "4.000", "5.000", "6.000", "7.000",
                    "8.000"},
                   "44.000",
                   std::to_string(1 + 9 * (2 * 3 + 8 * 3))},
        // A UTF-8 sequence cut short is two characters: two Backspaces leave the count.
        SearchCase{"CutShortUtf8ErasedByteByByte",
                   "2\xe9\xb9\b\b\n5\n5\n2\n",
                   {"3.000", "1.000"},
                   "44.000",
                   "74"},
        SearchCase{"WrappedCountIsTwo", "65538\n5\n5\n2\n", {"3.000", "1.000"}, "44.000", "74"},
        // With a step this small a probe moves the point but gains less than the search asks
        // for: the report must show the pattern point and the base value, not the last trial.
        SearchCase{"TinyStepReportsThePatternPoint",
                   "2\n4.0005\n5\n5E-11\n",
                   {"4.001", "5.000"},
                   "253.022",
                   "7"},
        SearchCase{"TinyStepReportsTheBaseValue",
                   "2\n5.000010000054\n5\n5E-11\n",
                   {"5.000", "5.000"},
                   "300.001",
                   "7"}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(Trace, OneVariableLineByLine) {
  const PipedRun run = RunProgram("1\n6\n2\n");
  ASSERT_EQ(run.exitCode, 0);
  std::vector<std::string> expected = {
      "Начальное значение функции108.000", "6.000", "Пробный шаг  48.000", "4.000",
      "Поиск по образцу  " + kPenaltyText, "2.000", "Пробный шаг  48.000", "4.000",
      "Замена базисной точки  48.000",     "4.000",
  };
  for (int i = 0; i < 9; ++i) {
    expected.insert(expected.end(), {"Пробный шаг  48.000", "4.000", "Уменьшить длину шага"});
  }
  for (const std::string line : {"Минимум найден", "x(1)=4.000", "", "Минимум функции равен 48.000",
                                 "Количество вычислений функции равно 35"}) {
    expected.push_back(line);
  }
  const std::vector<std::string> lines = Lines(run.output);
  const size_t dialogueLines =
      Lines(kTitle + kAskCount + "1\n\n" + kAskPoint + "6\n\n" + kAskStep + "2\n\n").size();
  ASSERT_EQ(lines.size(), dialogueLines + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[dialogueLines + i], expected[i]) << "trace line " << i + 1;
  }
}

// Runs that end early: what was written before the message, and the number.
struct FailureCase {
  const char* name;
  std::string input;
  std::string before;  // the output up to the message
  int number;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, MessageAfterTheTextWrittenSoFar) {
  const FailureCase& c = GetParam();
  const PipedRun run = RunProgram(c.input);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, c.number);
  const Failure failure = SplitFailure(run.output);
  EXPECT_EQ(failure.number, c.number) << run.output;
  EXPECT_EQ(failure.before, c.before);
}

const std::string kUpToPoint = kTitle + kAskCount + "2\n\n" + kAskPoint;
const std::string kUpToStep = kUpToPoint + "5\n5\n\n" + kAskStep;

INSTANTIATE_TEST_SUITE_P(
    EarlyEnds, Failures,
    testing::Values(
        FailureCase{"MalformedCount", "x\n5\n5\n2\n", kTitle + kAskCount + "x\n", 106},
        FailureCase{"FractionalCount", "2.0\n", kTitle + kAskCount + "2.0\n", 106},
        FailureCase{"CommaInCount", "3,1\n", kTitle + kAskCount + "3,1\n", 106},
        // A no-break space is a character of the number's text, not a control character.
        FailureCase{"NoBreakSpaceInCount", "2\xc2\xa0\n5\n5\n2\n",
                    kTitle + kAskCount + "2\xc2\xa0\n", 106},
        FailureCase{"MalformedCoordinate", "2\n5\n1,5\n2\n", kUpToPoint + "5\n1,5\n", 106},
        FailureCase{"MalformedStep", "2\n5\n5\n--2\n", kUpToStep + "--2\n", 106},
        FailureCase{"NoInput", "", kTitle + kAskCount, 106},
        FailureCase{"InputEndsBeforeThePoint", "2\n", kTitle + kAskCount + "2\n\n" + kAskPoint,
                    106},
        FailureCase{"InputEndsInThePoint", "2\n5\n\n", kUpToPoint + "5\n\n", 106},
        FailureCase{"InputEndsBeforeTheStep", "2\n5\n5\n", kUpToStep, 106},
        FailureCase{"CountZero", "0\n", kTitle + kAskCount + "0\n", 201},
        FailureCase{"CountEleven", "11\n", kTitle + kAskCount + "11\n", 201},
        FailureCase{"CountNegative", "-1\n", kTitle + kAskCount + "-1\n", 201},
        FailureCase{"CountWrapsOutOfRange", "70000\n", kTitle + kAskCount + "70000\n", 201},
        FailureCase{"HugeFirstCoordinate", "2\n1E20\n0\n1\n",
                    kUpToPoint + "1E20\n0\n\n" + kAskStep + "1\n\n", 205},
        FailureCase{"HugeNegativeSecondCoordinate", "2\n0\n-1E20\n1\n",
                    kUpToPoint + "0\n-1E20\n\n" + kAskStep + "1\n\n", 205},
        FailureCase{"ReadingOverflowIsNotAnOverflow", "2\n1.8E38\n", kUpToPoint + "1.8E38\n", 106}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(Failures, OverflowDuringTheSearchKeepsTheTrace) {
  // The start point's value, 3 * 1.6E37, is fine; the first probe, 8E18, gives 3 * 6.4E37.
  const PipedRun run = RunProgram("1\n4E18\n4E18\n");
  EXPECT_EQ(run.exitCode, 205);
  const Failure failure = SplitFailure(run.output);
  EXPECT_EQ(failure.number, 205);
  const std::string dialogue =
      kTitle + kAskCount + "1\n\n" + kAskPoint + "4E18\n\n" + kAskStep + "4E18\n\n";
  ASSERT_EQ(failure.before.substr(0, dialogue.size()), dialogue);
  EXPECT_TRUE(
      std::regex_match(failure.before.substr(dialogue.size()),
                       std::regex("Начальное значение функции48\\d{36}\\.000\n4\\d{18}\\.000\n")))
      << failure.before;
}

TEST(Failures, PlaceIsTheSameInEveryRun) {
  for (const std::string input : {"x\n", "0\n", "2\n1E20\n0\n1\n"}) {
    const PipedRun first = RunProgram(input);
    const PipedRun second = RunProgram(input);
    EXPECT_EQ(first.output, second.output) << input;
  }
}

TEST(Failures, DifferentStatementsShowDifferentPlaces) {
  const std::string count = RunProgram("x\n").output;
  const std::string step = RunProgram("2\n5\n5\nx\n").output;
  EXPECT_NE(count.substr(count.rfind(" at ")), step.substr(step.rfind(" at ")));
}

}  // namespace
}  // namespace hj::test
