#include "app/program.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/diagnostics.h"
#include "app/failure.h"
#include "app/fan_out.h"
#include "app/view_files.h"
#include "console/console.h"
#include "numtext/numtext.h"
#include "optim/search.h"
#include "tracetext/trace_text.h"

namespace hj {
namespace {

// The run state: all zero at start, and alive for the whole run.
SearchData Run;
Real InitialStep;

// Every console statement is followed by the check for a pending input error.
void WriteLine(std::string_view text) {
  console::WriteText(text);
  console::WriteLineEnd();
  CheckIoError();
}

void WriteEmptyLine() {
  WriteLine({});
}

// A read that fails says which input it was and what it took.
int16_t ReadIntegerStatement(NumberReader& reader, DialogueInput input) {
  const int16_t value = reader.ReadInteger(PendingIoError);
  if (PendingIoError != 0) SetFailureExplanation(ExplainBadInput(input, 0, reader.LastText()));
  CheckIoError();
  return value;
}

Real ReadRealStatement(NumberReader& reader, DialogueInput input, int coordinate = 0) {
  const Real value = reader.ReadReal(PendingIoError);
  if (PendingIoError != 0) {
    SetFailureExplanation(ExplainBadInput(input, coordinate, reader.LastText()));
  }
  CheckIoError();
  return value;
}

// The search's trace goes to the console, each line followed by the check. A block's lines are
// put together in the console's output, with the titles in its character set, and written at
// once; the check follows the last of them. An input error cannot arise while they are written,
// so the check is only a test of the flag until one is pending.
static_assert(TraceTextWriter::kBlockCapacity <= console::kMaxLinesRoom);

class ConsoleTrace final : public SearchListener, TraceLineSink {
 public:
  ConsoleTrace() {
    std::array<std::optional<std::string>, TraceTextWriter::kBlockKinds> labels;
    std::array<std::string_view, TraceTextWriter::kBlockKinds> titles;
    for (size_t k = 0; k < labels.size(); ++k) {
      labels[k] = console::OutputLabel(BlockTitle(static_cast<BlockKind>(k)));
      if (!labels[k]) return;  // then the lines are written from their UTF-8 text
      titles[k] = *labels[k];
    }
    inPlace_ = writer_.SetTitles(titles);
  }
  void OnBlock(const SearchBlock& block) override { writer_.Write(block, *this); }

 private:
  void Text(std::string_view text) override { console::WriteText(text); }
  void LineEnd() override {
    console::WriteLineEnd();
    CheckIoError();
  }
  char* Room(size_t capacity) override { return inPlace_ ? console::LinesRoom(capacity) : nullptr; }
  void Lines(std::string_view text, size_t lines, size_t widest) override {
    if (inPlace_) {
      console::WriteRoomLines(text.size(), lines, widest);
    } else {
      console::WriteLines(text, lines, widest);
    }
    if (PendingIoError != 0) CheckIoError();
  }
  TraceTextWriter writer_;
  bool inPlace_ = false;
};

// The number readers read the console's lines.
class ConsoleLines final : public LineSource {
 public:
  bool ReadLine(std::string& line) override { return console::ReadLine(line); }
};

void ShowTitle() {
  console::ClearScreen();
  console::SetCursor(20, 2);
  WriteLine("Модифицированный метод Хука-Дживса");
  console::SetCursor(23, 3);
  WriteLine("( при наличии ограничений )");
  WriteEmptyLine();
}

void AskForInputs() {
  ConsoleLines lines;
  NumberReader reader(lines);
  WriteLine("Введите число переменных:");
  Run.variableCount = ReadIntegerStatement(reader, DialogueInput::kCount);
  // A count the points have no room for ends the run as a range check.
  if (Run.variableCount < 1 || Run.variableCount > kMaxVariables) {
    SetFailureExplanation(ExplainCountOutOfRange(reader.LastText(), Run.variableCount));
    AbortWithRunError(kErrorRangeCheck);
  }
  WriteEmptyLine();
  WriteLine("Введите начальную точку x1,x2,...,xN");
  for (int i = 1; i <= Run.variableCount; ++i) {
    Run.trialPoint[i] = ReadRealStatement(reader, DialogueInput::kCoordinate, i);
  }
  WriteEmptyLine();
  WriteLine("Введите длину шага");
  InitialStep = ReadRealStatement(reader, DialogueInput::kStep);
  WriteEmptyLine();
}

void WriteNumberLine(std::string_view title, std::string_view number) {
  console::WriteText(title);
  WriteLine(number);
}

void ShowReport() {
  WriteLine("Минимум найден");
  for (int i = 1; i <= Run.variableCount; ++i) {
    console::WriteText("x(");
    console::WriteText(FormatInteger(i, 0));
    WriteNumberLine(")=", FormatReal(Run.patternPoint[i], 2, 3));
  }
  WriteEmptyLine();
  WriteNumberLine("Минимум функции равен ", FormatReal(Run.baseValue, 2, 3));
  WriteNumberLine("Количество вычислений функции равно ", FormatInteger(Run.evaluationCount, 0));
}

// Tells the files' failures on standard error once the terminal is given back; true when a file
// failed.
bool TellViewFileFailures() {
  if (!ViewFilesFailed()) return false;
  console::Close();
  ReportViewFileErrors();
  return true;
}

}  // namespace

void RunProgram(const CommandLine& line) {
  // The hook is set before the files are checked: a terminating signal from here on removes
  // whatever temporary file exists.
  console::SetEndHook(EndViewFiles);
  if (!CheckViewFiles(line)) {
    // A Ctrl-C that came while the files were checked is acted on as in the dialogue: "^C"
    // and 255.
    if (console::BreakPending()) {
      console::Init();
      console::Close();
    }
    std::_Exit(1);
  }
  console::Init();
  SetRealOverflowHandler([](RealOperation operation, Real a, Real b) {
    SetFailureExplanation(ExplainOverflow(Run.part, operation, a, b));
    // The files are completed for the blocks so far; their failures are told once the terminal
    // is given back, before the run's message.
    FinishViewFiles({RunEnding::Kind::kRunError, kErrorRealOverflow});
    TellViewFileFailures();
    AbortWithRunError(kErrorRealOverflow);
  });

  ShowTitle();
  AskForInputs();

  Run.step = InitialStep;
  // The files hear each block before the console trace: the trace's line end may act on a
  // Ctrl-C or meet a closed output and end the run, and the files then hold that block too.
  ConsoleTrace trace;
  FanOutListener listeners;
  StartViewFiles(listeners, Run.variableCount);
  listeners.Add(trace);
  RunSearch(Run, listeners.Target());
  FinishViewFiles({});

  ShowReport();
  console::WaitForKey();
  // A file that failed is told at the end, and the run ends 1.
  if (TellViewFileFailures()) EndRun(1);
  EndRun(0);
}

}  // namespace hj
