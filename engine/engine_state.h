// What the engine's calls share between them, private to engine/: the current run with everything
// it keeps, and the texts and numbers handed out to the page. The run and the calls every block
// goes through are in engine_run.cpp, the calls of the views in engine_views.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "blocktable/table_writer.h"
#include "dialogue/dialogue.h"
#include "lineedit/line_editor.h"
#include "numtext/line_source.h"
#include "numtext/numtext.h"
#include "optim/search.h"
#include "searchview/block_record.h"
#include "searchview/picture.h"
#include "tracetext/trace_text.h"
#include "words/words.h"

namespace hj::engine {

// The typed text's lines, read from its bytes by the program's line editor as the program reads
// the same bytes from a pipe, each given to the reader with the line end the console gives it.
class TypedLines final : public LineSource, lineedit::KeySource, lineedit::KeyBytes {
 public:
  explicit TypedLines(std::string_view text) : text_(text) {}
  bool ReadLine(std::string& line) override;
  std::string* transcript = nullptr;

 private:
  lineedit::Key NextKey() override { return keys_.Next(*this); }
  int Peek(size_t ahead, bool) override {
    return ahead < text_.size() ? static_cast<unsigned char>(text_[ahead]) : -1;
  }
  void Consume(size_t count) override { text_.remove_prefix(count); }

  std::string_view text_;  // the bytes not yet read
  lineedit::KeyReader keys_;
  lineedit::LineEditor editor_;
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

struct EngineRun;

// The dialogue's lines are not shown; the report's are kept; a refusal ends the run.
class Dialogue final : public DialogueHost {
 public:
  explicit Dialogue(EngineRun& run) : run_(run) {}
  void Line(std::string_view text) override;
  [[noreturn]] void Refuse(int errorNumber, std::string explanation) override;
  bool reporting = false;

 private:
  EngineRun& run_;
};

// The listeners of the search: the record, the trace when it is kept, the table when it is made.
class Listeners final : public SearchListener {
 public:
  explicit Listeners(EngineRun& run) : run_(run) {}
  void OnBlock(const SearchBlock& block) override;

 private:
  EngineRun& run_;
};

// One run of the engine, from its typed lines to its report, and all it keeps for the views.
struct EngineRun {
  explicit EngineRun(std::string_view input)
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
  std::string tableText;
  std::unique_ptr<TableWriter> table;
  int64_t lastBlock = -1;            // the run is stopped after this many blocks; -1 for none
  std::vector<double> inputs = {0};  // as read, before the search changes the start
  PictureRun start;                  // the inputs as read, for the picture
  TraceTextWriter writer;
  TraceText trace;
  std::string report;
  std::string head;            // the transcript before the search, as a pipe gets it
  int64_t kindCounts[5] = {};  // every block of the run by kind
  int error = 0;
  std::string message;
  std::string explanation;
};

// Ends the run under way when an allocation of `size` bytes cannot be made (the engine's
// operator new calls it); outside a run the module aborts, as it would without it.
[[noreturn]] void OutOfMemory(size_t size);

// The last run; null before the first.
extern std::unique_ptr<EngineRun> current;

// The numbers last handed out.
extern std::vector<double> numbers;

// The language the page's texts are worded in (hj_language); the picture is Russian whatever it is.
extern words::Language pageLanguage;

// Texts and numbers handed out, valid until the next call that makes them.
const char* Handed(std::string value);
const double* Handed(std::vector<double> values);

// The current run's kept block `index`; Kept(index) tells whether there is one.
BlockSnapshot KeptBlock(int index);
bool Kept(int index);
// The trace lines of the current run's kept block `index`.
std::string KeptLines(int index);

// The endings hj_picture and hj_ending_text take, as RunEnding's kinds, and the page's own stop;
// what hj_run_until returns for a stop.
constexpr int kEndingFinished = 0, kEndingRunError = 1, kEndingInterrupted = 2,
              kEndingOutputClosed = 3, kEndingStopped = 4;
constexpr int kRunStopped = -1;

// The columns of hj_columns before the coordinates, by name.
constexpr size_t kColumnCount = 14;
extern const std::array<std::string_view, kColumnCount> kColumnNames;

// What a base value is beside the last kept block's (`gap` = value - that one): 0 above it, 1
// equal to it, 2 the penalty (the base point is outside the region), 3 below it.
constexpr int kGapAbove = 0, kGapEqual = 1, kGapPenalty = 2, kGapBelow = 3;
constexpr double GapKind(double gap, bool feasible) {
  return !feasible ? kGapPenalty : gap > 0 ? kGapAbove : gap == 0 ? kGapEqual : kGapBelow;
}

}  // namespace hj::engine
