/*
 * Runs one search from typed text and keeps what it makes in a single Run, which the C functions
 * read out as strings and arrays of doubles. hj_run_until replaces that Run; the dialogue, the
 * search and its listener then fill it. A refused input, an overflow or a reached block limit
 * jumps back to RunFromTexts through runEnd. Results built on request go through two shared
 * buffers, one for text and one for numbers, so a caller copies one before it asks for the next of
 * the same type.
 */
#include "engine/engine.h"

#include <setjmp.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Tells the module's onProgress, when it has one, the count of blocks so far.
EM_JS(void, Progress, (double count), {
  if (Module['onProgress']) Module['onProgress'](count);
});

// The text std::to_chars gives for a double, which this C++ library lacks, at `out` (32 bytes);
// its length. The digits are the browser's shortest that read back, as to_chars's are; the
// form is to_chars's: fixed or with a two-digit exponent at least ("1e+38", "1.5e-07"),
// whichever is shorter, fixed when they are as long, and an integer's exact digits.
// clang-format off
EM_JS(int, DoubleText, (double value, char* out), {
  var text;
  if (value == 0) {
    // Both zeros compare equal, but 1 / value is -Infinity for -0.
    text = 1 / value < 0 ? "-0" : "0";
  } else {
    // Without an argument toExponential gives as many digits as the value needs: 1500 becomes
    // "1.5e+3", so digits is "15" and exponent 3.
    var parts = value.toExponential().split("e");
    var negative = value < 0;
    var sign = negative ? "-" : "";
    var digits = parts[0].replace("-", "").replace(".", "");
    var exponent = Number(parts[1]);
    var magnitude = String(Math.abs(exponent));
    var scientific = sign + digits[0] + (digits.length > 1 ? "." + digits.slice(1) : "") + "e" +
                     (exponent < 0 ? "-" : "+") + (magnitude.length < 2 ? "0" : "") + magnitude;
    var fixed;
    // No digit falls behind the point: 1500 has two digits and exponent 3. BigInt throws on a
    // fraction, so only whole numbers may get here.
    if (exponent >= digits.length - 1) {
      fixed = BigInt(value).toString();
    } else if (exponent >= 0) {
      // 12.5 has the digits 125 and exponent 1, so the point goes in after two digits.
      fixed = sign + digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
    } else {
      // 0.0015 has the digits 15 and exponent -3, so two zeros come between the point and the
      // digits.
      fixed = sign + "0." + "0".repeat(-exponent - 1) + digits;
    }
    // 100000 takes six characters against the five of "1e+05", so it gets the exponent; 1500 stays
    // fixed with four against seven.
    text = fixed.length <= scientific.length ? fixed : scientific;
  }
  for (var i = 0; i < text.length; i++) HEAPU8[out + i] = text.charCodeAt(i);
  return text.length;
});
// clang-format on

namespace hj {
// No ending zero is written at `out`: the caller must go by the length returned.
int HostDoubleText(double value, char* out) {
  return DoubleText(value, out);
}
}  // namespace hj
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blocktable/table_writer.h"
#include "dialogue/dialogue.h"
#include "dialogue/explanation.h"
#include "dialogue/run_errors.h"
#include "numtext/numtext.h"
#include "numtext/reading_form.h"
#include "optim/search.h"
#include "optim/test_problem.h"
#include "searchview/block_record.h"
#include "searchview/line_plot.h"
#include "searchview/picture.h"
#include "searchview/plane.h"
#include "tracetext/trace_text.h"

namespace hj {
namespace {

// Where a run that ends with a run-time error goes on: the refusal of an input and the overflow
// handler jump back to the start of the run, as the program's end would leave it.
jmp_buf runEnd;

// The typed lines, each given to the reader with the line end the console gives it.
class TypedLines final : public LineSource {
 public:
  // A last line without '\n' still counts, and a '\n' at the very end adds no empty line: "2\n1"
  // gives two lines, "2\n" one.
  explicit TypedLines(std::string_view text) {
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string line(text.substr(0, end));
      for (char& c : line) {
        // Control characters, among them the '\r' of a CRLF text, become blanks. The cast keeps
        // the bytes of UTF-8 letters, negative where char is signed, from being taken for them.
        if (static_cast<unsigned char>(c) < 32) c = ' ';
      }
      lines_.push_back(std::move(line));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }
  bool ReadLine(std::string& line) override {
    if (next_ == lines_.size()) return false;
    // A pipe's transcript shows each line read.
    if (transcript != nullptr) *transcript += lines_[next_] + '\n';
    line = lines_[next_++] + "\r\n";
    return true;
  }
  // Not owned. Null until RunFromTexts has written the title, so that the lines read are placed
  // after it.
  std::string* transcript = nullptr;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// The trace as text, each line ended by '\n'.
class TraceText final : public TraceLineSink {
 public:
  std::string text;

 private:
  void Text(std::string_view piece) override { text += piece; }
  void LineEnd() override { text += '\n'; }
  void Lines(std::string_view lines, size_t, size_t) override { text += lines; }
};

// Dialogue and Listeners refer back to the Run that holds them, so its name is needed before its
// definition.
struct Run;

// The dialogue's lines are not shown; the report's are kept; a refusal ends the run.
class Dialogue final : public DialogueHost {
 public:
  explicit Dialogue(Run& run) : run_(run) {}
  void Line(std::string_view text) override;
  [[noreturn]] void Refuse(int errorNumber, std::string explanation) override;
  // Turned on after the search: Line adds to the run's head before that and to its report from
  // then on.
  bool reporting = false;

 private:
  Run& run_;
};

// The listeners of the search: the record, the trace when it is kept, the table when it is made.
class Listeners final : public SearchListener {
 public:
  explicit Listeners(Run& run) : run_(run) {}
  void OnBlock(const SearchBlock& block) override;

 private:
  Run& run_;
};

// Members are made in the order declared, so lines must come before the reader built on it. The
// dialogue and the listeners refer to the Run itself, which therefore must not be moved or copied;
// `current` holds it by pointer.
struct Run {
  explicit Run(std::string_view input)
      : lines(input), reader(lines), dialogue(*this), listeners(*this) {}
  TypedLines lines;
  NumberReader reader;
  Dialogue dialogue;
  Listeners listeners;
  SearchData data;
  Real step;
  BlockRecord record;
  bool keepTrace = false;
  // The table, made as --csv writes it, when it is asked.
  bool makeTable = false;
  // Declared before the writer that fills it, so that the writer is destroyed first.
  std::string tableText;
  std::unique_ptr<TableWriter> table;
  int64_t lastBlock = -1;            // the run is stopped after this many blocks; -1 for none
  // A lone count of 0 stands here until all the inputs have been read.
  std::vector<double> inputs = {0};  // as read, before the search changes the start
  PictureRun start;                  // the inputs as read, for the picture
  TraceTextWriter writer;
  TraceText trace;
  std::string report;
  std::string head;            // the transcript before the search, as a pipe gets it
  // Counted apart from the record, which may keep only a part of the blocks.
  int64_t kindCounts[5] = {};  // every block of the run by kind
  // Stays 0 for a finished run and for one stopped at its block limit; message and explanation are
  // then empty.
  int error = 0;
  std::string message;
  std::string explanation;
};

void Dialogue::Line(std::string_view text) {
  std::string& to = reporting ? run_.report : run_.head;
  to += text;
  to += '\n';
}

// All that is known of the refusal is stored in the run before the jump, because RunFromTexts
// builds the message from run.error after it.
void Dialogue::Refuse(int errorNumber, std::string explanation) {
  run_.error = errorNumber;
  run_.explanation = std::move(explanation);
  longjmp(runEnd, 1);
}

void Listeners::OnBlock(const SearchBlock& block) {
  // Asked before and after a block is taken. The first test serves a limit of 0, where the search
  // ends at its first block with nothing recorded; with a limit of 3 the second ends it as soon as
  // the third block is in.
  const auto stopped = [this] {
    return run_.lastBlock >= 0 && run_.record.TotalBlocks() >= run_.lastBlock;
  };
  if (stopped()) longjmp(runEnd, 2);
  // The record, the counts, the table and the trace all take the block before the second test, so
  // a stopped run has its last block in each of them.
  run_.record.OnBlock(block);
  ++run_.kindCounts[static_cast<int>(block.kind)];
  if (run_.table) run_.table->OnBlock(block);
  if (run_.keepTrace) run_.writer.Write(block, run_.trace);
  if (stopped()) longjmp(runEnd, 2);
#ifdef __EMSCRIPTEN__
  // Every 65,536 blocks the module's onProgress, when it has one, hears the count so far.
  if ((run_.record.TotalBlocks() & 0xFFFF) == 0) {
    Progress(static_cast<double>(run_.record.TotalBlocks()));
  }
#endif
}

// Null before the first run, so a function that reads it must check for that first.
std::unique_ptr<Run> current;

bool makeTable = false;  // the runs make the table too
std::string table;       // the last run's

// The table's rows so far; "" when the search did not start.
std::string TableOf(Run& run) {
  if (!run.table) return "";
  // Finish comes before the text is taken, and the writer goes before the string it writes to is
  // moved out. The run's own tableText is given away here, so this works once for a run.
  run.table->Finish();
  run.table.reset();
  return std::move(run.tableText);
}

// The result of a run that reached its block limit, apart from 0 for a finished one and the error
// number of a failed one.
constexpr int kStopped = -1;

// The run itself, apart from anything a jump out of it would leave behind: everything it makes
// lives in `run`.
int RunFromTexts(Run& run) {
  // The title as the console writes it in a pipe: from its column on a line of its own.
  run.head = "\n";
  // Column 20 takes 19 blanks. The row plays no part here: the lines simply follow each other.
  for (const TitleLine& line : kTitle) {
    run.head += std::string(static_cast<size_t>(line.column - 1), ' ');
    run.head += line.text;
    run.head += '\n';
  }
  run.head += '\n';
  run.lines.transcript = &run.head;
  // Gives 0 when first called. A jump comes back here with 2 for the block limit, or with 1 for an
  // error whose number is already in run.error. runEnd may be used only until this function
  // returns.
  const int jumped = setjmp(runEnd);
  if (jumped == 2) return kStopped;
  if (jumped != 0) {
    run.message = "Runtime error " + std::to_string(run.error);
    return run.error;
  }
  ReadRunInputs(run.reader, run.dialogue, run.data, run.step);
  // The count, the coordinates, then the step: two variables from (1, 2) with step 0.5 give {2, 1,
  // 2, 0.5}.
  run.inputs = {static_cast<double>(run.data.variableCount)};
  for (int i = 1; i <= run.data.variableCount; ++i)
    run.inputs.push_back(RealToDouble(run.data.trialPoint[i]));
  run.inputs.push_back(RealToDouble(run.step));
  run.start.variableCount = run.data.variableCount;
  run.start.start = run.data.trialPoint;
  run.start.step = run.step;
  // The step was read apart from the data, but the search is given the data alone.
  run.data.step = run.step;
  // The writer needs the variable count, so it cannot be made before the inputs are read.
  if (run.makeTable) {
    run.table = std::make_unique<TableWriter>(run.tableText, run.data.variableCount);
  }
  RunSearch(run.data, run.listeners);
  run.dialogue.reporting = true;
  WriteReport(run.data, run.dialogue);
  return 0;
}

// Texts and numbers handed out, valid until the next call that makes them.
std::string text;
std::vector<double> numbers;
// The count, then the levels. Kept apart from `numbers`, so that the next array handed out does
// not replace them.
std::vector<double> contourLevels = {0};  // of the last view

// The global takes the value over, so the pointer outlives the caller's local.
const char* Handed(std::string value) {
  text = std::move(value);
  return text.c_str();
}

// The array carries no length of its own: a caller knows it from a leading count, a fixed layout
// or the return value of the view functions. Nothing may be read through the pointer of an empty
// one.
const double* Handed(std::vector<double> values) {
  numbers = std::move(values);
  return numbers.data();
}

// Needs an index that Kept accepts; it makes no check of its own.
BlockSnapshot KeptBlock(int index) {
  return current->record.Block(static_cast<size_t>(index));
}

// The index counts kept blocks from 0, not the blocks of the run. Negative ones are turned away
// before the cast to size_t, which would make them huge.
bool Kept(int index) {
  return current && index >= 0 && static_cast<size_t>(index) < current->record.KeptCount();
}

}  // namespace
}  // namespace hj

using namespace hj;

extern "C" {

int hj_run(const char* lines, int length, int keepTrace) {
  return hj_run_until(lines, length, keepTrace, -1);
}

// Gives 0 for a finished search, -1 for one stopped at lastBlock, else the number of the run-time
// error. The limit loses its fraction, so 10.7 stops after 10 blocks, and a negative one means no
// limit.
int hj_run_until(const char* lines, int length, int keepTrace, double lastBlock) {
  // The old run is freed before the new one is made, so the two do not take up memory together.
  // Pointers into the old run's texts and inputs end here.
  current.reset();
  table.clear();
  current = std::make_unique<Run>(std::string_view(lines, static_cast<size_t>(length)));
  current->keepTrace = keepTrace != 0;
  current->makeTable = makeTable;
  current->lastBlock = lastBlock >= 0 ? static_cast<int64_t>(lastBlock) : -1;
  // The handler finds the run through `current`, so the run must be stored there before its
  // arithmetic starts. The activity in the data tells the explanation what the search was doing at
  // the overflow.
  SetRealOverflowHandler([](RealOperation operation, Real a, Real b) {
    current->error = kErrorRealOverflow;
    current->explanation =
        ExplainOverflow(current->data.activity, operation, a, b, current->dialogue);
    longjmp(runEnd, 1);
  });
  const int code = RunFromTexts(*current);
  // Done after an error or a stop as well, so the rows made up to then are kept.
  table = TableOf(*current);
  return code;
}

void hj_make_table(int make) {
  // Takes effect with the next run; the table already made stays as it is.
  makeTable = make != 0;
}

const char* hj_table(void) {
  return table.c_str();
}

const char* hj_error_message(void) {
  return current ? current->message.c_str() : "";
}

const char* hj_explanation(void) {
  return current ? current->explanation.c_str() : "";
}

const char* hj_trace(void) {
  return current ? current->trace.text.c_str() : "";
}

const char* hj_transcript_head(void) {
  return current ? current->head.c_str() : "";
}

const char* hj_report(void) {
  return current ? current->report.c_str() : "";
}

const double* hj_inputs(void) {
  // This pointer leads into the run itself, so other calls that hand out numbers leave it good
  // until the next run.
  return current ? current->inputs.data() : Handed(std::vector<double>{0});
}

int hj_variable_count(void) {
  return current ? current->data.variableCount : 0;
}

double hj_total_blocks(void) {
  return current ? static_cast<double>(current->record.TotalBlocks()) : 0;
}

int hj_kept_blocks(void) {
  return current ? static_cast<int>(current->record.KeptCount()) : 0;
}

double hj_middle_stride(void) {
  return current ? static_cast<double>(current->record.MiddleStride()) : 1;
}

const double* hj_block(int index) {
  // An index out of range gives an empty array, without even the fixed part.
  if (!Kept(index)) return Handed(std::vector<double>{});
  const BlockSnapshot kept = KeptBlock(index);
  const SearchBlock& block = kept.event;
  const Point &point = kept.point, &base = kept.basePoint;
  // Ten fixed numbers, then the point's coordinates, then the base point's. With two variables
  // that makes 14, and the base point starts at index 12. The coordinates are sent even when
  // block.point is null, which the sixth number tells, so the places do not shift.
  std::vector<double> out = {
      static_cast<double>(current->record.Number(static_cast<size_t>(index))),
      static_cast<double>(block.kind),
      static_cast<double>(block.coordinate),
      static_cast<double>(block.outcome),
      block.patternMode ? 1.0 : 0.0,
      block.point ? 1.0 : 0.0,
      static_cast<double>(block.evaluations),
      RealToDouble(block.step),
      RealToDouble(block.value),
      RealToDouble(block.baseValue)};
  const int n = current->record.VariableCount();
  for (int i = 1; i <= n; ++i) out.push_back(RealToDouble(point[i]));
  for (int i = 1; i <= n; ++i) out.push_back(RealToDouble(base[i]));
  return Handed(std::move(out));
}

const char* hj_block_lines(int index) {
  if (!Kept(index)) return Handed(std::string());
  // A writer of its own for each call, so nothing carries over from the run's writer or from an
  // earlier block.
  TraceTextWriter writer;
  TraceText lines;
  // The snapshot is a temporary that lives until Write has returned, so its event can be passed on
  // directly.
  writer.Write(KeptBlock(index).event, lines);
  return Handed(std::move(lines.text));
}

const double* hj_trials(int index) {
  if (!Kept(index)) return Handed(std::vector<double>{0});
  const ProbeTrials trials = TrialsOf(KeptBlock(index).event);
  // The count leads, then a coordinate and a value for each trial: two trials make five numbers. A
  // block that is not kept gives a count of 0.
  std::vector<double> out = {static_cast<double>(trials.count)};
  for (int t = 0; t < trials.count; ++t) {
    out.push_back(RealToDouble(trials.coordinate[t]));
    out.push_back(RealToDouble(trials.value[t]));
  }
  return Handed(std::move(out));
}

const double* hj_block_detail(int index) {
  if (!Kept(index)) return Handed(std::vector<double>{});
  const BlockSnapshot kept = KeptBlock(index);
  const SearchBlock& block = kept.event;
  const Point &point = kept.point, &base = kept.basePoint;
  auto feasible = [](const Point& p) { return problem::Feasible(p) ? 1.0 : 0.0; };
  // Nine numbers here, two for the trials and one for the base point make twelve. In the
  // feasibility places 1 is yes, 0 is no and -1 means there is no point to judge.
  std::vector<double> out = {static_cast<double>(block.evaluationsBefore),
                             static_cast<double>(block.evaluations),
                             RealToDouble(block.stepBefore),
                             RealToDouble(block.step),
                             RealToDouble(block.startValue),
                             RealToDouble(block.decisionBase),
                             RealToDouble(block.margin),
                             RealToDouble(block.sweepValue),
                             block.point ? feasible(point) : -1.0};
  for (int t = 0; t < 2; ++t) {
    // Two places are filled whatever the number of trials, so the base point's answer is always at
    // index 11.
    if (t < block.trialCount) {
      // A trial differs from the block's point in the probed coordinate alone, so a copy with that
      // one replaced is what gets judged.
      Point trial = point;
      trial[block.coordinate] = block.trialCoordinate[t];
      out.push_back(feasible(trial));
    } else {
      out.push_back(-1);
    }
  }
  out.push_back(feasible(base));
  return Handed(std::move(out));
}

const double* hj_value_gaps(void) {
  const int count = hj_kept_blocks();
  if (count == 0) return Handed(std::vector<double>{});
  // Both values are Reals, exact as doubles; their difference is rounded once, and never
  // overflows as a Real's subtraction could.
  const double penalty = RealToDouble(kPenalty);
  // The last kept block sets the end value, whether the run finished or was cut short.
  const double end = RealToDouble(KeptBlock(count - 1).event.baseValue);
  std::vector<double> out;
  out.reserve(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double value = RealToDouble(KeptBlock(i).event.baseValue);
    const double gap = value - end;
    // 2 for a value at the penalty or above, 0 for one above the end, 1 for one equal to it, 3 for
    // one below. With an end of 1.5 and a value of 2, both under the penalty, the gap is 0.5 and
    // the kind 0. The penalty is tested first, so such a value gets 2 whatever its gap.
    const double kind = value >= penalty ? 2 : gap > 0 ? 0 : gap == 0 ? 1 : 3;
    out.push_back(gap);
    out.push_back(kind);
  }
  return Handed(std::move(out));
}

const double* hj_kind_counts(void) {
  std::vector<double> out(5, 0.0);
  if (current) {
    for (int k = 0; k < 5; ++k)
      out[static_cast<size_t>(k)] = static_cast<double>(current->kindCounts[k]);
  }
  return Handed(std::move(out));
}

const double* hj_left_out(void) {
  const int count = hj_kept_blocks();
  // How many blocks are left out, the first and the last of them, and the stride; this start is
  // also the answer when none are.
  std::vector<double> out = {0, 0, 0, 1};
  for (int i = 0; i + 1 < count; ++i) {
    const int64_t here = current->record.Number(static_cast<size_t>(i));
    const int64_t next = current->record.Number(static_cast<size_t>(i) + 1);
    // Kept numbers 1, 2, 10, 18 and 19 give a first of 3 and a last of 17, with 19 - 5 = 14 left
    // out. The span may hold kept blocks, as 10 here, so the count comes from the totals and not
    // from its ends.
    if (next - here == 1) continue;
    if (out[1] == 0) out[1] = static_cast<double>(here + 1);
    out[2] = static_cast<double>(next - 1);
  }
  if (out[1] != 0) {
    out[0] = hj_total_blocks() - count;
    out[3] = hj_middle_stride();
  }
  return Handed(std::move(out));
}

int hj_result_feasible(void) {
  // -1 stands for no result. A run stopped at its limit has error 0 too, and is judged by the
  // pattern point it had reached.
  if (!current || current->error != 0) return -1;
  return problem::Feasible(current->data.patternPoint) ? 1 : 0;
}

const double* hj_result_distance(void) {
  // The leading 0 says that there is no distance: no run, a failed one, or fewer variables than
  // the known minimum has coordinates.
  if (!current || current->error != 0 || current->data.variableCount < problem::kValueCoordinates) {
    return Handed(std::vector<double>{0, 0, 0});
  }
  double squares = 0;
  for (int k = 0; k < problem::kValueCoordinates; ++k) {
    // The point counts from 1 and kMinimumPoint from 0. Differences of 0.3 and 0.4 give a distance
    // of 0.5; coordinates past kValueCoordinates do not enter.
    const double d = RealToDouble(current->data.patternPoint[k + 1]) - problem::kMinimumPoint[k];
    squares += d * d;
  }
  return Handed(std::vector<double>{
      1, std::sqrt(squares), RealToDouble(current->data.baseValue) - problem::kMinimumValue});
}

const char* hj_reading(double value) {
  return Handed(ReadingForm(value));
}

const char* hj_exact(double value) {
  return Handed(ShortestText(value));
}

const char* hj_problem(void) {
  // The texts go into the JSON as they are, so the problem's constants must hold no double quote,
  // backslash or control character.
  auto quoted = [](std::string_view t) { return "\"" + std::string(t) + "\""; };
  auto exact = [](double v) {
    char buffer[40];
    // 17 significant digits read back as the same double, and the longest such text, 24
    // characters, fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return std::string(buffer);
  };
  std::string out = "{\"value\": " + quoted(problem::kValueText) + ", \"constraints\": [";
  for (size_t i = 0; i < problem::kConstraintTexts.size(); ++i) {
    if (i) out += ", ";
    out += quoted(problem::kConstraintTexts[i]);
  }
  out += "], \"penalty\": " + exact(RealToDouble(kPenalty)) +
         ", \"penaltyText\": " + quoted(ReadingForm(kPenalty)) +
         ", \"threshold\": " + exact(RealToDouble(kEpsilon)) +
         ", \"thresholdText\": " + quoted(ReadingForm(kEpsilon)) + ", \"minimum\": [" +
         exact(problem::kMinimumPoint[0]) + ", " + exact(problem::kMinimumPoint[1]) +
         "], \"minimumValue\": " + exact(problem::kMinimumValue) +
         ", \"valueCoordinates\": " + std::to_string(problem::kValueCoordinates) + "}";
  return Handed(std::move(out));
}

const double* hj_path_bounds(void) {
  if (!current) return Handed(std::vector<double>{0, 0, 0, 0, 0, 0});
  const plane::PathBounds b = plane::PathBoundsOf(current->record);
  // In the order in which hj_fitted_view takes them back, the flag first.
  return Handed(std::vector<double>{b.any ? 1.0 : 0.0, b.lo1, b.hi1, b.lo2, b.hi2, b.step});
}

const double* hj_fitted_view(double any, double lo1, double hi1, double lo2, double hi2,
                             double step, int pixelsWide, int pixelsHigh) {
  const plane::PathBounds bounds{any != 0, lo1, hi1, lo2, hi2, step};
  const plane::View view = plane::FittedView(bounds, pixelsWide, pixelsHigh);
  return Handed(std::vector<double>{view.cx, view.cy, view.width});
}

// Flattens the whole drawing into one array with a count ahead of each list: the contours level by
// level, the corners of the feasible region, its boundaries, the ticks and the labels. It holds no
// offsets, so a reader must walk it in exactly this order, and a change here must be matched
// there.
int hj_view(double cx, double cy, double width, int pixelsWide, int pixelsHigh, double extraLevel) {
  std::vector<double> out;
  plane::View view;
  view.cx = cx;
  view.cy = cy;
  view.width = width;
  // Sizes below 1 are raised to 1, so the plane functions do not get a view without pixels.
  view.pixelsWide = pixelsWide < 1 ? 1 : pixelsWide;
  view.pixelsHigh = pixelsHigh < 1 ? 1 : pixelsHigh;
  auto segments = [&](const std::vector<plane::Segment>& list) {
    // Four numbers follow for each segment, so two segments take nine places.
    out.push_back(static_cast<double>(list.size()));
    for (const plane::Segment& s : list) out.insert(out.end(), {s.x0, s.y0, s.x1, s.y1});
  };
  std::vector<double> levels;
  const auto contours = plane::ContourLines(view, extraLevel, &levels);
  contourLevels = {static_cast<double>(levels.size())};
  contourLevels.insert(contourLevels.end(), levels.begin(), levels.end());
  // The number of levels, after which each level brings its own count of segments, 0 included.
  out.push_back(static_cast<double>(contours.size()));
  for (const auto& level : contours) segments(level);
  const plane::Region region = plane::FeasibleRegion(view);
  out.push_back(static_cast<double>(region.feasible.size()));
  for (const auto& vertex : region.feasible) out.insert(out.end(), {vertex[0], vertex[1]});
  segments(region.boundaries);
  const plane::Ticks ticks = plane::AxisTicks(view);
  // The spacing goes ahead of both axes; hj_tick_text asks for it along with a tick's value.
  out.push_back(ticks.spacing);
  for (const std::vector<double>* axis : {&ticks.x1, &ticks.x2}) {
    out.push_back(static_cast<double>(axis->size()));
    out.insert(out.end(), axis->begin(), axis->end());
  }
  // The labels keep clear of the ticks' values along the left and bottom edges, and of each other.
  const auto labels = plane::ContourLabels(
      view, contours,
      {.left = 80, .right = 40, .top = 16, .bottom = 40, .apartX = 60, .apartY = 24});
  out.push_back(static_cast<double>(labels.size()));
  // label.line is an index into the levels ContourLines filled in above, so labels and levels must
  // come from the same contours.
  for (const plane::Label& label : labels)
    out.insert(out.end(), {label.x, label.y, levels[label.line]});
  Handed(std::move(out));
  // `out` has been moved from, so the length is taken from where its content went.
  return static_cast<int>(numbers.size());
}

int hj_line_view(double cx, double width, int pixelsWide, int pixelsHigh) {
  Handed(line::Shapes(line::Fitted(cx, width, pixelsWide, pixelsHigh)));
  return static_cast<int>(numbers.size());
}

double hj_line_y(double cx, double width, int pixelsWide, int pixelsHigh, double x1) {
  // The view is fitted anew from the arguments, so the height matches the drawing of hj_line_view
  // only when the first four are the same.
  return line::YAlong(line::Fitted(cx, width, pixelsWide, pixelsHigh), x1);
}

const char* hj_tick_text(double value, double spacing) {
  return Handed(line::TickText(value, spacing));
}

const char* hj_picture(int endingKind) {
  if (!current) return Handed(std::string());
  RunEnding ending;
  // The number is cast without a check, so the caller must pass a value of RunEnding::Kind.
  ending.kind = static_cast<RunEnding::Kind>(endingKind);
  if (ending.kind == RunEnding::Kind::kRunError) ending.errorNumber = current->error;
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  if (out == nullptr) return Handed(std::string());
  // A copy, so that the explanation added for this picture does not stay in the run.
  PictureRun start = current->start;
  if (current->error == kErrorRealOverflow) start.explanation = current->explanation;
  const bool written = WritePicture(current->record, ending, start, out);
  // The stream sets data and size when it is flushed or closed, so the close must come before the
  // string is made from them.
  std::fclose(out);
  std::string picture = written ? std::string(data, size) : std::string();
  // The buffer comes from malloc and belongs to the caller of open_memstream; it is freed when
  // writing failed as well.
  std::free(data);
  return Handed(std::move(picture));
}

const double* hj_view_data(void) {
  // To be read right after hj_view or hj_line_view, which return its length: the next call that
  // hands out numbers replaces the content.
  return numbers.data();
}

const double* hj_contour_levels(void) {
  return contourLevels.data();
}

}  // extern "C"
