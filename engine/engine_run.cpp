// The engine's run: the typed lines read, the search with its listeners, the report, and the calls
// that hand out the run and its kept blocks one by one, which the page makes for every block it
// shows. What each block goes through is here, and compiled for speed.
#include <setjmp.h>

#include "engine/engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Tells the module's onProgress, when it has one, the count of blocks so far.
EM_JS(void, Progress, (double count), {
  if (Module['onProgress']) Module['onProgress'](count);
});

#endif

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/explanation.h"
#include "dialogue/run_errors.h"
#include "engine/engine_state.h"
#include "optim/run_end.h"
#include "optim/test_problem.h"
#include "searchview/block_words.h"
#include "words/words.h"

namespace hj::engine {
namespace {

// Where a run that ends with a run-time error goes on: the refusal of an input and the overflow
// handler jump back to the start of the run, as the program's end would leave it.
jmp_buf runEnd;

bool makeTable = false;            // the runs make the table too
std::string table;                 // the last run's
std::string handedText;            // the text last handed out
std::vector<uint8_t> packedBytes;  // the record last packed

// While a run goes on, an allocation that the module's memory cannot give ends it (see operator
// new below); its size is kept for the run's message.
bool running = false;
size_t refusedSize = 0;

}  // namespace

[[noreturn]] void OutOfMemory(size_t size) {
  if (!running) std::abort();
  running = false;
  refusedSize = size;
  longjmp(runEnd, 3);
}

std::unique_ptr<EngineRun> current;
std::vector<double> numbers;
words::Language pageLanguage = words::Language::kRussian;

bool TypedLines::ReadLine(std::string& line) {
  lineedit::NoEcho echo;
  if (editor_.Edit(*this, echo, line) == lineedit::LineEnd::kNone) return false;
  // A pipe's transcript shows each line read.
  if (transcript != nullptr) *transcript += line + '\n';
  line += "\r\n";
  return true;
}

const char* Handed(std::string value) {
  handedText = std::move(value);
  return handedText.c_str();
}

const double* Handed(std::vector<double> values) {
  numbers = std::move(values);
  return numbers.data();
}

BlockSnapshot KeptBlock(int index) {
  return current->record.Block(static_cast<size_t>(index));
}

std::string KeptLines(int index) {
  TraceTextWriter writer;
  TraceText lines;
  writer.Write(KeptBlock(index).event, lines);
  return std::move(lines.text);
}

const std::array<std::string_view, kColumnCount> kColumnNames = {
    "number", "kind",  "coordinate", "outcome",       "mode",         "hasPoint", "evaluations",
    "step",   "value", "baseValue",  "pointFeasible", "baseFeasible", "gap",      "gapKind"};

bool Kept(int index) {
  return current && index >= 0 && static_cast<size_t>(index) < current->record.KeptCount();
}

void Dialogue::Line(std::string_view text) {
  std::string& to = reporting ? run_.report : run_.head;
  to += text;
  to += '\n';
}

void Dialogue::Refuse(int errorNumber, std::string explanation) {
  run_.error = errorNumber;
  run_.explanation = std::move(explanation);
  longjmp(runEnd, 1);
}

void Listeners::OnBlock(const SearchBlock& block) {
  const auto stopped = [this] {
    return run_.lastBlock >= 0 && run_.record.TotalBlocks() >= run_.lastBlock;
  };
  if (stopped()) longjmp(runEnd, 2);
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

namespace {

// The table's rows so far; "" when the search did not start.
std::string TableOf(EngineRun& run) {
  if (!run.table) return "";
  run.table->Finish();
  run.table.reset();
  return std::move(run.tableText);
}

// The memory the module holds, in bytes.
size_t ModuleMemory() {
#ifdef __EMSCRIPTEN__
  return __builtin_wasm_memory_size(0) * size_t{65536};
#else
  return 0;
#endif
}

// Bytes as whole megabytes, rounded to the nearest.
std::string Megabytes(size_t bytes) {
  return std::to_string((bytes + (size_t{1} << 19)) >> 20);
}

std::string OutOfMemoryMessage(int64_t blocks, size_t refused) {
  const std::string done = std::to_string(blocks);
  const std::string held = Megabytes(ModuleMemory());
  const std::string lacking = Megabytes(refused);
  return words::Say("error.outOfMemory", {{"blocks", done}, {"held", held}, {"lacking", lacking}},
                    pageLanguage);
}

// The run itself, apart from anything a jump out of it would leave behind: everything it makes
// lives in `run`.
int RunFromTexts(EngineRun& run) {
  // The title as the console writes it in a pipe: from its column on a line of its own.
  run.head = "\n";
  for (const TitleLine& line : kTitle) {
    run.head += std::string(static_cast<size_t>(line.column - 1), ' ');
    run.head += line.text;
    run.head += '\n';
  }
  run.head += '\n';
  run.lines.transcript = &run.head;
  const int jumped = setjmp(runEnd);
  if (jumped == 3) return HJ_OUT_OF_MEMORY;
  if (jumped == 2) return kRunStopped;
  if (jumped != 0) {
    run.message = "Runtime error " + std::to_string(run.error);
    return run.error;
  }
  ReadRunInputs(run.reader, run.dialogue, run.data, run.step);
  run.inputs = {static_cast<double>(run.data.variableCount)};
  for (int i = 1; i <= run.data.variableCount; ++i)
    run.inputs.push_back(RealToDouble(run.data.trialPoint[i]));
  run.inputs.push_back(RealToDouble(run.step));
  run.start.variableCount = run.data.variableCount;
  run.start.start = run.data.trialPoint;
  run.start.step = run.step;
  run.data.step = run.step;
  if (run.makeTable) {
    run.table = std::make_unique<TableWriter>(run.tableText, run.data.variableCount);
  }
  RunSearch(run.data, run.listeners);
  run.dialogue.reporting = true;
  WriteReport(run.data, run.dialogue);
  return 0;
}

std::string endClassText;  // the last hj_run_end's

// The inputs of a run's lines read as the dialogue reads them; false with run.error after a
// refusal. `run` is not the current run.
bool ReadInputs(EngineRun& run) {
  if (setjmp(runEnd) != 0) return false;
  ReadRunInputs(run.reader, run.dialogue, run.data, run.step);
  return true;
}

}  // namespace
}  // namespace hj::engine

using namespace hj;
using namespace hj::engine;

#ifdef __EMSCRIPTEN__
// The module's allocations: one that its memory cannot give ends the run under way (the module
// is built without exceptions, where the library's own would abort the module).
void* operator new(size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  OutOfMemory(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}
#endif

extern "C" {

int hj_run(const char* lines, int length, int keepTrace) {
  return hj_run_until(lines, length, keepTrace, -1);
}

int hj_run_until(const char* lines, int length, int keepTrace, double lastBlock) {
  current.reset();
  table.clear();
  current = std::make_unique<EngineRun>(std::string_view(lines, static_cast<size_t>(length)));
  current->keepTrace = keepTrace != 0;
  current->makeTable = makeTable;
  current->lastBlock = lastBlock >= 0 ? static_cast<int64_t>(lastBlock) : -1;
  SetRealOverflowHandler([](RealOperation operation, Real a, Real b) {
    current->error = kErrorRealOverflow;
    current->explanation =
        ExplainOverflow(current->data.activity, operation, a, b, current->dialogue);
    longjmp(runEnd, 1);
  });
  running = true;
  const int code = RunFromTexts(*current);
  running = false;
  if (code == HJ_OUT_OF_MEMORY) {
    // What the run made is let go (a part that the jump left behind stays lost), and the run
    // keeps its message only.
    const int64_t blocks = current->record.TotalBlocks();
    current.reset();
    current = std::make_unique<EngineRun>("");
    current->error = code;
    current->message = OutOfMemoryMessage(blocks, refusedSize);
    return code;
  }
  table = TableOf(*current);
  return code;
}

const double* hj_run_end(const char* lines, int length) {
  const auto run =
      std::make_unique<EngineRun>(std::string_view(lines, static_cast<size_t>(length)));
  endClassText.clear();
  if (!ReadInputs(*run))
    return Handed(std::vector<double>{static_cast<double>(run->error), 0, 0, 0, 0, 0});
  RunStart start;
  start.variableCount = run->data.variableCount;
  start.point = run->data.trialPoint;
  start.step = run->step;
  const RunEnd end = RunToEnd(start);
  endClassText = EndClassName(end.endClass, end.activeConstraints);
  std::vector<double> out = {static_cast<double>(end.errorNumber),
                             static_cast<double>(end.endClass),
                             static_cast<double>(end.activeConstraints),
                             static_cast<double>(end.evaluations),
                             static_cast<double>(end.blocks),
                             RealToDouble(end.value)};
  if (end.errorNumber == 0) {
    for (int i = 1; i <= start.variableCount; ++i) out.push_back(RealToDouble(end.point[i]));
  }
  return Handed(std::move(out));
}

const char* hj_end_class_text(void) {
  return endClassText.c_str();
}

void hj_make_table(int make) {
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
  if (!Kept(index)) return Handed(std::vector<double>{});
  const BlockSnapshot kept = KeptBlock(index);
  const SearchBlock& block = kept.event;
  const Point &point = kept.point, &base = kept.basePoint;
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
  return Handed(KeptLines(index));
}

const char* hj_kept_trace(void) {
  std::string text;
  for (int i = 0; i < hj_kept_blocks(); ++i) text += KeptLines(i);
  return Handed(std::move(text));
}

const double* hj_columns(void) {
  const size_t count = static_cast<size_t>(hj_kept_blocks());
  if (count == 0) return Handed(std::vector<double>{});
  const size_t n = static_cast<size_t>(current->record.VariableCount());
  std::vector<double> out((kColumnCount + 2 * n) * count);
  const double end = RealToDouble(KeptBlock(static_cast<int>(count) - 1).event.baseValue);
  for (size_t i = 0; i < count; ++i) {
    const BlockSnapshot kept = KeptBlock(static_cast<int>(i));
    const SearchBlock& block = kept.event;
    const double value = RealToDouble(block.baseValue), gap = value - end;
    const bool baseFeasible = problem::Feasible(kept.basePoint);
    const double row[kColumnCount] = {
        static_cast<double>(current->record.Number(i)),
        static_cast<double>(block.kind),
        static_cast<double>(block.coordinate),
        static_cast<double>(block.outcome),
        block.patternMode ? 1.0 : 0.0,
        kept.HasPoint() ? 1.0 : 0.0,
        static_cast<double>(block.evaluations),
        RealToDouble(block.step),
        RealToDouble(block.value),
        value,
        kept.HasPoint() ? (problem::Feasible(kept.point) ? 1.0 : 0.0) : -1.0,
        baseFeasible ? 1.0 : 0.0,
        gap,
        GapKind(gap, baseFeasible)};
    for (size_t c = 0; c < kColumnCount; ++c) out[c * count + i] = row[c];
    for (size_t k = 0; k < n; ++k) {
      out[(kColumnCount + k) * count + i] = RealToDouble(kept.point[k + 1]);
      out[(kColumnCount + n + k) * count + i] = RealToDouble(kept.basePoint[k + 1]);
    }
  }
  return Handed(std::move(out));
}

const char* hj_column_names(void) {
  std::string out = "[";
  for (const std::string_view name : kColumnNames) {
    if (out.size() > 1) out += ',';
    out += "\"" + std::string(name) + "\"";
  }
  const int n = current ? current->record.VariableCount() : 0;
  for (const char* group : {"x", "base"}) {
    for (int k = 1; k <= n; ++k) out += ",\"" + std::string(group) + std::to_string(k) + "\"";
  }
  return Handed(out + "]");
}

const unsigned char* hj_packed_record(void) {
  packedBytes = current ? current->record.Packed() : std::vector<uint8_t>{};
  return packedBytes.data();
}

int hj_packed_size(void) {
  return static_cast<int>(packedBytes.size());
}

int hj_adopt_record(const unsigned char* bytes, int size) {
  current = std::make_unique<EngineRun>("");
  if (size < 0 || !current->record.Adopt(bytes, static_cast<size_t>(size))) return 0;
  current->data.variableCount = static_cast<int16_t>(current->record.VariableCount());
  return 1;
}

const char* hj_block_words(int index, double requested) {
  if (!Kept(index)) return Handed(std::string());
  return Handed(BlockWords(KeptBlock(index), current->record.Number(static_cast<size_t>(index)),
                           current->record.TotalBlocks(), requested, KeptLines(index),
                           pageLanguage));
}

const double* hj_trials(int index) {
  if (!Kept(index)) return Handed(std::vector<double>{0});
  const ProbeTrials trials = TrialsOf(KeptBlock(index).event);
  std::vector<double> out = {static_cast<double>(trials.count)};
  for (int t = 0; t < trials.count; ++t) {
    out.push_back(RealToDouble(trials.coordinate[t]));
    out.push_back(RealToDouble(trials.value[t]));
  }
  return Handed(std::move(out));
}

}  // extern "C"
