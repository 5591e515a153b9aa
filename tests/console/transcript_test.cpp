// The console with standard output a pipe (transcript mode) and standard input a pipe: the exact
// bytes written, the lines the editor gives, and how a run ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/editing_keys.h"
#include "tests/support/harness.h"

namespace hj::test {
namespace {

const std::string kTitle = "Модифицированный метод Хука-Дживса";
const std::string kSubtitle = "( при наличии ограничений )";

struct DriverRun {
  std::string output;
  std::vector<std::string> log;  // without the PID line
  int exitCode = -1;
  bool logged = false;  // the log began with the PID line
};

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.rfind("PID ", 0) != 0) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

DriverRun Drive(const std::vector<std::string>& steps, const std::string& input,
                std::vector<std::string> environment = {}) {
  TempDir dir;
  environment.push_back("HJ_CONSOLE_LOG=" + dir.File("log"));
  const PipedRun run = RunPiped(HJ_CONSOLE_DRIVER, steps, input, environment);
  EXPECT_FALSE(run.timedOut);
  const std::string log = ReadFile(dir.File("log"));
  return {run.output, LogLines(log), run.exitCode, log.rfind("PID ", 0) == 0};
}

// The log of lines read: each with its CR LF, then EOF and DONE.
std::vector<std::string> ExpectedLog(const std::vector<std::string>& lines) {
  std::vector<std::string> log;
  for (const auto& line : lines) log.push_back("LINE " + Hex(line + "\r\n"));
  log.push_back("EOF");
  log.push_back("DONE");
  return log;
}

TEST(TranscriptOutput, TitleBeginsWithOneLineEndAndNineteenBlanks) {
  const DriverRun run = Drive({"title"}, "");
  EXPECT_EQ(run.output, "\n" + std::string(19, ' ') + kTitle + "\n" + std::string(22, ' ') +
                            kSubtitle + "\n\n");
  EXPECT_EQ(run.exitCode, 0);
}

struct CursorCase {
  const char* name;
  std::vector<std::string> steps;
  std::string output;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.name;
}

class TranscriptCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(TranscriptCursor, MovesOnlyForwardWithLineEndsAndBlanks) {
  const DriverRun run = Drive(GetParam().steps, "");
  EXPECT_EQ(run.output, GetParam().output);
  EXPECT_EQ(run.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptCursor,
    testing::Values(
        CursorCase{"ForwardOnTheSameRow", {"clear", "at:5,1", "text:a"}, "    a"},
        CursorCase{"ForwardAfterText", {"text:ab", "at:10,1", "text:X"}, "ab       X"},
        CursorCase{"BackwardOnTheRowWritesNothing", {"text:abcdef", "at:2,1", "text:X"}, "abcdefX"},
        CursorCase{"RowAboveWritesNothing", {"end", "end", "at:1,1", "text:X"}, "\n\nX"},
        CursorCase{"RowBelowGivesLineEndsThenBlanks", {"text:ab", "at:3,3", "text:X"}, "ab\n\n  X"},
        CursorCase{"ColumnZeroIsOffScreen", {"at:0,5", "text:X"}, "X"},
        CursorCase{"RowZeroIsOffScreen", {"at:5,0", "text:X"}, "X"},
        CursorCase{"ColumnPastTheWidthIsOffScreen", {"at:81,2", "text:X"}, "X"},
        CursorCase{"RowPastTheHeightIsOffScreen", {"at:1,26", "text:X"}, "X"},
        CursorCase{"LastCellIsOnScreen",
                   {"at:80,25", "text:X"},
                   std::string(24, '\n') + std::string(79, ' ') + "X"},
        CursorCase{"ColumnsCountCharactersNotBytes", {"text:Жук", "at:6,1", "text:X"}, "Жук  X"},
        CursorCase{"WrappedTextMovesTheCursorToTheNextRow",
                   {"text:" + std::string(85, 'a'), "at:1,2", "at:10,2", "text:X"},
                   std::string(85, 'a') + "    X"},
        CursorCase{"TextFillingTheLastColumnWraps",
                   {"text:" + std::string(80, 'a'), "at:3,2", "text:X"},
                   std::string(80, 'a') + "  X"},
        CursorCase{"RowStaysOnTheBottomRowWhenScrolling",
                   {"end", "end", "end", "end",     "end",     "end",   "end", "end", "end",
                    "end", "end", "end", "end",     "end",     "end",   "end", "end", "end",
                    "end", "end", "end", "end",     "end",     "end",   "end", "end", "end",
                    "end", "end", "end", "at:1,25", "at:3,25", "text:X"},
                   std::string(30, '\n') + "  X"},
        CursorCase{"ClearScreenWritesNothingAndGoesHome",
                   {"end", "end", "clear", "at:3,2", "text:X"},
                   "\n\n\n  X"},
        CursorCase{"LineEndIsOneLineFeed", {"text:a", "end", "text:b", "end"}, "a\nb\n"},
        CursorCase{"ControlCharacterShowsAsItsGlyph",
                   {"text:a\x01\x1b\x7f", "at:6,1", "text:X"},
                   "a☺←⌂ X"},
        CursorCase{
            "CarriageReturnGoesToColumnOne", {"text:abc\rX", "at:3,1", "text:Y"}, "abc\rX Y"},
        CursorCase{"BackspaceNeverPassesColumnOne", {"text:\bab\b", "at:3,1", "text:X"}, "ab\b X"},
        CursorCase{"BellWritesNothingToATranscript", {"text:a\ab"}, "ab"},
        // Long texts are scanned eight bytes at a time: a control character is found at either
        // edge of a group of eight and in the bytes after the last whole group, and characters
        // of two bytes count once where a group boundary splits them.
        CursorCase{"ControlCharactersAtTheEdgesOfEightByteGroups",
                   {"text:\x01"
                    "abcdef\x7f\x02ghijklm\x1fnop\x01",
                    "at:25,1", "text:X"},
                   "☺abcdef⌂☻ghijklm▼nop☺   X"},
        CursorCase{"ControlCharacterAloneInAnEightByteGroup",
                   {"text:abcdefg\x7fhijklmnopqrstuv\x1f", "at:27,1", "text:X"},
                   "abcdefg⌂hijklmnopqrstuv▼  X"},
        CursorCase{"ControlCharacterInTheBytesAfterTheLastWholeGroup",
                   {"text:abcdefghij\x01", "at:14,1", "text:X"},
                   "abcdefghij☺  X"},
        CursorCase{"ShortTextWithAControlCharacterLast",
                   {"text:12345\x7f", "at:9,1", "text:X"},
                   "12345⌂  X"},
        CursorCase{"TwoByteCharactersAcrossEightByteGroups",
                   {"text:abcdefgЖукabcЖ", "at:20,1", "text:X"},
                   "abcdefgЖукabcЖ     X"},
        CursorCase{"TwoByteCharactersBeforeAControlCharacterInAGroup",
                   {"text:ЖЖЖ\x01ЖЖЖЖЖ\x01", "at:14,1", "text:X"},
                   "ЖЖЖ☺ЖЖЖЖЖ☺   X"},
        CursorCase{"LongTextWrapsAtTheWidth",
                   {"text:" + std::string(100, 'a') + "ЖЖЖЖ" + std::string(59, 'b'), "at:1,4",
                    "at:5,4", "text:X"},
                   std::string(100, 'a') + "ЖЖЖЖ" + std::string(59, 'b') + "\n    X"},
        // A whole line written at once leaves the cursor where its text and line end would.
        CursorCase{"LineOfANumberEndsAtColumnOneBelow",
                   {"line:-12.949", "at:3,2", "text:X"},
                   "-12.949\n  X"},
        CursorCase{"LineAfterTextOnItsRow",
                   {"text:ab", "line:13.430", "at:2,2", "text:X"},
                   "ab13.430\n X"},
        CursorCase{"LineEndingBeforeTheLastColumnGoesOneRowDown",
                   {"at:74,1", "line:123456", "at:1,4", "text:X"},
                   std::string(73, ' ') + "123456\n\n\nX"},
        CursorCase{"LineReachingTheLastColumnGoesTwoRowsDown",
                   {"at:75,1", "line:123456", "at:1,4", "text:X"},
                   std::string(74, ' ') + "123456\n\nX"},
        CursorCase{"LineWithAControlCharacter",
                   {"line:12\x01"
                    "45",
                    "at:6,2", "text:X"},
                   "12☺45\n     X"},
        CursorCase{"LineOfTwoByteCharacters", {"line:Жук12", "at:2,2", "text:X"}, "Жук12\n X"},
        CursorCase{"LineLongerThanSixteen",
                   {"line:12345678901234567", "at:2,2", "text:X"},
                   "12345678901234567\n X"},
        CursorCase{"LineShorterThanFour", {"line:7", "at:2,2", "text:X"}, "7\n X"}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

// Whole lines written at once leave the same bytes and the same cursor as the same lines written
// one by one with WriteText and WriteLineEnd: the steps after them place a mark by the cursor.
// Lines that end before the last column are copied in one go, the others take the general path.
struct BlockCase {
  const char* name;
  std::vector<std::string> before;
  std::string lines;
  std::vector<std::string> after;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
  *out << c.name;
}

class TranscriptBlock : public testing::TestWithParam<BlockCase> {};

// Both ways to write them: from UTF-8 text, and put together in bytes reserved in the output.
TEST_P(TranscriptBlock, IsWrittenAsItsLinesOneByOne) {
  const BlockCase& c = GetParam();
  std::vector<std::string> byLine = c.before;
  for (size_t start = 0; start < c.lines.size();) {
    const size_t end = c.lines.find('\n', start);
    byLine.push_back("text:" + c.lines.substr(start, end - start));
    byLine.push_back("end");
    start = end + 1;
  }
  byLine.insert(byLine.end(), c.after.begin(), c.after.end());
  const DriverRun expected = Drive(byLine, "");
  for (const std::string step : {"block:", "reserve:"}) {
    SCOPED_TRACE(step);
    std::vector<std::string> whole = c.before;
    whole.push_back(step + c.lines);
    whole.insert(whole.end(), c.after.begin(), c.after.end());
    const DriverRun run = Drive(whole, "");
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(run.log, (std::vector<std::string>{"DONE"}));
    EXPECT_EQ(run.exitCode, 0);
  }
}

std::string Times(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

const std::vector<std::string> kMarkBelow = {"at:1,5", "at:3,5", "text:X"};

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptBlock,
    testing::Values(
        BlockCase{"ShortLines", {}, "ab\ncd\n", kMarkBelow},
        BlockCase{"AfterTextOnTheFirstRow", {"text:ab"}, "12.000\n3.000\n", kMarkBelow},
        BlockCase{"LineEndingJustBeforeTheLastColumn", {}, std::string(79, 'a') + "\n", kMarkBelow},
        BlockCase{"LineReachingTheLastColumn", {}, std::string(80, 'a') + "\nb\n", kMarkBelow},
        BlockCase{"LineOnePastTheLastColumn", {}, "b\n" + std::string(81, 'a') + "\n", kMarkBelow},
        BlockCase{"FirstLineEndingJustBeforeTheLastColumnAfterText",
                  {"at:75,1"},
                  "12345\n6\n",
                  kMarkBelow},
        BlockCase{"FirstLineReachingTheLastColumnAfterText", {"at:76,1"}, "12345\n6\n", kMarkBelow},
        BlockCase{"TitleAndValueLineThatWraps",
                  {"at:30,1"},
                  "Поиск по образцу  17" + std::string(37, '0') + ".000\n1.000\n",
                  kMarkBelow},
        BlockCase{"TwoByteCharactersCountOnceBeforeTheLastColumn",
                  {"at:2,1"},
                  Times("Жук", 26) + "\nЖ\n",
                  kMarkBelow},
        BlockCase{"TwoByteCharactersReachingTheLastColumn",
                  {"at:3,1"},
                  Times("Жук", 26) + "\nЖ\n",
                  kMarkBelow},
        BlockCase{
            "RowStaysOnTheLastRow", {}, Times("7.000\n", 30), {"at:1,25", "at:3,25", "text:X"}},
        BlockCase{"MoreThanTheOutputBufferHolds", {}, Times("123456789\n", 8000), kMarkBelow},
        BlockCase{"NoLines", {"text:ab"}, "", kMarkBelow}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

class PipedLineEditor : public testing::TestWithParam<EditCase> {};

// The lines as read, and the transcript echoing each line's final text and a line end.
TEST_P(PipedLineEditor, GivesAndEchoesTheFinalLines) {
  const DriverRun run = Drive({"read"}, GetParam().input);
  EXPECT_EQ(run.log, ExpectedLog(GetParam().lines));
  std::string echo;
  for (const auto& line : GetParam().lines) echo += line + "\n";
  EXPECT_EQ(run.output, echo);
  EXPECT_EQ(run.exitCode, 0);
}

// The corpus of editing keys shared with the editor's own tests and the engine's.
INSTANTIATE_TEST_SUITE_P(Cases, PipedLineEditor,
                         testing::ValuesIn(EditCases(HJ_TEST_DATA "/editing-keys.txt")),
                         [](const testing::TestParamInfo<EditCase>& info) {
                           return info.param.name;
                         });

TEST(PipedKeyWait, KeyAvailableSeesFurtherInputAndTheEnd) {
  EXPECT_EQ(Drive({"read:1", "avail"}, "1\n2\n").log,
            (std::vector<std::string>{"LINE 310d0a", "AVAIL 1", "DONE"}));
  EXPECT_EQ(Drive({"read:1", "avail"}, "1\n").log,
            (std::vector<std::string>{"LINE 310d0a", "AVAIL 1", "DONE"}));
}

TEST(PipedKeyWait, WaitEndsAtTheEndOfInput) {
  const DriverRun run = Drive({"read", "wait"}, "1\n");
  EXPECT_EQ(run.log, (std::vector<std::string>{"LINE 310d0a", "EOF", "WAITED", "DONE"}));
  EXPECT_EQ(run.exitCode, 0);
}

TEST(PipedKeyWait, WaitEndsWhenInputArrivesAndReadsNothing) {
  TempDir dir;
  PipeSession run(HJ_CONSOLE_DRIVER, {"text:waiting", "end", "wait", "read:1"},
                  {"HJ_CONSOLE_LOG=" + dir.File("log")});
  ASSERT_TRUE(run.WaitForOutput("waiting\n"));
  ASSERT_TRUE(WaitReading(run.pid()));  // in the wait
  EXPECT_EQ(ReadFile(dir.File("log")).find("WAITED"), std::string::npos);
  run.Send("7\n");
  EXPECT_EQ(run.Wait(), 0);
  // The key that ended the wait is still there for the next read.
  EXPECT_EQ(LogLines(ReadFile(dir.File("log"))),
            (std::vector<std::string>{"WAITED", "LINE 370d0a", "DONE"}));
}

TEST(PipedInput, OutputIsFlushedBeforeWaitingForInput) {
  PipeSession run(HJ_CONSOLE_DRIVER, {"title", "text:Введите", "end", "read:1", "text:x", "end"});
  EXPECT_TRUE(run.WaitForOutput("Введите\n"));
  run.Send("5\n");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_NE(run.Output().find("Введите\n5\nx\n"), std::string::npos);
}

TEST(PipedInput, LinesComeAsTheyArriveInPieces) {
  TempDir dir;
  PipeSession run(HJ_CONSOLE_DRIVER, {"read:2"}, {"HJ_CONSOLE_LOG=" + dir.File("log")});
  // A key sequence and a UTF-8 character cut across two writes.
  run.Send("a\x1b[");
  std::this_thread::sleep_for(100ms);
  run.Send("Db\xd0");
  std::this_thread::sleep_for(100ms);
  run.Send("\x96\r");
  std::this_thread::sleep_for(100ms);
  run.Send("\nc\n");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(LogLines(ReadFile(dir.File("log"))),
            (std::vector<std::string>{"LINE " + Hex("abЖ\r\n"), "LINE 630d0a", "DONE"}));
}

TEST(PipedInput, UnusedFileInputIsGivenBack) {
  // With a file as input, what the console read ahead and did not use stays for whoever reads
  // the file next.
  TempDir dir;
  { std::ofstream(dir.File("in")) << "1\n2\n3\n"; }
  const std::string command = "{ " + std::string(HJ_CONSOLE_DRIVER) + " read:1; cat; } < " +
                              dir.File("in") + " > " + dir.File("out");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir.File("out")), "1\n2\n3\n");
}

struct BreakCase {
  const char* name;
  std::vector<std::string> steps;
  std::string output;
  std::vector<std::string> log;  // the steps that gave a result
};

void PrintTo(const BreakCase& c, std::ostream* out) {
  *out << c.name;
}

class PipedBreakPoint : public testing::TestWithParam<BreakCase> {};

// A Ctrl-Break is only recorded; the console acts on it at the next line end, key read or key
// wait, or at the latest at Close, and then the run ends with 255 whatever it was ending with.
TEST_P(PipedBreakPoint, ActsAtTheNextPlaceAndEndsWith255) {
  const DriverRun run = Drive(GetParam().steps, "1\n2\n");
  ASSERT_TRUE(run.logged) << "the driver wrote no log";
  EXPECT_EQ(run.output, GetParam().output);
  EXPECT_EQ(run.exitCode, 255);
  // The step at which it acted gives no result, nor any step after it.
  EXPECT_EQ(run.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipedBreakPoint,
    testing::Values(
        BreakCase{
            "AfterTheNextLineEnd", {"interrupt", "text:abc", "end", "text:never"}, "abc\n^C\n", {}},
        BreakCase{"AfterTheLastLineOfABlock",
                  {"interrupt", "block:ab\ncd\n", "text:never"},
                  "ab\ncd\n^C\n",
                  {}},
        BreakCase{"AfterTheLastLineOfABlockPutTogetherInPlace",
                  {"interrupt", "reserve:ab\ncd\n", "text:never"},
                  "ab\ncd\n^C\n",
                  {}},
        BreakCase{"AtTheNextKeyRead", {"interrupt", "text:abc", "read:1"}, "abc^C\n", {}},
        BreakCase{"AtKeyAvailable", {"interrupt", "avail", "text:never"}, "^C\n", {}},
        BreakCase{"AtTheKeyWait", {"interrupt", "wait", "text:never"}, "^C\n", {}},
        BreakCase{"AtCloseAtTheLatest", {"interrupt", "text:abc"}, "abc^C\n", {"DONE"}},
        BreakCase{"AtCloseInPlaceOfAnErrorExit", {"interrupt", "exit:106"}, "^C\n", {"DONE"}},
        // Close's own look for a break comes before its last flush: one that comes during the
        // flush is acted on after it.
        BreakCase{"AsCloseBeginsItsLastFlush",
                  {"interrupt-at:console-close-flushes", "text:abc"},
                  "abc^C\n",
                  {"DONE"}},
        BreakCase{"AsCloseEndsItsLastFlush",
                  {"interrupt-at:console-close-flushed", "exit:0"},
                  "^C\n",
                  {"DONE"}}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// A signal from outside while the driver waits: for a line or for a key.
struct SignalCase {
  const char* name;
  std::vector<std::string> steps;
  int signal;
  std::string output;  // all of it: the mark for a Ctrl-Break, nothing for the others
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class PipedSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(PipedSignal, EndsWith255) {
  const SignalCase& c = GetParam();
  PipeSession run(HJ_CONSOLE_DRIVER, c.steps);
  ASSERT_TRUE(run.WaitForOutput(c.steps[0].substr(5) + "\n"));
  kill(run.pid(), c.signal);
  EXPECT_EQ(run.Wait(), 255);
  EXPECT_EQ(run.Output(), c.output);
}

const std::vector<std::string> kPromptThenRead = {"text:prompt", "end", "read:1"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PipedSignal,
    testing::Values(SignalCase{"InterruptAtAKeyReadWritesTheMark", kPromptThenRead, SIGINT,
                               "prompt\n^C\n"},
                    SignalCase{"InterruptDuringTheKeyWaitWritesTheMark",
                               {"text:report", "end", "wait"},
                               SIGINT,
                               "report\n^C\n"},
                    SignalCase{"TerminateWritesNoMark", kPromptThenRead, SIGTERM, "prompt\n"},
                    SignalCase{"HangUpWritesNoMark", kPromptThenRead, SIGHUP, "prompt\n"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(PipedEnd, GoneReaderEndsWith255) {
  PipeSession run(HJ_CONSOLE_DRIVER, {"lines:10000000"});
  ASSERT_TRUE(run.WaitForOutput("44.000"));
  run.CloseOutput();
  EXPECT_EQ(run.Wait(30s), 255);
}

// Short texts are copied to the output in pieces that overlap as the length needs: every
// length up to beyond the longest that is, each text of bytes all different, arrives whole.
TEST(TranscriptOutput, TextsOfEveryShortLengthArriveWhole) {
  std::vector<std::string> steps;
  std::string expected;
  for (size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('!' + (length + i) % 90);
    steps.push_back("text:" + text);
    steps.push_back("end");
    expected += text + "\n";
  }
  const DriverRun run = Drive(steps, "");
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(TranscriptOutput, ManyLinesArriveWhole) {
  const DriverRun run = Drive({"lines:100000"}, "");
  const std::string line = "Исследующий поиск  x(1)=3.000  f=44.000\n";
  ASSERT_EQ(run.output.size(), 100000 * line.size());
  EXPECT_EQ(run.output.substr(0, line.size()), line);
  EXPECT_EQ(run.output.substr(run.output.size() - line.size()), line);
  EXPECT_EQ(run.exitCode, 0);
}

// Single-byte character sets: a locale built for the test with localedef.
struct CharsetCase {
  const char* charmap;
  std::string firstLetters;  // "Мод" in that character set
};

void PrintTo(const CharsetCase& c, std::ostream* out) {
  *out << c.charmap;
}

class SingleByteCharset : public testing::TestWithParam<CharsetCase> {
 protected:
  // Builds ru_RU in the character set; empty when localedef cannot.
  std::string BuildLocale(const TempDir& dir) {
    const std::string name = std::string("ru_RU.") + GetParam().charmap;
    return MakeRussianLocale(dir.File(name), GetParam().charmap) ? name : std::string();
  }
};

TEST_P(SingleByteCharset, TextsAreWrittenInTheLocalesCharacterSet) {
  TempDir dir;
  const std::string locale = BuildLocale(dir);
  if (locale.empty()) GTEST_SKIP() << "localedef cannot build ru_RU." << GetParam().charmap;
  const DriverRun run = Drive({"title"}, "", {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
  const std::string start = "\n" + std::string(19, ' ');
  ASSERT_EQ(run.output.substr(0, start.size()), start);
  EXPECT_EQ(run.output.substr(start.size(), 3), GetParam().firstLetters);
  // One byte a character: the rest of the layout is unchanged.
  EXPECT_EQ(run.output.size(), 1 + 19 + 34 + 1 + 22 + 27 + 2);
  EXPECT_EQ(run.output.substr(20 + 34, 25), "\n" + std::string(22, ' ') + "( ");
}

TEST_P(SingleByteCharset, TypedBytesAreEchoedAsTheyCame) {
  TempDir dir;
  const std::string locale = BuildLocale(dir);
  if (locale.empty()) GTEST_SKIP() << "localedef cannot build ru_RU." << GetParam().charmap;
  // Every byte is one character: the erase takes one byte.
  const std::string typed = GetParam().firstLetters + "\b";
  const DriverRun run =
      Drive({"read"}, typed + "\n", {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
  const std::string kept = GetParam().firstLetters.substr(0, 2);
  EXPECT_EQ(run.log, ExpectedLog({kept}));
  EXPECT_EQ(run.output, kept + "\n");
}

// Text in ASCII passes unconverted, and a text converted once is kept: every text must come out
// the same each time, with more texts than are kept, between ASCII ones, and a text that does
// not convert (a byte that is not UTF-8 shows as '?') the same each time too.
TEST_P(SingleByteCharset, TextsConvertAlikeEachTime) {
  TempDir dir;
  const std::string locale = BuildLocale(dir);
  if (locale.empty()) GTEST_SKIP() << "localedef cannot build ru_RU." << GetParam().charmap;
  std::vector<std::string> steps;
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) {
      const std::string number = std::to_string(i);
      steps.push_back("text:Мод" + number);
      steps.push_back("text:" + number + ".500");
      expected += GetParam().firstLetters + number + number + ".500";
    }
    steps.push_back("text:Мо\xff");
    expected += GetParam().firstLetters.substr(0, 2) + "?";
  }
  const DriverRun run = Drive(steps, "", {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.exitCode, 0);
}

// Only the part of a text from its first letter that is not ASCII to its last goes through the
// conversion: the ASCII around it, in a text and in a block of lines written either way, comes out
// as it is.
TEST_P(SingleByteCharset, AsciiAroundTheLettersIsWrittenAsItIs) {
  TempDir dir;
  const std::string locale = BuildLocale(dir);
  if (locale.empty()) GTEST_SKIP() << "localedef cannot build ru_RU." << GetParam().charmap;
  const std::string& letters = GetParam().firstLetters;
  for (int round = 0; round < 2; ++round) {
    const DriverRun run = Drive(
        {"text:12Мод 5", "end",
         (round == 0 ? "block:" : "reserve:") + std::string("Мод  12.500\n-3.000\nx Мод Мод y\n"),
         "text:1Мо\xff"
         "2",
         "end"},
        "", {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
    EXPECT_EQ(run.output, "12" + letters + " 5\n" + letters + "  12.500\n-3.000\nx " + letters +
                              " " + letters + " y\n1" + letters.substr(0, 2) + "?2\n");
    EXPECT_EQ(run.exitCode, 0);
  }
}

// Lines put together in bytes reserved in the output have one byte a character: a label whose
// characters do not each convert to one is refused, and nothing is written.
TEST_P(SingleByteCharset, LabelThatDoesNotConvertOneToOneIsRefused) {
  TempDir dir;
  const std::string locale = BuildLocale(dir);
  if (locale.empty()) GTEST_SKIP() << "localedef cannot build ru_RU." << GetParam().charmap;
  for (const std::string label : {"Мо\xff\n", "1½\n", "Мод½\n"}) {
    SCOPED_TRACE(label);
    const DriverRun run =
        Drive({"reserve:" + label}, "", {"LOCPATH=" + dir.path(), "LC_ALL=" + locale});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.log, (std::vector<std::string>{"NOT CONVERTED", "DONE"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleByteCharset,
                         testing::Values(CharsetCase{"KOI8-R", "\xed\xcf\xc4"},
                                         CharsetCase{"IBM866", "\x8c\xae\xa4"},
                                         CharsetCase{"CP1251", "\xcc\xee\xe4"}),
                         [](const testing::TestParamInfo<CharsetCase>& info) {
                           std::string name;
                           for (const char* p = info.param.charmap; *p; ++p) {
                             if (*p != '-') name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace hj::test
