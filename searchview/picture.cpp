#include "searchview/picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "searchview/plane.h"
#include "searchview/view_text.h"

namespace hj {
namespace {

constexpr double kLimit = 1e6;  // pixel coordinates are kept in a range every renderer draws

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

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Picture(const BlockRecord& record, const RunEnding& ending) {
  const plane::View view = plane::WholePathView(record);
  const size_t kept = record.KeptCount();
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(plane::kWidth) + "\" height=\"" + std::to_string(plane::kHeight) +
      "\" viewBox=\"0 0 " + std::to_string(plane::kWidth) + " " + std::to_string(plane::kHeight) +
      "\">\n<title>Модифицированный метод Хука-Дживса: путь поиска</title>\n<desc>" +
      Escaped(view_text::Ending(ending) + " " + view_text::Thinning(record)) + "</desc>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#f1dada\"/>\n";

  const plane::Region region = plane::FeasibleRegion(view);
  if (region.feasible.size() > 2) {
    out += "<polygon fill=\"#ffffff\" points=\"";
    for (size_t i = 0; i < region.feasible.size(); ++i) {
      if (i) out += ' ';
      out += Number(region.feasible[i][0]) + "," + Number(region.feasible[i][1]);
    }
    out += "\"/>\n";
  }

  Point point, base;
  double foundValue = -1;
  if (kept > 0) {
    foundValue = RealToDouble(record.Block(kept - 1, point, base).baseValue);
  }
  PathData contours;
  for (const auto& level : plane::ContourLines(view, foundValue)) {
    for (const plane::Segment& s : level) contours.Segment(s.x0, s.y0, s.x1, s.y1);
  }
  out +=
      "<path fill=\"none\" stroke=\"#9cb6d3\" stroke-width=\"1\" d=\"" + contours.Text() + "\"/>\n";
  PathData boundaries;
  for (const plane::Segment& s : region.boundaries) boundaries.Segment(s.x0, s.y0, s.x1, s.y1);
  out += "<path fill=\"none\" stroke=\"#bb2222\" stroke-width=\"1.5\" d=\"" + boundaries.Text() +
         "\"/>\n";
  if (kept == 0) return out + "</svg>\n";

  const bool twoOrMore = record.VariableCount() >= 2;
  auto x = [&](const Point& p) { return Clamp(view.X(RealToDouble(p[1]))); };
  auto y = [&](const Point& p) { return Clamp(view.Y(twoOrMore ? RealToDouble(p[2]) : 0.0)); };
  PathData probes, patterns, returns;
  std::set<std::pair<long, long>> dots;
  std::string dotPath;
  record.Block(0, point, base);
  const double startX = x(point), startY = y(point);
  double lastX = startX, lastY = startY;
  for (size_t i = 0; i < kept; ++i) {
    const SearchBlock block = record.Block(i, point, base);
    if (!block.point) continue;
    const double px = x(point), py = y(point);
    if (block.kind == BlockKind::kPatternMove) {
      const double bx = x(base), by = y(base);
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
  out +=
      "<path fill=\"none\" stroke=\"#666666\" stroke-width=\"1\" d=\"" + probes.Text() + "\"/>\n";
  out +=
      "<path fill=\"none\" stroke=\"#e07b00\" stroke-width=\"2\" d=\"" + patterns.Text() + "\"/>\n";
  out +=
      "<path fill=\"none\" stroke=\"#7a3fc0\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\" "
      "d=\"" +
      returns.Text() + "\"/>\n";
  out += "<path fill=\"#333333\" d=\"" + dotPath + "\"/>\n";
  out += "<rect fill=\"#009900\" x=\"" + Number(startX - 5) + "\" y=\"" + Number(startY - 5) +
         "\" width=\"10\" height=\"10\"/>\n";
  record.Block(kept - 1, point, base);
  const double fx = x(base), fy = y(base);
  out += "<polygon fill=\"none\" stroke=\"#0050ff\" stroke-width=\"2.5\" points=\"" + Number(fx) +
         "," + Number(fy - 8) + " " + Number(fx + 8) + "," + Number(fy) + " " + Number(fx) + "," +
         Number(fy + 8) + " " + Number(fx - 8) + "," + Number(fy) + "\"/>\n";
  return out + "</svg>\n";
}

}  // namespace

bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out) {
  const std::string text = Picture(record, ending);
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace hj
