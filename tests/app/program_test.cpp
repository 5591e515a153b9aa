// The whole program through pipes: the dialogue's bytes, the search's results and trace, the
// report, and every way a run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/harness.h"

namespace hj::test {
namespace {

PipedRun RunProgram(const std::string& input) {
  return RunPiped(HJ_BINARY, {}, input);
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
  const std::vector<std::string> lines = SplitLines(run.output);
  const size_t dialogueLines =
      SplitLines(kTitle + kAskCount + "1\n\n" + kAskPoint + "6\n\n" + kAskStep + "2\n\n").size();
  ASSERT_EQ(lines.size(), dialogueLines + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[dialogueLines + i], expected[i]) << "trace line " << i + 1;
  }
}

// A trace in a single-byte character set is the UTF-8 transcript converted, byte for byte: the
// titles' letters converted, the numbers after them as they are. Runs of every kind of block,
// with one to four variables.
TEST(Trace, InASingleByteCharacterSetIsTheUtf8TranscriptConverted) {
  for (const char* charset : {"KOI8-R", "CP1251"}) {
    SCOPED_TRACE(charset);
    TempDir dir;
    const std::string locale = std::string("ru_RU.") + charset;
    if (!MakeRussianLocale(dir.File(locale), charset)) GTEST_SKIP() << "no localedef";
    for (const char* input : {"1\n6\n2\n", "2\n20\n20\n0.001\n", "4\n5\n5\n5\n5\n0.01\n"}) {
      SCOPED_TRACE(input);
      const PipedRun utf8 = RunProgram(input);
      const PipedRun converted =
          RunPiped(HJ_BINARY, {}, input, {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
      ASSERT_EQ(utf8.exitCode, 0);
      EXPECT_EQ(converted.exitCode, 0);
      ASSERT_NE(utf8.output.find("Уменьшить длину шага"), std::string::npos);
      EXPECT_TRUE(converted.output == ToCharset(utf8.output, charset));
    }
  }
}

// A Ctrl-C in the middle of a long trace is acted on at a line end: the trace so far ends with a
// whole line, then "^C" on a line of its own, and the run ends with 255.
TEST(Trace, CtrlCEndsItAtALineEnd) {
  PipeSession run(HJ_BINARY, {});
  run.Send("2\n53\n83\n13.1899\n");
  run.CloseInput();
  ASSERT_TRUE(run.WaitForOutput("Пробный шаг"));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.Wait(30s), 255);
  const std::string& output = run.Output();
  ASSERT_TRUE(EndsWith(output, "\n^C\n"));
  const std::vector<std::string> lines = SplitLines(output.substr(0, output.size() - 3));
  ASSERT_GT(lines.size(), 2u);
  static const std::regex kTraceLine(
      "(Начальное значение функции|Пробный шаг  |Поиск по образцу  |Замена базисной точки  )?"
      "-?[0-9]+\\.[0-9]{3}|Уменьшить длину шага");
  EXPECT_TRUE(std::regex_match(lines.back(), kTraceLine)) << lines.back();
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], kTraceLine)) << lines[lines.size() - 2];
}

// Runs that end early: what was written before the message, the number, and the line that
// explains it on standard error.
struct FailureCase {
  const char* name;
  std::string input;
  std::string before;  // the output up to the message
  int number;
  std::string explanation;  // after "hjsearch: ", without the line end
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, MessageAfterTheTextWrittenSoFarAndTheExplanationOnStandardError) {
  const FailureCase& c = GetParam();
  const PipedRun run = RunPipedWithErrors(HJ_BINARY, {}, c.input);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, c.number);
  const Failure failure = SplitFailure(run.output);
  EXPECT_EQ(failure.number, c.number) << run.output;
  EXPECT_EQ(failure.before, c.before);
  EXPECT_EQ(run.errors, "hjsearch: " + c.explanation + "\n");
}

// The shortest decimal that reads back as the double that is exactly this Real, the Real's exact
// value taken from the reference model.
std::string ExactShortestText(Real value) {
  char text[32];
  const double exact = reference::ExactValue(value).get_d();
  return std::string(text, std::to_chars(text, text + sizeof text, exact).ptr);
}

// The Real that the reference model of the readers reads from `text`.
Real Read(const std::string& text) {
  return *reference::ModelReadReal(text);
}

const std::string kNotANumber = " не читается как число или выходит за допустимые пределы";
// A comma in the text: the line says that the decimal mark is a point.
const std::string kCommaNotANumber = kNotANumber + "; дробную часть отделяет точка, а не запятая";
const std::string kEnded = ": ввод закончился, а число не введено";
const std::string kInEvaluation = "переполнение при вычислении функции: ";

const std::string kUpToPoint = kTitle + kAskCount + "2\n\n" + kAskPoint;
const std::string kUpToStep = kUpToPoint + "5\n5\n\n" + kAskStep;

INSTANTIATE_TEST_SUITE_P(
    EarlyEnds, Failures,
    testing::Values(
        FailureCase{"MalformedCount", "x\n5\n5\n2\n", kTitle + kAskCount + "x\n", 106,
                    "число переменных: \"x\"" + kNotANumber},
        FailureCase{"FractionalCount", "2.0\n", kTitle + kAskCount + "2.0\n", 106,
                    "число переменных: \"2.0\"" + kNotANumber},
        FailureCase{"CommaInCount", "3,1\n", kTitle + kAskCount + "3,1\n", 106,
                    "число переменных: \"3,1\"" + kCommaNotANumber},
        // A no-break space is a character of the number's text, not a control character.
        FailureCase{"NoBreakSpaceInCount", "2\xc2\xa0\n5\n5\n2\n",
                    kTitle + kAskCount + "2\xc2\xa0\n", 106,
                    "число переменных: \"2\xc2\xa0\"" + kNotANumber},
        FailureCase{"CountBeyondTheIntegerReadersRange", "  99999999999 7\n",
                    kTitle + kAskCount + "  99999999999 7\n", 106,
                    "число переменных: \"99999999999\"" + kNotANumber},
        // The text as the reader took it: 32 characters, the rest of the line left.
        FailureCase{"LongCountIsShownAsTaken", std::string(40, '7') + "\n",
                    kTitle + kAskCount + std::string(40, '7') + "\n", 106,
                    "число переменных: \"" + std::string(32, '7') + "\"" + kNotANumber},
        FailureCase{"MalformedCoordinate", "2\n5\n1,5\n2\n", kUpToPoint + "5\n1,5\n", 106,
                    "координата x2: \"1,5\"" + kCommaNotANumber},
        FailureCase{"MalformedStep", "2\n5\n5\n--2\n", kUpToStep + "--2\n", 106,
                    "длина шага: \"--2\"" + kNotANumber},
        FailureCase{"NoInput", "", kTitle + kAskCount, 106, "число переменных" + kEnded},
        FailureCase{"InputEndsBeforeThePoint", "2\n", kTitle + kAskCount + "2\n\n" + kAskPoint, 106,
                    "координата x1" + kEnded},
        FailureCase{"InputEndsInThePoint", "2\n5\n\n", kUpToPoint + "5\n\n", 106,
                    "координата x2" + kEnded},
        FailureCase{"InputEndsBeforeTheStep", "2\n5\n5\n", kUpToStep, 106, "длина шага" + kEnded},
        FailureCase{"CountZero", "0\n", kTitle + kAskCount + "0\n", 201,
                    "число переменных: \"0\" прочитано как 0, а допустимо от 1 до 10"},
        FailureCase{"CountEleven", "11\n", kTitle + kAskCount + "11\n", 201,
                    "число переменных: \"11\" прочитано как 11, а допустимо от 1 до 10"},
        FailureCase{"CountNegative", "-1\n", kTitle + kAskCount + "-1\n", 201,
                    "число переменных: \"-1\" прочитано как -1, а допустимо от 1 до 10"},
        FailureCase{"CountWrapsOutOfRange", "70000\n", kTitle + kAskCount + "70000\n", 201,
                    "число переменных: \"70000\" прочитано как 4464, а допустимо от 1 до 10"},
        FailureCase{"CountWrapsNegative", "+98304\n", kTitle + kAskCount + "+98304\n", 201,
                    "число переменных: \"+98304\" прочитано как -32768, а допустимо от 1 до 10"},
        // The first evaluation squares x1; a negative right operand is put in parentheses.
        FailureCase{"HugeFirstCoordinate", "2\n1E20\n0\n1\n",
                    kUpToPoint + "1E20\n0\n\n" + kAskStep + "1\n\n", 205,
                    kInEvaluation + ExactShortestText(Read("1E20")) + " * " +
                        ExactShortestText(Read("1E20"))},
        FailureCase{"HugeNegativeSecondCoordinate", "2\n0\n-1E20\n1\n",
                    kUpToPoint + "0\n-1E20\n\n" + kAskStep + "1\n\n", 205,
                    kInEvaluation + ExactShortestText(Read("-1E20")) + " * (" +
                        ExactShortestText(Read("-1E20")) + ")"},
        FailureCase{"ReadingOverflowIsNotAnOverflow", "2\n1.8E38\n", kUpToPoint + "1.8E38\n", 106,
                    "координата x1: \"1.8E38\"" + kNotANumber}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(Failures, OverflowDuringTheSearchKeepsTheTrace) {
  // The start point's value, 3 * 1.6E37, is fine; the first probe, 8E18, gives 3 * 6.4E37.
  const PipedRun run = RunPipedWithErrors(HJ_BINARY, {}, "1\n4E18\n4E18\n");
  EXPECT_EQ(run.exitCode, 205);
  const Real probe = *reference::ExactSum(Read("4E18"), Read("4E18"));
  EXPECT_EQ(run.errors, "hjsearch: " + kInEvaluation +
                            ExactShortestText(*reference::ExactProduct(probe, probe)) + " * 3\n");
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

TEST(Failures, OverflowInAPatternMoveNamesIt) {
  // x3 is not in the function: 1E38 is fine until the first pattern move doubles it.
  const PipedRun run = RunPipedWithErrors(HJ_BINARY, {}, "3\n5\n5\n1E38\n2\n");
  EXPECT_EQ(run.exitCode, 205);
  const Failure failure = SplitFailure(run.output);
  EXPECT_EQ(failure.number, 205);
  EXPECT_TRUE(EndsWith(failure.before, "Пробный шаг  108.000\n3.000\n3.000\n" +
                                           reference::ModelFormatReal(Read("1E38"), 2, 3) + "\n"))
      << failure.before;
  EXPECT_EQ(run.errors, "hjsearch: переполнение в поиске по образцу: 2 * " +
                            ExactShortestText(Read("1E38")) + "\n");
}

// UTF-8 text in a single-byte character set, by iconv.
TEST(Failures, ExplanationIsInTheLocalesCharacterSetWithTheTypedBytesAsTheyCame) {
  TempDir dir;
  if (!MakeRussianLocale(dir.File("ru_RU.KOI8-R"), "KOI8-R")) GTEST_SKIP() << "no localedef";
  const std::string threeInKoi8 = "\xd4\xd2\xc9";  // "три"
  const struct {
    std::string input;
    std::string before;  // UTF-8
    std::string typed;   // as typed, not converted
    std::string after;   // UTF-8
    int exitCode;
  } cases[] = {
      {threeInKoi8 + "\n", "hjsearch: число переменных: \"", threeInKoi8, "\"" + kNotANumber, 106},
      {"2\n5\n5\n" + threeInKoi8 + "\n", "hjsearch: длина шага: \"", threeInKoi8,
       "\"" + kNotANumber, 106},
      {"", "hjsearch: число переменных" + kEnded, "", "", 106},
      {"70000\n", "hjsearch: число переменных: \"", "70000",
       "\" прочитано как 4464, а допустимо от 1 до 10", 201},
      {"1\n4E18\n4E18\n", "hjsearch: " + kInEvaluation, "", "", 205},
  };
  for (const auto& c : cases) {
    const PipedRun run = RunPipedWithErrors(HJ_BINARY, {}, c.input,
                                            {"LOCPATH=" + dir.path(), "LC_ALL=ru_RU.KOI8-R"});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.before;
    EXPECT_EQ(SplitFailure(run.output).number, c.exitCode) << c.before;
    const std::string expected =
        ToCharset(c.before, "KOI8-R") + c.typed + ToCharset(c.after, "KOI8-R");
    // The overflow's operands follow the words; the words are checked here.
    const std::string got = c.exitCode == 205 ? run.errors.substr(0, expected.size()) : run.errors;
    EXPECT_EQ(Hex(got), Hex(c.exitCode == 205 ? expected : expected + "\n")) << c.before;
  }
}

TEST(Failures, ExplanationReachesTheTerminalWhenTheOutputIsAFile) {
  HJ_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string output = dir.File("run.txt");
  TmuxSession pane(WithExitReport(ShellQuote(HJ_BINARY) + " > " + ShellQuote(output)), 120);
  ASSERT_TRUE(WaitUntil([&] { return EndsWith(ReadFile(output), kAskCount); }));
  pane.Keys({"-l", "12x"});
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForText("[exit 106]")) << TrimRight(pane.Screen()[0]);
  // A row of its own: whatever the terminal shows of the typing stands above it.
  const std::string explanation = "hjsearch: число переменных: \"12x\"" + kNotANumber;
  std::string screen;
  bool shown = false;
  for (const auto& row : pane.Screen()) {
    shown = shown || TrimRight(row) == explanation;
    screen += TrimRight(row) + "\n";
  }
  EXPECT_TRUE(shown) << screen;
  // The file holds the transcript and the message only.
  const Failure failure = SplitFailure(ReadFile(output));
  EXPECT_EQ(failure.number, 106);
  EXPECT_EQ(failure.before, kTitle + kAskCount + "12x\n");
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

// ---- The output of long runs: its bytes, their order and how a run ends meanwhile ----

// A run of 1.4 MB of output, more than a block of the output to a file and many to a pipe; and
// one of 98 KB that a pattern move ends with an overflow: the step is reduced until x1 - step
// stays feasible, then the pattern move doubles x3.
const std::string kLongRun = "2\n30000\n30000\n0.001\n";
const std::string kLongOverflow = "10\n3\n1.000001\n" + [] {
  std::string coordinates;
  for (int i = 3; i <= 10; ++i) coordinates += "8.6E37\n";
  return coordinates;
}() + "1E18\n";

// A run-time error message with the digits of its place hidden, as the model writes it.
std::string WithoutPlace(std::string text) {
  const size_t at = text.rfind("Runtime error ");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::regex_replace(text.substr(at),
                                                 std::regex("at [0-9A-F]{4}:[0-9A-F]{4}\\."),
                                                 "at ????:????.");
}

// Waits for `pid` to end; its exit code (128 + the signal that ended it), or -1 after `limit`,
// the process then killed.
int WaitForExit(pid_t pid, std::chrono::milliseconds limit = 60s) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int OpenForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

struct ModelRun {
  std::string transcript;  // the place of a run-time error as ????:????
  int exitCode = -1;
};

// The independent model's transcript of a run, computed once for each input.
const ModelRun& Model(const std::string& input) {
  static std::map<std::string, ModelRun> runs;
  if (const auto found = runs.find(input); found != runs.end()) return found->second;
  TempDir dir;
  {
    const int in = OpenForWriting(dir.File("in"));
    EXPECT_EQ(write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in);
  }
  const int in = open(dir.File("in").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = OpenForWriting(dir.File("out"));
  const pid_t pid = Spawn({HJ_PYTHON, HJ_RUN_MODEL}, ChildEnvironment({}), {in, out, -1});
  close(in);
  close(out);
  ModelRun run;
  run.exitCode = WaitForExit(pid, 120s);
  run.transcript = ReadFile(dir.File("out"));
  return runs[input] = run;
}

// The program run with its input from a file and standard output into the file `out`;
// standard error into `err`, which may be `out` itself (one file for both, as 2>&1 makes it).
// `prepare` runs in the child before the program starts.
int RunWithFiles(const std::vector<std::string>& args, const std::string& input, const TempDir& dir,
                 const std::string& out, const std::string& err,
                 const std::function<void()>& prepare = nullptr) {
  {
    const int fd = OpenForWriting(dir.File("input"));
    EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
  }
  const int in = open(dir.File("input").c_str(), O_RDONLY | O_CLOEXEC);
  const int outFd = OpenForWriting(out);
  const int errFd = err == out ? outFd : OpenForWriting(err);
  std::vector<std::string> argv = {HJ_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, ChildEnvironment({}), {in, outFd, errFd}, prepare);
  close(in);
  close(outFd);
  if (errFd != outFd) close(errFd);
  return WaitForExit(pid);
}

const std::string kOverflowExplanation =
    "hjsearch: переполнение в поиске по образцу: 2 * " + ExactShortestText(Read("8.6E37")) + "\n";

// Into a file, into a pipe read as fast as it comes, and into a pipe read now and then (the
// output waits on a full pipe again and again): the same bytes as the model's, in order.
TEST(LongOutput, IsTheModelsTranscriptIntoAFileAndAPipeReadFastOrSlowly) {
  for (const std::string& input : {kLongRun, kLongOverflow}) {
    const ModelRun& model = Model(input);
    SCOPED_TRACE(model.exitCode);
    // Each run writes more than a block of output to a pipe, the first more than one to a file.
    ASSERT_GT(model.transcript.size(), size_t{90000});
    TempDir dir;
    EXPECT_EQ(RunWithFiles({}, input, dir, dir.File("out"), dir.File("err")), model.exitCode);
    EXPECT_TRUE(WithoutPlace(ReadFile(dir.File("out"))) == model.transcript) << "into a file";
    const PipedRun fast = RunPipedWithErrors(HJ_BINARY, {}, input);
    EXPECT_EQ(fast.exitCode, model.exitCode);
    EXPECT_TRUE(WithoutPlace(fast.output) == model.transcript) << "into a pipe";
    PipeSession slow("/bin/sh", {"-c", "exec \"$0\" 2>/dev/null", HJ_BINARY});
    slow.Send(input);
    slow.CloseInput();
    EXPECT_EQ(slow.Wait(60s), model.exitCode);
    EXPECT_TRUE(WithoutPlace(slow.Output()) == model.transcript) << "into a pipe read slowly";
  }
}

// A diagnostic on standard error with both streams in one file: after all of the output.
struct DiagnosticCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int exitCode;
  std::string errors;
  friend void PrintTo(const DiagnosticCase& c, std::ostream* os) { *os << c.name; }
};

class DiagnosticWithTheOutput : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticWithTheOutput, ComesAfterTheWholeOutputInOneFileAndInOnePipe) {
  const DiagnosticCase& c = GetParam();
  const std::string expected = Model(c.input).transcript + c.errors;
  TempDir dir;
  EXPECT_EQ(RunWithFiles(c.args, c.input, dir, dir.File("both"), dir.File("both")), c.exitCode);
  const std::string inFile = WithoutPlace(ReadFile(dir.File("both")));
  EXPECT_EQ(inFile.size(), expected.size());
  EXPECT_TRUE(inFile == expected) << inFile.substr(inFile.size() > 300 ? inFile.size() - 300 : 0);
  // 2>&1 into a pipe: the shell gives the program one descriptor for both.
  std::vector<std::string> command = {"-c", "exec \"$0\" \"$@\" 2>&1", HJ_BINARY};
  command.insert(command.end(), c.args.begin(), c.args.end());
  const PipedRun piped = RunPiped("/bin/sh", command, c.input);
  EXPECT_EQ(piped.exitCode, c.exitCode);
  const std::string inPipe = WithoutPlace(piped.output);
  EXPECT_EQ(inPipe.size(), expected.size());
  EXPECT_TRUE(inPipe == expected) << inPipe.substr(inPipe.size() > 300 ? inPipe.size() - 300 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticWithTheOutput,
    testing::Values(
        DiagnosticCase{"OverflowAfterALongTrace", {}, kLongOverflow, 205, kOverflowExplanation},
        DiagnosticCase{"FailedFileAfterALongRun",
                       {"--csv", "/dev/full"},
                       kLongRun,
                       1,
                       "hjsearch: не удалось записать \"/dev/full\": " +
                           std::string(std::strerror(ENOSPC)) + "\n"},
        DiagnosticCase{"BadStepAfterTheDialogue",
                       {},
                       "2\n5\n5\n--2\n",
                       106,
                       "hjsearch: длина шага: \"--2\"" + kNotANumber + "\n"}),
    [](const testing::TestParamInfo<DiagnosticCase>& info) { return info.param.name; });

size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A run ended while its output waits on a full pipe: what arrived is the start of the
// transcript, and a Ctrl-C's mark follows the last whole line. The run stops there: its table
// holds fewer rows than the whole run's.
struct MidTraceEnd {
  const char* name;
  int signal;  // 0: the reader closes the pipe
  bool mark;
  friend void PrintTo(const MidTraceEnd& c, std::ostream* os) { *os << c.name; }
};

class EndedMidTrace : public testing::TestWithParam<MidTraceEnd> {};

TEST_P(EndedMidTrace, EndsWith255AndWhatArrivedIsTheStartOfTheTranscript) {
  const MidTraceEnd& c = GetParam();
  const std::string& transcript = Model(kLongRun).transcript;
  TempDir dir;
  ASSERT_EQ(RunWithFiles({"--csv", dir.File("whole.csv")}, kLongRun, dir, dir.File("out"),
                         dir.File("errors")),
            0);
  const size_t wholeRows = CountLines(ReadFile(dir.File("whole.csv")));
  PipeSession run("/bin/sh",
                  {"-c", "exec \"$0\" --csv \"$HJ_DIR/run.csv\" 2>\"$HJ_DIR/errors\"", HJ_BINARY},
                  {"HJ_DIR=" + dir.path()});
  run.Send(kLongRun);
  run.CloseInput();
  ASSERT_TRUE(run.WaitForOutput("Пробный шаг"));
  ASSERT_TRUE(
      WaitBlockedOnOutput(run.pid()));  // unread: the pipe fills, and the output waits on it
  if (c.signal == 0) {
    run.CloseOutput();
  } else {
    kill(run.pid(), c.signal);
  }
  EXPECT_EQ(run.Wait(30s), 255);
  EXPECT_EQ(ReadFile(dir.File("errors")), "");
  EXPECT_LT(CountLines(ReadFile(dir.File("run.csv"))), wholeRows);
  if (c.signal == 0) return;
  std::string output = run.Output();
  ASSERT_LT(output.size(), transcript.size());
  if (c.mark) {
    ASSERT_TRUE(EndsWith(output, "\n^C\n")) << output.substr(output.size() - 100);
    output.resize(output.size() - 3);
  }
  EXPECT_TRUE(transcript.compare(0, output.size(), output) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndedMidTrace,
    testing::Values(MidTraceEnd{"Terminated", SIGTERM, false}, MidTraceEnd{"HungUp", SIGHUP, false},
                    MidTraceEnd{"CtrlC", SIGINT, true}, MidTraceEnd{"ReaderGone", 0, false}),
    [](const testing::TestParamInfo<MidTraceEnd>& info) { return std::string(info.param.name); });

// A write that fails in the middle of the output (the file size limit stands in for a full
// disk): the file holds exactly the transcript's first bytes up to the limit. With SIGXFSZ
// ignored or blocked the write's error ends the run as every failed write does; by default the
// signal ends the process.
TEST(LongOutput, WriteBeyondTheFileSizeLimitEndsTheRunAfterTheBytesThatFit) {
  const std::string& transcript = Model(kLongRun).transcript;
  const std::string tooLarge =
      "hjsearch: не удалось записать стандартный вывод: " + std::string(std::strerror(EFBIG)) +
      "\n";
  enum class Disposition { kIgnored, kBlocked, kDefault };
  for (const rlim_t limit : {rlim_t{1000}, rlim_t{500000}, rlim_t{1200000}}) {
    for (const Disposition disposition :
         {Disposition::kIgnored, Disposition::kBlocked, Disposition::kDefault}) {
      SCOPED_TRACE(std::to_string(limit) + " bytes, SIGXFSZ " +
                   (disposition == Disposition::kIgnored   ? "ignored"
                    : disposition == Disposition::kBlocked ? "blocked"
                                                           : "default"));
      TempDir dir;
      const int exitCode = RunWithFiles({}, kLongRun, dir, dir.File("out"), dir.File("err"), [&] {
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, disposition == Disposition::kIgnored ? SIG_IGN : SIG_DFL);
        sigset_t fileSize;
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        sigprocmask(disposition == Disposition::kBlocked ? SIG_BLOCK : SIG_UNBLOCK, &fileSize,
                    nullptr);
      });
      const bool byTheSignal = disposition == Disposition::kDefault;
      EXPECT_EQ(exitCode, byTheSignal ? 128 + SIGXFSZ : 255);
      EXPECT_EQ(ReadFile(dir.File("err")), byTheSignal ? "" : tooLarge);
      EXPECT_TRUE(ReadFile(dir.File("out")) == transcript.substr(0, limit));
    }
  }
}

}  // namespace
}  // namespace hj::test
