/*
 * Builds one search's record as a self-contained SVG document in memory, then writes it to an open
 * stream. The plane is drawn first, because the flags and counts that come back with its SVG
 * decide which legend entries appear. A running vertical position then places inputs, result and
 * legend under one another in the right-hand column, so the order of those calls is the order on
 * the page. Plain text is wrapped while unescaped and escaped only when it goes into the markup.
 */
#include "searchview/picture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/explanation.h"
#include "numtext/decimal_digits.h"
#include "numtext/numtext.h"
#include "numtext/reading_form.h"
#include "optim/search.h"
#include "optim/test_problem.h"
#include "searchview/picture_parts.h"
#include "searchview/plane.h"
#include "searchview/view_text.h"
#include "words/words.h"

namespace hj::picture {

// Two decimals, so 1.005e1 becomes "10.05" or a neighbour after binary rounding. The buffer holds
// 31 characters and the terminator; snprintf cuts anything longer.
std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Works byte by byte. The cast to unsigned matters: where char is signed, the bytes of a
// multi-byte UTF-8 character are negative and would otherwise count as below 32 and turn into
// spaces. Double quotes are replaced too, so the result also fits inside a double-quoted
// attribute; apostrophes stay as they are.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (static_cast<unsigned char>(c) < 32) {
      out += ' ';  // no control character in XML text
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The picture's frame: the plane of plane::kWidth by plane::kHeight pixels at (kLeft, kTop), the
// axes' labels around it, and the column of texts and the legend on its right.
constexpr int kLeft = 90;
constexpr int kTop = 84;
constexpr int kColumn = kLeft + plane::kWidth + 30;
constexpr int kPictureWidth = kColumn + 370;
constexpr int kPictureHeight = kTop + plane::kHeight + 60;
// The column is 370 pixels wide, which leaves 9.25 pixels per character.
constexpr size_t kColumnCharacters = 40;  // a line of the column, at 15 px

// The characters of UTF-8 text, for wrapping.
size_t Characters(std::string_view text) {
  // Counts the bytes that are not continuation bytes (binary 10xxxxxx), so a two-byte letter such
  // as C3 A9 counts once.
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

// The text in lines of at most `width` characters, broken at spaces.
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
  // Words are gathered greedily into the current line, which is pushed when the next word and its
  // space no longer fit. Empty text gives no lines, and leading spaces vanish because an empty
  // line takes no separator. The width must be greater than 6, or the cut width below would be
  // zero or wrap around.
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    if (!line.empty() && Characters(line) + 1 + Characters(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word wider than a line (the penalty's 39 digits) is cut, at a character's start.
    // Digits are wider than most letters: such a word is cut shorter.
    const size_t cutWidth = width - 6;
    // A word this long has already forced the line before it out, so the line is empty here. With
    // width 34 a word of 39 characters gives a piece of 28, and the remaining 11 start the next
    // line, where further words may join them.
    while (line.empty() && Characters(word) > width) {
      size_t cut = 0;
      for (size_t count = 0; cut < word.size(); ++cut) {
        // The counter advances only at a character's first byte, so the loop stops at the byte
        // offset where character number cutWidth + 1 begins and no character is split.
        if ((static_cast<unsigned char>(word[cut]) & 0xc0) != 0x80 && count++ == cutWidth) break;
      }
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Steps over the space; after the last word this passes the text's size and ends the loop.
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The report's lines as the program writes them after a finished search.
class ReportLines final : public DialogueHost {
 public:
  std::vector<std::string> lines;
  // Copies the text, so the lines outlive the call that delivered them. Empty lines are dropped to
  // keep the column compact.
  void Line(std::string_view text) override {
    if (!text.empty()) lines.emplace_back(text);
  }
  [[noreturn]] void Refuse(int, std::string) override { __builtin_trap(); }  // never asked
};

// The column beside the plane: headings and lines of text, one under another.
class Column {
 public:
  // The first heading has its baseline at 62 + 10 + 19 = 91, and the line after it at 91 + 2 + 19
  // = 112.
  void Heading(const std::string& text) {
    y_ += 10;
    Text(text, "font-weight=\"bold\" font-size=\"17\"");
    y_ += 2;
  }
  // Wrapping comes before escaping, so an ampersand counts as one character and no entity is
  // broken across lines. The attributes go into the tag unescaped and must be valid markup.
  void Line(const std::string& text, const char* attributes = "") {
    for (const std::string& line : Wrapped(text, kColumnCharacters)) Text(line, attributes);
  }
  // A legend entry: its mark drawn by `mark` in a box of 36 by 16 pixels at (x, y), then its name.
  void Entry(const std::string& mark, const std::string& name) {
    // Names start 46 pixels into the column, so they get 6 characters fewer than its other lines.
    const std::vector<std::string> lines = Wrapped(name, kColumnCharacters - 6);
    // The mark is placed before the loop moves y_: its box begins 4 pixels below the previous
    // baseline and the name's first baseline lies at 19, which sets them side by side. The mark is
    // SVG and goes in unescaped.
    out_ += "<g class=\"legend-entry\"><g transform=\"translate(" + std::to_string(kColumn) + "," +
            std::to_string(y_ + 4) + ")\">" + mark + "</g>";
    for (const std::string& line : lines) {
      y_ += 19;
      out_ += "<text x=\"" + std::to_string(kColumn + 46) + "\" y=\"" + std::to_string(y_) + "\">" +
              Escaped(line) + "</text>";
    }
    out_ += "</g>\n";
    y_ += 3;
  }
  const std::string& Text() const { return out_; }

 private:
  // Moves down before drawing, so y_ is the baseline of the line just written.
  void Text(const std::string& line, const char* attributes) {
    y_ += 19;
    out_ += "<text x=\"" + std::to_string(kColumn) + "\" y=\"" + std::to_string(y_) + "\" " +
            attributes + ">" + Escaped(line) + "</text>\n";
  }
  std::string out_;
  int y_ = kTop - 22;
};

std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
  return out;
}

// Returned unescaped; Picture escapes the whole sentence that contains it.
std::string ConstraintsText() {
  std::vector<std::string> parts;
  for (const std::string_view c : problem::kConstraintTexts) parts.emplace_back(c);
  return Joined(parts, ", ");
}

// The marks of the legend, drawn in its 36 by 16 box as on the plane.
std::string LineMark(const char* colour, const char* width, const char* dashes = nullptr) {
  // The line runs at half the height of the box. A null dash pattern leaves it solid.
  return std::string("<path d=\"M2 8H34\" fill=\"none\" stroke=\"") + colour +
         "\" stroke-width=\"" + width + "\"" +
         (dashes ? std::string(" stroke-dasharray=\"") + dashes + "\"" : "") + "/>";
}

// The run's inputs are taken by value because they may be filled in here from the record.
std::string Picture(const BlockRecord& record, const RunEnding& ending, PictureRun start) {
  const size_t kept = record.KeptCount();
  // A count of zero means the caller gave no inputs; they are then read from the first kept block.
  // With no block either, n stays zero and the column says that there are no inputs.
  if (start.variableCount == 0 && kept > 0) {
    const BlockSnapshot first = record.Block(0);
    start.variableCount = record.VariableCount();
    start.start = first.point;
    start.step = first.event.step;
  }
  const int n = start.variableCount;
  // A finished ending alone is not enough: the point and value shown as the result come from the
  // last kept block.
  const bool finished = ending.kind == RunEnding::Kind::kFinished && kept > 0;
  // After the last block its base point is the point found.
  const BlockSnapshot lastBlock = kept > 0 ? record.Block(kept - 1) : BlockSnapshot();
  const SearchBlock& last = lastBlock.event;
  const Point& foundPoint = lastBlock.basePoint;
  const bool feasible = finished && problem::Feasible(foundPoint);

  const std::string title = words::Say("picture.title");
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(kPictureWidth) + "\" height=\"" + std::to_string(kPictureHeight) +
      "\" viewBox=\"0 0 " + std::to_string(kPictureWidth) + " " + std::to_string(kPictureHeight) +
      "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"15\">\n<title>" + title +
      "</title>\n<desc>" +
      Escaped(view_text::Ending(ending, feasible) + " " + view_text::Thinning(record)) +
      "</desc>\n";
  // The clip rectangle starts at 0,0 and so matches the plane's own translated frame. The legend's
  // outside mark refers to the hatch by its id, so the two must change together.
  out += "<defs><clipPath id=\"plane-clip\"><rect width=\"" + std::to_string(plane::kWidth) +
         "\" height=\"" + std::to_string(plane::kHeight) +
         "\"/></clipPath><pattern id=\"hatch\" width=\"10\" height=\"10\" "
         "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><rect width=\"10\" "
         "height=\"10\" fill=\"" +
         std::string(kOutside) + "\"/><path d=\"M0 0V10\" stroke=\"" + kHatch +
         "\" stroke-width=\"1.5\"/></pattern></defs>\n";
  // SVG paints in document order, so the white background has to come before everything else.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"" + std::to_string(kLeft) +
         "\" y=\"32\" font-size=\"22\" font-weight=\"bold\">" + title + "</text>\n";
  out += "<text x=\"" + std::to_string(kLeft) + "\" y=\"60\" font-size=\"16\">" +
         Escaped(words::Say("picture.problem", {{"value", problem::kValueText},
                                                {"constraints", ConstraintsText()},
                                                {"penalty", ReadingForm(kPenalty)}})) +
         "</text>\n";

  // The plane, in its own frame.
  const bool graph = n == 1;
  // With one variable the plane shows a graph, otherwise contours. The result also tells the
  // legend whether patterns and returns were drawn and how many contours have labels.
  const PlaneDrawing drawn = DrawPlane(record, lastBlock, graph, finished);
  out += "<g id=\"plane\" transform=\"translate(" + std::to_string(kLeft) + "," +
         std::to_string(kTop) + ")\">\n" + drawn.svg + "</g>\n";

  // The column: the inputs, the result, the legend.
  Column column;
  column.Heading(words::Say("heading.inputs"));
  if (n > 0) {
    column.Line(words::Say("picture.count", {{"count", std::to_string(n)}}));
    std::vector<std::string> coordinates;
    // Coordinates in a Point are numbered from 1, unlike those of kMinimumPoint below.
    for (int i = 1; i <= n; ++i) {
      coordinates.push_back("x" + std::to_string(i) + " = " + ReaderText(start.start[i]));
    }
    column.Line(words::Say("picture.start", {{"coordinates", Joined(coordinates, ", ")}}));
    column.Line(words::Say("picture.step", {{"step", ReaderText(start.step)}}));
  } else {
    column.Line(words::Say("picture.noInputs"));
  }
  column.Heading(words::Say("heading.result"));
  if (finished) {
    // The last block's figures are put back into the form WriteReport takes, so the column repeats
    // the report's own wording instead of composing a second version.
    SearchData result;
    result.variableCount = static_cast<int16_t>(n);
    result.patternPoint = foundPoint;
    result.baseValue = last.baseValue;
    result.evaluationCount = last.evaluations;
    ReportLines report;
    WriteReport(result, report);
    for (const std::string& line : report.lines) column.Line(line);
    if (!feasible) {
      column.Line(words::Say("picture.infeasible", {{"penalty", ReadingForm(kPenalty)}}));
    } else if (n >= 2) {
      // Compared only for a feasible point with at least two variables, since the known minimum is
      // given here by two coordinates. Offsets of 0.3 and 0.4 give a distance of 0.5; further
      // coordinates do not count. The difference in value keeps its sign.
      const double d1 = RealToDouble(foundPoint[1]) - problem::kMinimumPoint[0];
      const double d2 = RealToDouble(foundPoint[2]) - problem::kMinimumPoint[1];
      const std::string minimum = "(" + ReadingForm(problem::kMinimumPoint[0]) + ", " +
                                  ReadingForm(problem::kMinimumPoint[1]) + ")";
      const std::string value = ReadingForm(problem::kMinimumValue);
      column.Line(words::Say(
          "picture.distance",
          {{"minimum", minimum},
           {"value", value},
           {"distance", ReadingForm(std::hypot(d1, d2))},
           {"difference", ReadingForm(RealToDouble(last.baseValue) - problem::kMinimumValue)}}));
    }
  } else if (ending.kind == RunEnding::Kind::kRunError) {
    column.Line(words::Say("picture.overflow", {{"error", std::to_string(ending.errorNumber)}}));
    // The explanation as standard error gives it, without the program's name before it.
    std::string_view explanation = start.explanation;
    // The prefix has 10 characters. Only the view is shortened, and an explanation without the
    // prefix is shown whole.
    if (explanation.starts_with("hjsearch: ")) explanation.remove_prefix(10);
    if (!explanation.empty())
      column.Line(words::Say("picture.cause", {{"explanation", explanation}}));
    column.Line(words::Say("picture.noMinimum"));
  } else {
    // Reached by the other endings, and also by a finished one whose record kept no block.
    column.Line(view_text::Ending(ending));
    column.Line(words::Say("picture.noMinimum"));
  }
  // Names the variables beyond those the value depends on. If kValueCoordinates were 2, n = 3
  // would take the singular text with x3, and n = 5 the plural with x3 and x5.
  if (n > problem::kValueCoordinates) {
    const std::string first = "x" + std::to_string(problem::kValueCoordinates + 1);
    column.Line(words::Say(n == problem::kValueCoordinates + 1 ? "picture.unusedVariable"
                                                               : "picture.unusedVariables",
                           {{"first", first}, {"last", "x" + std::to_string(n)}}));
  }
  if (record.Thinned()) column.Line(view_text::Thinning(record));

  column.Heading(words::Say("picture.legend"));
  // The marks of the search path are explained only if there is a path, and patterns and returns
  // only if the plane shows them.
  if (kept > 0) {
    column.Entry(
        std::string("<rect x=\"13\" y=\"3\" width=\"10\" height=\"10\" fill=\"") + kStart + "\"/>",
        words::Say("kind.start"));
    column.Entry(LineMark(kProbe, "1") + "<path d=\"M16.5 6.5h3v3h-3z\" fill=\"" + kPoint + "\"/>",
                 words::Say("picture.markProbes"));
    if (drawn.patterns) {
      column.Entry(LineMark(kPattern, "2") +
                       "<path d=\"M26 4L34 8L26 12\" fill=\"none\" stroke=\"" + kPattern +
                       "\" stroke-width=\"2\"/>",
                   words::Say("kind.pattern"));
    }
    if (drawn.returns) {
      column.Entry(LineMark(kReturn, "1.5", "5 4"), words::Say("kind.return"));
    }
    if (finished) {
      // The same diamond stands for either outcome; only its name tells a feasible end from an
      // infeasible one.
      column.Entry(std::string("<polygon points=\"18,1 25,8 18,15 11,8\" fill=\"none\" stroke=\"") +
                       kFound + "\" stroke-width=\"2.5\"/>",
                   words::Say(feasible ? "picture.markFound" : "picture.markStopped"));
    }
  }
  if (graph) {
    column.Entry(LineMark(kCurve, "1.5"), words::Say("mark.curve"));
  } else {
    column.Entry(
        LineMark(kContour, "1"),
        words::Say("picture.markContours", {{"count", std::to_string(drawn.labelledContours)}}));
  }
  column.Entry(LineMark(kBoundary, "1.5"), words::Say("mark.boundary"));
  column.Entry("<rect x=\"2\" y=\"0\" width=\"32\" height=\"16\" fill=\"url(#hatch)\" stroke=\"" +
                   std::string(kHatch) + "\"/>",
               words::Say("picture.markOutside", {{"penalty", ReadingForm(kPenalty)}}));
  // Added after the last entry, because the column collects its markup separately until then.
  out += "<g id=\"column\">\n" + column.Text() + "</g>\n";
  return out + "</svg>\n";
}

}  // namespace
}  // namespace hj::picture

namespace hj {

// Returns true only if every byte was accepted and flushed. Buffered output can fail as late as
// the flush, so a full count from fwrite does not settle it. On failure part of the picture may
// already be written; the stream stays open for the caller.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, const PictureRun& start,
                  std::FILE* out) {
  const std::string text = picture::Picture(record, ending, start);
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

// For callers with only the record: the empty run makes Picture take the inputs from the first
// kept block.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  return WritePicture(record, ending, PictureRun{}, out);
}

}  // namespace hj
