#include "app/program.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/failure.h"
#include "app/fan_out.h"
#include "app/view_files.h"
#include "console/console.h"
#include "console/quoting.h"
#include "dialogue/dialogue.h"
#include "dialogue/explanation.h"
#include "dialogue/run_errors.h"
#include "numtext/numtext.h"
#include "optim/search.h"
#include "tracetext/trace_text.h"

namespace hj {
namespace {

// The run state: all zero at start, and alive for the whole run.
SearchData RunState;
Real InitialStep;

// Every console statement is followed by the check for a pending input error.
void WriteLineAndCheck(std::string_view text) {
  console::WriteText(text);
  console::WriteLineEnd();
  CheckIoError();
}

void WriteEmptyLineAndCheck() {
  WriteLineAndCheck({});
}

// The search's trace goes to the console, each line followed by the check. A block's lines are
// put together in the console's output, with the titles in its character set, and written at
// once; the check follows the last of them. An input error cannot arise while they are written,
// so the check is only a test of the flag until one is pending.
static_assert(TraceTextWriter::kBlockCapacity <= console::kMaxReservedBytes);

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
  char* Reserve(size_t capacity) override {
    return inPlace_ ? console::ReserveLines(capacity) : nullptr;
  }
  void Lines(std::string_view text, size_t lines, size_t widest) override {
    if (inPlace_) {
      console::CommitLines(text.size(), lines, widest);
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
  for (const TitleLine& line : kTitle) {
    console::SetCursor(line.column, line.row);
    WriteLineAndCheck(line.text);
  }
  WriteEmptyLineAndCheck();
}

// The dialogue's lines go to the console, each followed by the check for a pending input
// error; a refused input ends the run with its error and explanation, at the place of the
// dialogue's statement that refused it.
class ConsoleDialogue final : public DialogueHost {
 public:
  void Line(std::string_view text) override { WriteLineAndCheck(text); }
  [[noreturn, gnu::noinline]] void Refuse(int errorNumber, std::string explanation) override {
    SetFailureExplanation(std::move(explanation));
    AbortWithRunErrorFrom(errorNumber, __builtin_return_address(0));
  }
  std::string LocaleText(std::string_view utf8) override { return console::ToLocaleText(utf8); }
  lineedit::Charset TypedCharset() override { return console::LocaleCharset(); }
  void Typed(std::string_view text) override { typed.emplace_back(text); }
  std::vector<std::string> typed;  // for the page
};

// The explanations in UTF-8, for the picture.
class UnicodeTexts final : public DialogueHost {
 public:
  void Line(std::string_view) override {}
  [[noreturn]] void Refuse(int, std::string) override { __builtin_trap(); }  // never asked
};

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
    ConsoleDialogue dialogue;
    SetFailureExplanation(ExplainOverflow(RunState.activity, operation, a, b, dialogue));
    // The files are completed for the blocks so far; their failures are told once the terminal
    // is given back, before the run's message.
    UnicodeTexts unicode;
    SetViewFilesExplanation(ExplainOverflow(RunState.activity, operation, a, b, unicode));
    FinishViewFiles({RunEnding::Kind::kRunError, kErrorRealOverflow});
    TellViewFileFailures();
    AbortWithRunError(kErrorRealOverflow);
  });

  ShowTitle();
  ConsoleDialogue dialogue;
  {
    ConsoleLines lines;
    NumberReader reader(lines);
    ReadRunInputs(reader, dialogue, RunState, InitialStep);
  }

  RunState.step = InitialStep;
  {
    PageRun page;
    page.typed = std::move(dialogue.typed);
    page.variableCount = RunState.variableCount;
    for (int i = 1; i <= RunState.variableCount; ++i)
      page.start.push_back(RealToDouble(RunState.trialPoint[i]));
    page.step = RealToDouble(InitialStep);
    SetPageRun(std::move(page));
  }
  // The files hear each block before the console trace: the trace's line end may act on a
  // Ctrl-C or meet a closed output and end the run, and the files then hold that block too.
  ConsoleTrace trace;
  FanOutListener listeners;
  StartViewFiles(listeners, RunState);
  listeners.Add(trace);
  RunSearch(RunState, listeners.Target());
  FinishViewFiles({});

  WriteReport(RunState, dialogue);
  console::WaitForKey();
  // A file that failed is told at the end, and the run ends 1.
  if (TellViewFileFailures()) EndRun(1);
  EndRun(0);
}

}  // namespace hj
