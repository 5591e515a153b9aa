#include "searchview/picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/explanation.h"
#include "numtext/numtext.h"
#include "numtext/reading_form.h"
#include "optim/search.h"
#include "optim/test_problem.h"
#include "searchview/line_plot.h"
#include "searchview/plane.h"
#include "searchview/view_text.h"

namespace hj {
namespace {

constexpr double kLimit = 1e6;  // pixel coordinates are kept in a range every renderer draws

// The picture's frame: the plane of plane::kWidth by plane::kHeight pixels at (kLeft, kTop), the
// axes' labels around it, and the column of texts and the legend on its right.
constexpr int kLeft = 90;
constexpr int kTop = 84;
constexpr int kColumn = kLeft + plane::kWidth + 30;
constexpr int kPictureWidth = kColumn + 370;
constexpr int kPictureHeight = kTop + plane::kHeight + 60;
constexpr size_t kColumnCharacters = 40;  // a line of the column, at 15 px

// The colours, each with a contrast of at least 3:1 against the white of the region and the
// pale shading outside it (tested): lines a projector still shows.
constexpr const char* kOutside = "#f4e1e1";  // the shading outside the region, under its hatching
constexpr const char* kHatch = "#9a2a2a";
constexpr const char* kContour = "#2f6688";
constexpr const char* kBoundary = "#b71c1c";
constexpr const char* kProbe = "#555555";
constexpr const char* kPattern = "#b35900";
constexpr const char* kReturn = "#7a3fc0";
constexpr const char* kPoint = "#333333";
constexpr const char* kStart = "#007a00";
constexpr const char* kFound = "#0050ff";
constexpr const char* kCurve = "#1a1a1a";

double Clamp(double v) {
  return std::clamp(v, -kLimit, kLimit);
}

bool Visible(double x0, double y0, double x1, double y1) {
  return !((x0 < 0 && x1 < 0) || (x0 > plane::kWidth && x1 > plane::kWidth) || (y0 < 0 && y1 < 0) ||
           (y0 > plane::kHeight && y1 > plane::kHeight));
}

// A path's data, with coordinates to a hundredth of a pixel; a segment that rounds to nothing
// is left out, so a path of a million tiny steps stays small.
class PathData {
 public:
  void Segment(double x0, double y0, double x1, double y1) {
    const long a = std::lround(x0 * 100), b = std::lround(y0 * 100);
    const long c = std::lround(x1 * 100), d = std::lround(y1 * 100);
    if (a == c && b == d) return;
    if (!(a == lastX_ && b == lastY_)) Add('M', a, b);
    Add('L', c, d);
    lastX_ = c;
    lastY_ = d;
  }
  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

 private:
  void Add(char command, long x, long y) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%c%.2f %.2f", command, x / 100.0, y / 100.0);
    text_ += buffer;
  }
  std::string text_;
  long lastX_ = LONG_MIN, lastY_ = LONG_MIN;
};

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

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

// The shortest decimal text that the program reads back as the same Real: the input as a
// teacher would have typed it ("13.1899", "1E-5"), whatever the Real's binary digits.
std::string TypedForm(Real value) {
  const double exact = RealToDouble(value);
  for (int digits = 1; digits <= 17; ++digits) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, exact);
    std::string text = buffer;
    const size_t e = text.find('e');
    if (e != std::string::npos) {  // "1e-05" as "1E-5"
      std::string exponent = text.substr(e + 1);
      const bool negative = exponent[0] == '-';
      exponent.erase(0, exponent.find_first_not_of("+-0"));
      text = text.substr(0, e) + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
    }
    const std::optional<Real> read = ParseReal(text);
    if (read && *read == value) return text;
  }
  return ShortestText(exact);
}

// The characters of UTF-8 text, for wrapping.
size_t Characters(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

// The text in lines of at most `width` characters, broken at spaces.
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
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
    while (line.empty() && Characters(word) > width) {
      size_t cut = 0;
      for (size_t count = 0; cut < word.size(); ++cut) {
        if ((static_cast<unsigned char>(word[cut]) & 0xc0) != 0x80 && count++ == cutWidth) break;
      }
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The report's lines as the program writes them after a finished search.
class ReportLines final : public DialogueHost {
 public:
  std::vector<std::string> lines;
  void Line(std::string_view text) override {
    if (!text.empty()) lines.emplace_back(text);
  }
  [[noreturn]] void Refuse(int, std::string) override { __builtin_trap(); }  // never asked
};

// The column beside the plane: headings and lines of text, one under another.
class Column {
 public:
  void Heading(const std::string& text) {
    y_ += 10;
    Text(text, "font-weight=\"bold\" font-size=\"17\"");
    y_ += 2;
  }
  void Line(const std::string& text, const char* attributes = "") {
    for (const std::string& line : Wrapped(text, kColumnCharacters)) Text(line, attributes);
  }
  // A legend entry: its mark drawn by `mark` in a box of 36 by 16 pixels at (x, y), then its name.
  void Entry(const std::string& mark, const std::string& name) {
    const std::vector<std::string> lines = Wrapped(name, kColumnCharacters - 6);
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

std::string ConstraintsText() {
  std::vector<std::string> parts;
  for (const std::string_view c : problem::kConstraintTexts) parts.emplace_back(c);
  return Joined(parts, ", ");
}

// The marks of the legend, drawn in its 36 by 16 box as on the plane.
std::string LineMark(const char* colour, const char* width, const char* dashes = nullptr) {
  return std::string("<path d=\"M2 8H34\" fill=\"none\" stroke=\"") + colour +
         "\" stroke-width=\"" + width + "\"" +
         (dashes ? std::string(" stroke-dasharray=\"") + dashes + "\"" : "") + "/>";
}

// How the plane maps a point of the run: the plane of x1 and x2, or with one variable the graph
// of f along x1 (x2 = 0) over the same width of x1.
struct Mapping {
  plane::View view;
  bool graph = false;
  line::View line;
  double X(double x1) const { return Clamp(view.X(x1)); }
  double Y(const Point& p) const {
    if (graph) return line::YAlong(line, RealToDouble(p[1]));
    return Clamp(view.Y(RealToDouble(p[2])));
  }
};

std::string Picture(const BlockRecord& record, const RunEnding& ending, PictureRun start) {
  const size_t kept = record.KeptCount();
  if (start.variableCount == 0 && kept > 0) {
    const BlockSnapshot first = record.Block(0);
    start.variableCount = record.VariableCount();
    start.start = first.point;
    start.step = first.event.step;
  }
  const int n = start.variableCount;
  const bool finished = ending.kind == RunEnding::Kind::kFinished && kept > 0;
  // After the last block its base point is the point found.
  const BlockSnapshot lastBlock = kept > 0 ? record.Block(kept - 1) : BlockSnapshot();
  const SearchBlock& last = lastBlock.event;
  const Point& foundPoint = lastBlock.basePoint;
  const bool feasible = finished && problem::Feasible(foundPoint);

  Mapping map;
  map.view = plane::WholePathView(record);
  map.graph = n == 1;
  if (map.graph) {
    map.line = line::Fitted(map.view.cx, map.view.width, plane::kWidth, plane::kHeight);
  }

  const std::string title = "Модифицированный метод Хука-Дживса: путь поиска";
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(kPictureWidth) + "\" height=\"" + std::to_string(kPictureHeight) +
      "\" viewBox=\"0 0 " + std::to_string(kPictureWidth) + " " + std::to_string(kPictureHeight) +
      "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"15\">\n<title>" + title +
      "</title>\n<desc>" + Escaped(view_text::Ending(ending) + " " + view_text::Thinning(record)) +
      "</desc>\n";
  out += "<defs><clipPath id=\"plane-clip\"><rect width=\"" + std::to_string(plane::kWidth) +
         "\" height=\"" + std::to_string(plane::kHeight) +
         "\"/></clipPath><pattern id=\"hatch\" width=\"10\" height=\"10\" "
         "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><rect width=\"10\" "
         "height=\"10\" fill=\"" +
         std::string(kOutside) + "\"/><path d=\"M0 0V10\" stroke=\"" + kHatch +
         "\" stroke-width=\"1.5\"/></pattern></defs>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"" + std::to_string(kLeft) +
         "\" y=\"32\" font-size=\"22\" font-weight=\"bold\">" + title + "</text>\n";
  out += "<text x=\"" + std::to_string(kLeft) + "\" y=\"60\" font-size=\"16\">" +
         Escaped("Минимизируется f = " + std::string(problem::kValueText) + " при " +
                 ConstraintsText() + "; вне этой области f заменяется штрафом " +
                 ReadingForm(kPenalty) + ".") +
         "</text>\n";

  // The plane, in its own frame.
  out += "<g id=\"plane\" transform=\"translate(" + std::to_string(kLeft) + "," +
         std::to_string(kTop) + ")\">\n<g clip-path=\"url(#plane-clip)\">\n";
  out += "<rect id=\"outside\" width=\"" + std::to_string(plane::kWidth) + "\" height=\"" +
         std::to_string(plane::kHeight) + "\" fill=\"url(#hatch)\"/>\n";
  int labelledContours = 0;
  if (map.graph) {
    // On the line x2 = 0 the region is a stretch of x1: white, the rest left hatched.
    const line::Outside outside = line::OutsideRegion(map.line);
    if (outside.inside[1] > outside.inside[0]) {
      out += "<rect id=\"region\" fill=\"#ffffff\" x=\"" + Number(outside.inside[0]) +
             "\" width=\"" + Number(outside.inside[1] - outside.inside[0]) + "\" height=\"" +
             std::to_string(plane::kHeight) + "\"/>\n";
    }
    PathData curve;
    const std::vector<std::array<double, 2>> vertices = line::Curve(map.line);
    for (size_t i = 1; i < vertices.size(); ++i) {
      curve.Segment(vertices[i - 1][0], vertices[i - 1][1], vertices[i][0], vertices[i][1]);
    }
    out += "<path id=\"curve\" fill=\"none\" stroke=\"" + std::string(kCurve) +
           "\" stroke-width=\"1.5\" d=\"" + curve.Text() + "\"/>\n";
    PathData edges;
    for (const double x : outside.edges) edges.Segment(x, 0, x, plane::kHeight);
    if (!edges.Empty()) {
      out += "<path id=\"boundaries\" fill=\"none\" stroke=\"" + std::string(kBoundary) +
             "\" stroke-width=\"1.5\" d=\"" + edges.Text() + "\"/>\n";
    }
  } else {
    const plane::Region region = plane::FeasibleRegion(map.view);
    if (region.feasible.size() > 2) {
      out += "<polygon id=\"region\" fill=\"#ffffff\" points=\"";
      for (size_t i = 0; i < region.feasible.size(); ++i) {
        if (i) out += ' ';
        out += Number(region.feasible[i][0]) + "," + Number(region.feasible[i][1]);
      }
      out += "\"/>\n";
    }
    std::vector<double> levels;
    const auto lines =
        plane::ContourLines(map.view, kept > 0 ? RealToDouble(last.baseValue) : -1, &levels);
    PathData contours;
    std::string labels;
    for (const auto& line : lines) {
      for (const plane::Segment& s : line) contours.Segment(s.x0, s.y0, s.x1, s.y1);
    }
    for (const plane::Label& label : plane::ContourLabels(map.view, lines)) {
      ++labelledContours;
      labels += "<text x=\"" + Number(label.x) + "\" y=\"" + Number(label.y + 5) + "\">" +
                Escaped(ReadingForm(levels[label.line])) + "</text>";
    }
    out += "<path id=\"contours\" fill=\"none\" stroke=\"" + std::string(kContour) +
           "\" stroke-width=\"1\" d=\"" + contours.Text() + "\"/>\n";
    out += "<g id=\"contour-labels\" font-size=\"13\" fill=\"" + std::string(kContour) +
           "\" text-anchor=\"middle\" stroke=\"#ffffff\" stroke-width=\"4\" "
           "paint-order=\"stroke\">" +
           labels + "</g>\n";
    PathData boundaries;
    for (const plane::Segment& s : region.boundaries) boundaries.Segment(s.x0, s.y0, s.x1, s.y1);
    out += "<path id=\"boundaries\" fill=\"none\" stroke=\"" + std::string(kBoundary) +
           "\" stroke-width=\"1.5\" d=\"" + boundaries.Text() + "\"/>\n";
  }

  // The path.
  PathData probes, patterns, returns;
  std::set<std::pair<long, long>> dots;
  std::string dotPath;
  double startX = 0, startY = 0;
  if (kept > 0) {
    const Point startPoint = record.Block(0).point;
    startX = map.X(RealToDouble(startPoint[1]));
    startY = map.Y(startPoint);
    double lastX = startX, lastY = startY;
    for (size_t i = 0; i < kept; ++i) {
      const BlockSnapshot snapshot = record.Block(i);
      const SearchBlock& block = snapshot.event;
      if (!block.point) continue;
      const Point &point = snapshot.point, &base = snapshot.basePoint;
      const double px = map.X(RealToDouble(point[1])), py = map.Y(point);
      if (block.kind == BlockKind::kPatternMove) {
        const double bx = map.X(RealToDouble(base[1])), by = map.Y(base);
        if (Visible(bx, by, px, py)) {
          patterns.Segment(bx, by, px, py);
          const double length = std::hypot(px - bx, py - by);
          if (length >= 8) {
            const double ux = (px - bx) / length, uy = (py - by) / length;
            patterns.Segment(px - 8 * ux + 4 * uy, py - 8 * uy - 4 * ux, px, py);
            patterns.Segment(px, py, px - 8 * ux - 4 * uy, py - 8 * uy + 4 * ux);
          }
        }
      } else if (block.kind == BlockKind::kReturnToBase) {
        if (Visible(lastX, lastY, px, py)) returns.Segment(lastX, lastY, px, py);
      } else if (block.kind == BlockKind::kProbe && Visible(lastX, lastY, px, py)) {
        probes.Segment(lastX, lastY, px, py);
      }
      // One dot for each half pixel that holds a point.
      if (px >= -2 && px <= plane::kWidth + 2 && py >= -2 && py <= plane::kHeight + 2 &&
          dots.emplace(std::lround(px * 2), std::lround(py * 2)).second) {
        dotPath += "M" + Number(px - 1.5) + " " + Number(py - 1.5) + "h3v3h-3z";
      }
      lastX = px;
      lastY = py;
    }
    out += "<path id=\"probes\" fill=\"none\" stroke=\"" + std::string(kProbe) +
           "\" stroke-width=\"1\" d=\"" + probes.Text() + "\"/>\n";
    out += "<path id=\"patterns\" fill=\"none\" stroke=\"" + std::string(kPattern) +
           "\" stroke-width=\"2\" d=\"" + patterns.Text() + "\"/>\n";
    out += "<path id=\"returns\" fill=\"none\" stroke=\"" + std::string(kReturn) +
           "\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\" d=\"" + returns.Text() + "\"/>\n";
    out += "<path id=\"points\" fill=\"" + std::string(kPoint) + "\" d=\"" + dotPath + "\"/>\n";
    out += "<rect id=\"start\" fill=\"" + std::string(kStart) + "\" x=\"" + Number(startX - 5) +
           "\" y=\"" + Number(startY - 5) + "\" width=\"10\" height=\"10\"/>\n";
    if (finished) {
      const double fx = map.X(RealToDouble(foundPoint[1])), fy = map.Y(foundPoint);
      out += "<polygon id=\"found\" fill=\"none\" stroke=\"" + std::string(kFound) +
             "\" stroke-width=\"2.5\" points=\"" + Number(fx) + "," + Number(fy - 8) + " " +
             Number(fx + 8) + "," + Number(fy) + " " + Number(fx) + "," + Number(fy + 8) + " " +
             Number(fx - 8) + "," + Number(fy) + "\"/>\n";
    }
  }
  out += "</g>\n<rect id=\"frame\" fill=\"none\" stroke=\"#000000\" width=\"" +
         std::to_string(plane::kWidth) + "\" height=\"" + std::to_string(plane::kHeight) + "\"/>\n";

  // The axes: ticks with their values below and to the left of the plane.
  const plane::Ticks ticks = plane::AxisTicks(map.view);
  std::string axes = "<g id=\"axes\" font-size=\"14\">";
  for (const double t : ticks.x1) {
    const double x = map.view.X(t);
    axes += "<path d=\"M" + Number(x) + " " + std::to_string(plane::kHeight) +
            "v6\" stroke=\"#000000\"/>"
            "<text x=\"" +
            Number(x) + "\" y=\"" + std::to_string(plane::kHeight + 22) +
            "\" text-anchor=\"middle\">" + Escaped(ReadingForm(t)) + "</text>";
  }
  std::vector<std::pair<double, double>> leftTicks;  // (pixel, value)
  if (map.graph) {
    for (const auto& [y, value] : line::AxisTicks(map.line).values)
      leftTicks.emplace_back(y, value);
  } else {
    for (const double t : ticks.x2) leftTicks.emplace_back(map.view.Y(t), t);
  }
  for (const auto& [y, value] : leftTicks) {
    axes += "<path d=\"M0 " + Number(y) + "h-6\" stroke=\"#000000\"/><text x=\"-9\" y=\"" +
            Number(y + 5) + "\" text-anchor=\"end\">" + Escaped(ReadingForm(value)) + "</text>";
  }
  axes += "<text x=\"" + std::to_string(plane::kWidth) + "\" y=\"" +
          std::to_string(plane::kHeight + 44) +
          "\" text-anchor=\"end\" font-style=\"italic\" font-size=\"16\">x1</text>";
  axes += std::string(
              "<text x=\"-9\" y=\"-10\" text-anchor=\"end\" font-style=\"italic\" "
              "font-size=\"16\">") +
          (map.graph ? "f(x1)" : "x2") + "</text></g>\n";
  out += axes + "</g>\n";

  // The column: the inputs, the result, the legend.
  Column column;
  column.Heading("Исходные данные");
  if (n > 0) {
    column.Line("Число переменных: " + std::to_string(n));
    std::vector<std::string> coordinates;
    for (int i = 1; i <= n; ++i) {
      coordinates.push_back("x" + std::to_string(i) + " = " + TypedForm(start.start[i]));
    }
    column.Line("Начальная точка: " + Joined(coordinates, ", "));
    column.Line("Длина шага: " + TypedForm(start.step));
  } else {
    column.Line("Не известны: поиск не начался.");
  }
  column.Heading("Результат");
  if (finished) {
    SearchData result;
    result.variableCount = static_cast<int16_t>(n);
    result.patternPoint = foundPoint;
    result.baseValue = last.baseValue;
    result.evaluationCount = last.evaluations;
    ReportLines report;
    WriteReport(result, report);
    for (const std::string& line : report.lines) column.Line(line);
    if (!feasible) {
      column.Line(
          "Допустимая точка не найдена: поиск остановился вне области, где значение f "
          "заменяется штрафом " +
          ReadingForm(kPenalty) + ".");
    } else if (n >= 2) {
      const double d1 = RealToDouble(foundPoint[1]) - problem::kMinimumPoint[0];
      const double d2 = RealToDouble(foundPoint[2]) - problem::kMinimumPoint[1];
      column.Line("До точного минимума (3, 1), где f = 44: расстояние |x − (3, 1)| = " +
                  ReadingForm(std::hypot(d1, d2)) + ", разность f − 44 = " +
                  ReadingForm(RealToDouble(last.baseValue) - problem::kMinimumValue) + ".");
    }
  } else if (ending.kind == RunEnding::Kind::kRunError) {
    column.Line(
        "Поиск прерван: число по модулю превысило наибольшее допустимое значение (переполнение, "
        "ошибка " +
        std::to_string(ending.errorNumber) + ").");
    // The explanation as standard error gives it, without the program's name before it.
    std::string_view explanation = start.explanation;
    if (explanation.starts_with("hjsearch: ")) explanation.remove_prefix(10);
    if (!explanation.empty()) column.Line("Причина: " + std::string(explanation));
    column.Line("Точка минимума не найдена.");
  } else {
    column.Line(view_text::Ending(ending));
    column.Line("Точка минимума не найдена.");
  }
  if (n > problem::kValueCoordinates) {
    const std::string first = "x" + std::to_string(problem::kValueCoordinates + 1);
    column.Line(n == problem::kValueCoordinates + 1
                    ? "Переменная " + first + " не входит в f; на рисунке — только x1 и x2."
                    : "Переменные " + first + " … x" + std::to_string(n) +
                          " не входят в f; на рисунке — только x1 и x2.");
  }
  if (record.Thinned()) column.Line(view_text::Thinning(record));

  column.Heading("Условные обозначения");
  if (kept > 0) {
    column.Entry(
        std::string("<rect x=\"13\" y=\"3\" width=\"10\" height=\"10\" fill=\"") + kStart + "\"/>",
        "начальная точка");
    column.Entry(LineMark(kProbe, "1") + "<path d=\"M16.5 6.5h3v3h-3z\" fill=\"" + kPoint + "\"/>",
                 "пробные шаги и принятые точки");
    if (!patterns.Empty()) {
      column.Entry(LineMark(kPattern, "2") +
                       "<path d=\"M26 4L34 8L26 12\" fill=\"none\" stroke=\"" + kPattern +
                       "\" stroke-width=\"2\"/>",
                   "поиск по образцу");
    }
    if (!returns.Empty()) {
      column.Entry(LineMark(kReturn, "1.5", "5 4"), "замена базисной точки (возврат к ней)");
    }
    if (finished) {
      column.Entry(std::string("<polygon points=\"18,1 25,8 18,15 11,8\" fill=\"none\" stroke=\"") +
                       kFound + "\" stroke-width=\"2.5\"/>",
                   feasible ? "найденная точка минимума" : "точка, где поиск остановился");
    }
  }
  if (map.graph) {
    column.Entry(LineMark(kCurve, "1.5"), "график f по x1 (x2 = 0)");
  } else {
    column.Entry(LineMark(kContour, "1"), "линии уровня f, " + std::to_string(labelledContours) +
                                              " с подписанными значениями");
  }
  column.Entry(LineMark(kBoundary, "1.5"), "граница допустимой области");
  column.Entry("<rect x=\"2\" y=\"0\" width=\"32\" height=\"16\" fill=\"url(#hatch)\" stroke=\"" +
                   std::string(kHatch) + "\"/>",
               "вне области: значение f заменяется штрафом " + ReadingForm(kPenalty));
  out += "<g id=\"column\">\n" + column.Text() + "</g>\n";
  return out + "</svg>\n";
}

}  // namespace

bool WritePicture(const BlockRecord& record, const RunEnding& ending, const PictureRun& start,
                  std::FILE* out) {
  const std::string text = Picture(record, ending, start);
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  return WritePicture(record, ending, PictureRun{}, out);
}

}  // namespace hj
