/*
 * Turns one recorded search block into a single JSON object holding its numbers by name and its
 * wording in the chosen language. BlockWords drives the work: it writes the plain fields first,
 * rebuilds a probe's trials through TrialOf, words the kind and the decision, then collects the
 * table rows and trace lines and adds them at the end. Json is the shared writer, and nested
 * arrays are built as plain strings and inserted whole. Sentences come from view_text by phrase
 * name, so this code picks the phrase and supplies its values. Nothing is kept between calls.
 */
#include "searchview/block_words.h"

#include <cmath>
#include <cstdlib>

#include "numtext/decimal_digits.h"
#include "numtext/reading_form.h"
#include "optim/search.h"
#include "optim/test_problem.h"
#include "searchview/view_text.h"

namespace hj {
namespace {

using view_text::Number;
using view_text::Parts;
using view_text::Words;

// A JSON object written field by field.
class Json {
 public:
  // Holds the object without its closing brace. A length of 1 therefore means that no field has
  // been written yet, which is how Raw decides on the comma.
  std::string text = "{";

  static std::string Quoted(std::string_view words) { return JsonString(words); }
  static std::string Of(double value) { return ShortestText(value); }
  // A number part becomes an object of two quoted strings, so its digits reach the reader as
  // formatted here, and a words part becomes a bare string. An empty list gives "[]".
  static std::string Of(const Parts& parts) {
    std::string out = "[";
    for (const view_text::Part& part : parts) {
      if (out.size() > 1) out += ',';
      out += part.isNumber ? "{\"reading\":" + Quoted(ReadingForm(part.number)) +
                                 ",\"exact\":" + Quoted(ShortestText(part.number)) + "}"
                           : Quoted(part.words);
    }
    return out + ']';
  }

  // The value is inserted verbatim, so it must already be complete JSON: quoted, or a finished
  // array or object. Only the name is quoted here, and a repeated name is not detected.
  Json& Raw(std::string_view name, std::string_view value) {
    if (text.size() > 1) text += ',';
    text += Quoted(name);
    text += ':';
    text += value;
    return *this;
  }
  // Integers are cast to double by the callers, because an integer argument would convert equally
  // well to double and to bool and leave the call ambiguous. Texts go through Words instead of a
  // Field overload, since a string literal would convert to bool in preference to string_view.
  Json& Field(std::string_view name, double value) { return Raw(name, Of(value)); }
  Json& Field(std::string_view name, Real value) { return Raw(name, Of(RealToDouble(value))); }
  Json& Field(std::string_view name, bool value) { return Raw(name, value ? "true" : "false"); }
  Json& Words(std::string_view name, std::string_view value) { return Raw(name, Quoted(value)); }
  Json& Field(std::string_view name, const Parts& parts) { return Raw(name, Of(parts)); }
  std::string Done() { return text + '}'; }
};

// Point is indexed from 1, so the loop runs from 1 to n inclusive. With n = 2 the result is
// [x1,x2].
std::string Coordinates(const Point& point, int n) {
  std::string out = "[";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ',';
    out += Json::Of(RealToDouble(point[i]));
  }
  return out + ']';
}

// The integer goes in as words, not as a number part, so it is shown with all its digits and has
// no separate reading form.
Parts Integer(int64_t value) {
  return Words(std::to_string(value));
}

// The move of a trial as the class writes it: «x1 + 2», «x1 − 2», by the way x_k went.
Parts Move(const SearchBlock& block, bool up, words::Language language) {
  // The phrase name carries the direction, so the step is passed as a magnitude. A step of -2 that
  // lowers x1 reads "x1 − 2", not "x1 − -2".
  return view_text::Say(
      up ? "move.up" : "move.down",
      {{"k", Integer(block.coordinate)}, {"step", Number(std::fabs(RealToDouble(block.step)))}},
      language);
}

// A value, or outside the region the penalty that stands for it.
Parts ValueParts(double value, bool feasible, words::Language language) {
  return view_text::Say(feasible ? "value.feasible" : "value.penalty", {{"value", Number(value)}},
                        language);
}

struct Trial {
  bool up = false, kept = false, feasible = false;
  double coordinate = 0, value = 0, x1 = 0, x2 = 0;
};

// Rebuilds trial t from the record: 0 is the plus trial and 1 the minus trial. Plus means adding
// the step, which may itself be negative, so the direction depends on both. With step -0.5, trial
// 0 gives true == false, so x_k went down, and trial 1 gives false == false, so it went up.
Trial TrialOf(const BlockSnapshot& kept, int t) {
  const SearchBlock& block = kept.event;
  Trial trial;
  trial.up = (t == 0) == (block.step > Real());
  // The outcome is a single value, so at most one trial of a block is kept, and neither is when
  // the outcome is kUnchanged.
  trial.kept = (block.outcome == ProbeOutcome::kPlus && t == 0) ||
               (block.outcome == ProbeOutcome::kMinus && t == 1);
  // This relies on a probe changing one coordinate only: putting the tried value over that
  // coordinate of the kept point gives the point tried, whether or not the trial was accepted.
  // Feasibility is tested on the Real values, before any conversion to double.
  Point tried = kept.point;
  tried[block.coordinate] = block.trialCoordinate[t];
  trial.feasible = problem::Feasible(tried);
  trial.coordinate = RealToDouble(block.trialCoordinate[t]);
  trial.value = RealToDouble(block.trialValue[t]);
  trial.x1 = RealToDouble(tried[1]);
  // With one variable the second coordinate is not read, and the trial is placed at x2 = 0.
  trial.x2 = block.variableCount >= 2 ? RealToDouble(tried[2]) : 0;
  return trial;
}

// A NaN request means that no particular block was asked for, so the plain title is used. With
// total 50 and block 10 shown, a request for 12 is worded as left out, while 0 or 80 is worded as
// absent from the run.
std::string Title(int64_t number, int64_t total, double requested, words::Language language) {
  const std::string numberText = std::to_string(number), totalText = std::to_string(total);
  if (std::isnan(requested) || requested == static_cast<double>(number)) {
    return view_text::SayWords("block.title", {{"number", numberText}, {"total", totalText}},
                               language);
  }
  const std::string asked = ShortestText(requested);
  const bool inRun = requested >= 1 && requested <= static_cast<double>(total);
  return view_text::SayWords(inRun ? "block.leftOut" : "block.absent",
                             {{"number", numberText}, {"total", totalText}, {"requested", asked}},
                             language);
}

}  // namespace

std::string JsonString(std::string_view text, bool bytesAsCharacters) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed. Without the cast a byte such as 0xe9 would be negative, pass the
    // test for control characters and give a wrong index into the hex digits.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || (bytesAsCharacters && (u >= 0x7f || c == '<' || c == '>' || c == '&'))) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string_view KindName(BlockKind kind) {
  switch (kind) {
    case BlockKind::kStart:
      return "start";
    case BlockKind::kProbe:
      return "probe";
    case BlockKind::kPatternMove:
      return "pattern";
    case BlockKind::kReturnToBase:
      return "return";
    case BlockKind::kStepReduction:
      return "reduce";
  }
  // Reached only by a value that no case names. The switch has no default label, so a compiler
  // that checks enum switches can report an enumerator without a case.
  return "start";
}

std::string_view OutcomeName(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::kNone:
      return "none";
    case ProbeOutcome::kPlus:
      return "plus";
    case ProbeOutcome::kMinus:
      return "minus";
    case ProbeOutcome::kUnchanged:
      return "unchanged";
  }
  return "none";
}

std::string_view ModeName(bool patternMode) {
  return patternMode ? "pattern" : "base";
}

std::string BlockWords(const BlockSnapshot& kept, int64_t number, int64_t total, double requested,
                       std::string_view lines, words::Language language) {
  const SearchBlock& block = kept.event;
  const int n = block.variableCount;
  const bool hasPoint = kept.HasPoint();
  // The point is tested only when the block has one. A false here can also mean that there is no
  // point, so the "feasible" field checks hasPoint first and writes null in that case.
  const bool pointFeasible = hasPoint && problem::Feasible(kept.point);
  Json out;
  // Counts pass through double, which is exact for integers up to 2^53.
  out.Field("number", static_cast<double>(number))
      .Words("kind", KindName(block.kind))
      .Field("coordinate", static_cast<double>(block.coordinate))
      .Words("outcome", OutcomeName(block.outcome))
      .Words("mode", ModeName(block.patternMode))
      .Field("hasPoint", hasPoint)
      .Field("evaluations", static_cast<double>(block.evaluations))
      .Field("evaluationsBefore", static_cast<double>(block.evaluationsBefore))
      .Field("step", block.step)
      .Field("stepBefore", block.stepBefore)
      .Field("value", block.value)
      .Field("baseValue", block.baseValue)
      .Field("origin", block.origin);
  // Fields that do not apply are still written, so the object has the same keys for every kind of
  // block.
  const bool probe = block.kind == BlockKind::kProbe;
  // The numbers that mean nothing for a block of its kind are zero.
  out.Field("startValue", probe ? block.startValue : Real())
      .Field("decisionBase", probe ? Real() : block.decisionBase)
      .Field("margin", probe ? Real() : block.margin)
      .Field("sweepValue", probe ? Real() : block.sweepValue)
      .Raw("point", hasPoint ? Coordinates(kept.point, n) : "null")
      .Raw("basePoint", Coordinates(kept.basePoint, n))
      .Raw("feasible",
           std::string("{\"point\":") + (hasPoint ? (pointFeasible ? "true" : "false") : "null") +
               ",\"base\":" + (problem::Feasible(kept.basePoint) ? "true" : "false") + "}");

  // The trials, and the decision and the kind in words.
  const Parts start = Number(RealToDouble(block.startValue));
  std::string trials = "[";
  // Points into the array below, which is declared outside the loop because the decision is worded
  // from the kept trial after the loop ends. The array has two places, so trialCount must not
  // exceed 2.
  const Trial* keptTrial = nullptr;
  Trial made[2];
  // The kind is part of the loop condition, so any other block gets an empty list whatever its
  // trialCount holds.
  for (int t = 0; probe && t < block.trialCount; ++t) {
    made[t] = TrialOf(kept, t);
    const Trial& trial = made[t];
    if (trial.kept) keptTrial = &made[t];
    const Parts parts =
        view_text::Say(trial.kept ? "trial.kept" : "trial.rejected",
                       {{"move", Move(block, trial.up, language)},
                        {"coordinate", Number(trial.coordinate)},
                        {"value", ValueParts(trial.value, trial.feasible, language)},
                        {"start", start}},
                       language);
    const std::string mark = view_text::SayWords(trial.feasible ? "mark.feasible" : "mark.penalty",
                                                 {{"value", ReadingForm(trial.value)}}, language);
    Json one;
    // The sign names the trial, not the direction. With a negative step the "+" trial has "up"
    // false.
    one.Words("sign", t == 0 ? "+" : "−")
        .Field("up", trial.up)
        .Field("coordinate", trial.coordinate)
        .Field("value", trial.value)
        .Field("feasible", trial.feasible)
        .Field("kept", trial.kept)
        .Field("x1", trial.x1)
        .Field("x2", trial.x2)
        .Field("parts", parts)
        .Words("mark", mark);
    if (trials.size() > 1) trials += ',';
    trials += one.Done();
  }
  out.Raw("trials", trials + "]");

  const Parts k = Integer(block.coordinate);
  Parts kind;
  Parts decision;
  std::string note;
  // Words the decisions that compare the sweep's value with the base, and also sets the note with
  // the exact margin. The note therefore stays empty for start and probe blocks, which do not call
  // this. Only a step reduction passes the steps before and after; for the others these are empty
  // lists.
  const auto compared = [&](std::string_view name, Parts more = {}, Parts after = {}) {
    note = view_text::SayWords("decision.margin",
                               {{"margin", ShortestText(RealToDouble(block.margin))}}, language);
    return view_text::Say(name,
                          {{"sweep", Number(RealToDouble(block.sweepValue))},
                           {"base", Number(RealToDouble(block.decisionBase))},
                           {"threshold", Number(RealToDouble(kEpsilon))},
                           {"before", more},
                           {"after", after}},
                          language);
  };
  switch (block.kind) {
    case BlockKind::kStart:
      kind = view_text::Say("kind.start", {}, language);
      decision = view_text::Say(pointFeasible ? "decision.startFeasible" : "decision.startPenalty",
                                {{"value", Number(RealToDouble(block.value))}}, language);
      break;
    case BlockKind::kProbe:
      // The direction is derived by the same rule as in TrialOf, and the two must agree. For
      // kMinus with step -0.5, false == false gives an upward move.
      kind =
          block.outcome == ProbeOutcome::kUnchanged
              ? view_text::Say("kind.probeUnchanged", {{"k", k}}, language)
              : view_text::Say(
                    "kind.probe",
                    {{"k", k},
                     {"move",
                      Move(block, (block.outcome == ProbeOutcome::kPlus) == (block.step > Real()),
                           language)}},
                    language);
      // No kept trial means that every trial was rejected, so the sentence names the starting
      // value and the coordinate instead.
      decision =
          keptTrial != nullptr
              ? view_text::Say(
                    "decision.probeKept",
                    {{"value", ValueParts(keptTrial->value, keptTrial->feasible, language)},
                     {"start", start}},
                    language)
              : view_text::Say("decision.probeUnchanged", {{"start", start}, {"k", k}}, language);
      break;
    case BlockKind::kPatternMove:
      kind = view_text::Say("kind.pattern", {}, language);
      decision = compared("decision.pattern");
      break;
    case BlockKind::kReturnToBase:
      kind = view_text::Say("kind.return", {}, language);
      decision = compared("decision.return");
      break;
    case BlockKind::kStepReduction:
      kind = view_text::Say("kind.reduce", {}, language);
      decision = compared("decision.reduce", Number(RealToDouble(block.stepBefore)),
                          Number(RealToDouble(block.step)));
      break;
  }

  // The rows of the values table.
  std::string rows = "[";
  const auto row = [&](const std::string& name, const Parts& parts) {
    Json one;
    one.Words("name", name).Field("parts", parts);
    if (rows.size() > 1) rows += ',';
    rows += one.Done();
  };
  row(view_text::SayWords("row.kind", {}, language), kind);
  row(view_text::SayWords("row.mode", {}, language),
      view_text::Say(block.patternMode ? "mode.pattern" : "mode.base", {}, language));
  row(view_text::SayWords("row.step", {}, language), Number(RealToDouble(block.step)));
  row(view_text::SayWords("row.evaluations", {}, language), Integer(block.evaluations));
  // A block without a point leaves these rows out, and the base point's rows follow directly. With
  // n = 2 the table has 10 rows with a point and 7 without.
  if (hasPoint) {
    row(view_text::SayWords("row.value", {}, language), Number(RealToDouble(block.value)));
    for (int i = 1; i <= n; ++i) {
      row(view_text::SayWords("row.coordinate", {{"k", std::to_string(i)}}, language),
          Number(RealToDouble(kept.point[i])));
    }
  }
  row(view_text::SayWords("row.baseValue", {}, language), Number(RealToDouble(block.baseValue)));
  for (int i = 1; i <= n; ++i) {
    row(view_text::SayWords("row.baseCoordinate", {{"k", std::to_string(i)}}, language),
        Number(RealToDouble(kept.basePoint[i])));
  }

  std::string trace = "[";
  // Splits at each '\n' and keeps empty lines: "a\n\nb\n" gives "a", "" and "b", and the final
  // '\n' adds no further entry.
  for (std::string_view rest = lines; !rest.empty();) {
    const size_t end = rest.find('\n');
    if (trace.size() > 1) trace += ',';
    trace += Json::Quoted(rest.substr(0, end));
    // A last line without '\n' has been taken whole by substr. The loop must stop here, because
    // npos + 1 wraps to 0, nothing would be removed and the loop would never end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // These fields come last because the kind, decision, note and rows are complete only now, and
  // Raw copies the text it is given, so later additions to those strings would be lost.
  out.Words("title", Title(number, total, requested, language))
      .Raw("trace", trace + "]")
      .Field("kindParts", kind)
      .Field("decision", decision)
      .Words("decisionNote", note)
      .Words("cost", view_text::SayWords("cost",
                                         {{"before", std::to_string(block.evaluationsBefore)},
                                          {"after", std::to_string(block.evaluations)}},
                                         language))
      .Raw("rows", rows + "]");
  return out.Done();
}

}  // namespace hj
