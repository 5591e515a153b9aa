// The engine's calls for the views: the gaps and counts of the blocks, the result against the
// exact minimum, the reading forms, the problem, the plane, the graph along x1 and the picture.
// They are called once a view, not once a block, and are compiled for size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/explanation.h"
#include "dialogue/run_errors.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "numtext/decimal_digits.h"
#include "numtext/numtext.h"
#include "numtext/reading_form.h"
#include "optim/test_problem.h"
#include "searchview/block_words.h"
#include "searchview/line_plot.h"
#include "searchview/picture.h"
#include "searchview/plane.h"
#include "searchview/view_text.h"

namespace hj::engine {
namespace {

// hj_ending_text and hj_picture cast the page's number straight to RunEnding::Kind, so the two
// numberings must agree. kEndingStopped has no kind here, and both calls deal with it before they
// use the cast value.
static_assert(static_cast<int>(RunEnding::Kind::kFinished) == kEndingFinished &&
              static_cast<int>(RunEnding::Kind::kRunError) == kEndingRunError &&
              static_cast<int>(RunEnding::Kind::kInterrupted) == kEndingInterrupted &&
              static_cast<int>(RunEnding::Kind::kOutputClosed) == kEndingOutputClosed);

// Laid out as a count and then the levels, so the initial {0} reads as "no levels" before the
// first hj_view. Kept apart from `numbers`, so the other calls that hand out numbers leave it
// alone.
std::vector<double> contourLevels = {0};  // of the last view

}  // namespace
}  // namespace hj::engine

using namespace hj;
using namespace hj::engine;

extern "C" {

// Two numbers for each kept block, the gap and its kind; the length is not in the result, so the
// page takes it from hj_kept_blocks. Base values 5, 3, 3 with all base points feasible give 2, 0,
// 0, 1, 0, 1.
const double* hj_value_gaps(void) {
  const int count = hj_kept_blocks();
  if (count == 0) return Handed(std::vector<double>{});
  // Both values are Reals, exact as doubles; their difference is rounded once, and never
  // overflows as a Real's subtraction could.
  const double end = RealToDouble(KeptBlock(count - 1).event.baseValue);
  std::vector<double> out;
  out.reserve(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const BlockSnapshot kept = KeptBlock(i);
    const double gap = RealToDouble(kept.event.baseValue) - end;
    out.push_back(gap);
    // Feasibility is tested before the gap's sign, so a base point outside the region counts as
    // the penalty even in the last block, whose gap is 0.
    out.push_back(GapKind(gap, problem::Feasible(kept.basePoint)));
  }
  return Handed(std::move(out));
}

// Hands the page the engine's numbers under their names as one JSON object, built from the
// constants themselves so that the page need not repeat them.
const char* hj_names(void) {
  // The name goes between the quotes unescaped, so it must hold no quote or backslash.
  const auto number = [](std::string_view name, double value) {
    return "\"" + std::string(name) + "\":" + ShortestText(value);
  };
  // A size above 1 means something already follows the opening brace, so a comma is due.
  const auto named = [&](std::initializer_list<std::pair<std::string_view, double>> list) {
    std::string out = "{";
    for (const auto& [name, value] : list) out += (out.size() > 1 ? "," : "") + number(name, value);
    return out + "}";
  };
  std::string kinds = "{", outcomes = "{";
  for (int k = 0; k < 5; ++k) {
    kinds += (k ? "," : "") + number(KindName(static_cast<BlockKind>(k)), k);
    // There are five kinds but four outcomes, so the last pass adds nothing here; casting 4 to
    // ProbeOutcome would name no outcome.
    outcomes +=
        (k < 4 ? (k ? "," : "") + number(OutcomeName(static_cast<ProbeOutcome>(k)), k) : "");
  }
  std::string out = "{\"kinds\":" + kinds + "},\"outcomes\":" + outcomes + "}";
  out += ",\"modes\":" + named({{ModeName(false), 0}, {ModeName(true), 1}});
  using Kind = RunEnding::Kind;
  out += ",\"endings\":" + named({{EndingName(Kind::kFinished), kEndingFinished},
                                  {EndingName(Kind::kRunError), kEndingRunError},
                                  {EndingName(Kind::kInterrupted), kEndingInterrupted},
                                  {EndingName(Kind::kOutputClosed), kEndingOutputClosed},
                                  {"stopped", kEndingStopped}});
  // This is hj_run_until's return code, -1, while "stopped" inside "endings" is the ending number
  // 4 that the page passes back.
  out += "," + number("stopped", kRunStopped);
  out += ",\"errors\":" + named({{"badNumber", kErrorBadNumber},
                                 {"rangeCheck", kErrorRangeCheck},
                                 {"overflow", kErrorRealOverflow}});
  out += ",\"gaps\":" + named({{"above", kGapAbove},
                               {"equal", kGapEqual},
                               {"penalty", kGapPenalty},
                               {"below", kGapBelow}});
  out += "," + number("head", static_cast<double>(BlockRecord::kHeadBlocks));
  out += "," + number("tail", static_cast<double>(BlockRecord::kTailBlocks));
  out += "," + number("penalty", RealToDouble(kPenalty));
  out += "," + number("threshold", RealToDouble(kEpsilon));
  return Handed(out + "}");
}

const char* hj_ending_text(int ending, int errorNumber, int feasible, double blocks) {
  // Answered first, because a stop has no RunEnding kind to be cast to below.
  if (ending == kEndingStopped) {
    return Handed(view_text::Stopped(static_cast<int64_t>(blocks), pageLanguage));
  }
  RunEnding run;
  run.kind = static_cast<RunEnding::Kind>(ending);
  run.errorNumber = errorNumber;
  return Handed(view_text::Ending(run, feasible != 0, static_cast<int64_t>(blocks), pageLanguage));
}

const char* hj_thinning_text(void) {
  if (!current) return Handed(std::string());
  return Handed(view_text::Thinning(current->record, pageLanguage));
}

// The language is kept outside the run, so it holds for later runs too. Texts already handed out
// stay as they were worded.
void hj_language(const char* code) {
  pageLanguage = words::LanguageOf(code == nullptr ? "" : code);
}

// Counts from Listeners::OnBlock, which sees the blocks that the record later thins out too. A
// record taken in by hj_adopt_record brings no counts, so they are 0 then.
const double* hj_kind_counts(void) {
  std::vector<double> out(5, 0.0);
  if (current) {
    for (int k = 0; k < 5; ++k)
      out[static_cast<size_t>(k)] = static_cast<double>(current->kindCounts[k]);
  }
  return Handed(std::move(out));
}

// Gives how many blocks are left out, the first and last missing numbers, and the middle's stride.
// Kept blocks 1, 2, 3, 6, 9, 10 of 10 leave holes 4-5 and 7-8, so the result starts 4, 4, 8; kept
// blocks may lie between the two ends.
const double* hj_left_out(void) {
  const int count = hj_kept_blocks();
  std::vector<double> out = {0, 0, 0, 1};
  for (int i = 0; i + 1 < count; ++i) {
    const int64_t here = current->record.Number(static_cast<size_t>(i));
    const int64_t next = current->record.Number(static_cast<size_t>(i) + 1);
    if (next - here == 1) continue;
    // 0 marks that no hole has been met, so the first hole sets the start once, while the end
    // moves on with each later hole.
    if (out[1] == 0) out[1] = static_cast<double>(here + 1);
    out[2] = static_cast<double>(next - 1);
  }
  if (out[1] != 0) {
    out[0] = hj_total_blocks() - count;
    out[3] = hj_middle_stride();
  }
  return Handed(std::move(out));
}

// -1 means there is no result to judge. A stopped run leaves `error` at 0, so it is judged by the
// pattern point it had reached.
int hj_result_feasible(void) {
  if (!current || current->error != 0) return -1;
  return problem::Feasible(current->data.patternPoint) ? 1 : 0;
}

// The first number tells whether the other two mean anything. Differences of 3 and 4 in two
// coordinates give a distance of 5; coordinates past kValueCoordinates do not enter it.
const double* hj_result_distance(void) {
  if (!current || current->error != 0 || current->data.variableCount < problem::kValueCoordinates) {
    return Handed(std::vector<double>{0, 0, 0});
  }
  double squares = 0;
  for (int k = 0; k < problem::kValueCoordinates; ++k) {
    // A Point counts its coordinates from 1, kMinimumPoint from 0.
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
  auto quoted = [](std::string_view t) { return "\"" + std::string(t) + "\""; };
  // Seventeen significant digits are enough for a double to be read back unchanged, and the
  // longest such text fits the buffer with room to spare.
  auto exact = [](double v) {
    char buffer[40];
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
  return Handed(std::vector<double>{b.any ? 1.0 : 0.0, b.lo1, b.hi1, b.lo2, b.hi2, b.step});
}

// Takes the six numbers in the order hj_path_bounds gives them, and needs no current run.
const double* hj_fitted_view(double any, double lo1, double hi1, double lo2, double hi2,
                             double step, int pixelsWide, int pixelsHigh) {
  const plane::PathBounds bounds{any != 0, lo1, hi1, lo2, hi2, step};
  const plane::View view = plane::FittedView(bounds, pixelsWide, pixelsHigh);
  return Handed(std::vector<double>{view.cx, view.cy, view.width});
}

// Packs the whole view into one flat list in which counts precede the variable parts, so the page
// must read it in the order it is pushed here. The return value is the list's length; the numbers
// come from hj_view_data and the levels from hj_contour_levels.
int hj_view(double cx, double cy, double width, int pixelsWide, int pixelsHigh, double extraLevel) {
  std::vector<double> out;
  plane::View view;
  view.cx = cx;
  view.cy = cy;
  view.width = width;
  // A zero or negative size becomes one pixel before the plane's code gets it.
  view.pixelsWide = pixelsWide < 1 ? 1 : pixelsWide;
  view.pixelsHigh = pixelsHigh < 1 ? 1 : pixelsHigh;
  // Two segments take nine numbers: the count 2, then four coordinates each.
  auto segments = [&](const std::vector<plane::Segment>& list) {
    out.push_back(static_cast<double>(list.size()));
    for (const plane::Segment& s : list) out.insert(out.end(), {s.x0, s.y0, s.x1, s.y1});
  };
  // Kept to the end of the call, since each label's `line` is an index into it.
  std::vector<double> levels;
  const auto contours = plane::ContourLines(view, extraLevel, &levels);
  contourLevels = {static_cast<double>(levels.size())};
  contourLevels.insert(contourLevels.end(), levels.begin(), levels.end());
  out.push_back(static_cast<double>(contours.size()));
  for (const auto& level : contours) segments(level);
  const plane::Region region = plane::FeasibleRegion(view);
  out.push_back(static_cast<double>(region.feasible.size()));
  for (const auto& vertex : region.feasible) out.insert(out.end(), {vertex[0], vertex[1]});
  segments(region.boundaries);
  const plane::Ticks ticks = plane::AxisTicks(view);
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
  for (const plane::Label& label : labels)
    out.insert(out.end(), {label.x, label.y, levels[label.line]});
  // The list now lives in `numbers`, so the page must read it before another call that hands out
  // numbers replaces it.
  Handed(std::move(out));
  return static_cast<int>(numbers.size());
}

// As with hj_view, the result is a length, and hj_view_data gives the numbers.
int hj_line_view(double cx, double width, int pixelsWide, int pixelsHigh) {
  Handed(line::Shapes(line::Fitted(cx, width, pixelsWide, pixelsHigh)));
  return static_cast<int>(numbers.size());
}

// Fits the graph afresh from its arguments, so they must equal those given to hj_line_view for the
// height to match the drawn graph.
double hj_line_y(double cx, double width, int pixelsWide, int pixelsHigh, double x1) {
  return line::YAlong(line::Fitted(cx, width, pixelsWide, pixelsHigh), x1);
}

const char* hj_tick_text(double value, double spacing) {
  return Handed(line::TickText(value, spacing));
}

const char* hj_picture(int endingKind) {
  if (!current) return Handed(std::string());
  RunEnding ending;
  // The picture has no ending for the page's own stop, so 4 is drawn as an interruption, 2.
  ending.kind =
      static_cast<RunEnding::Kind>(endingKind == kEndingStopped ? kEndingInterrupted : endingKind);
  if (ending.kind == RunEnding::Kind::kRunError) ending.errorNumber = current->error;
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  if (out == nullptr) return Handed(std::string());
  // A copy, so the explanation added for an overflow does not stay in the run's own start.
  PictureRun start = current->start;
  if (current->error == kErrorRealOverflow) start.explanation = current->explanation;
  const bool written = WritePicture(current->record, ending, start, out);
  // The stream must be closed before `data` and `size` are read, as closing flushes the rest and
  // sets both.
  std::fclose(out);
  std::string picture = written ? std::string(data, size) : std::string();
  // The stream's buffer belongs to the caller, so it is freed here whether or not the writing
  // succeeded; `picture` has its own copy.
  std::free(data);
  return Handed(std::move(picture));
}

const double* hj_view_data(void) {
  return numbers.data();
}

const double* hj_contour_levels(void) {
  return contourLevels.data();
}

}  // extern "C"
