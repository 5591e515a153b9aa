// The picture's plane: the contour map of f with the region and its boundary, or with one variable
// the graph of f along x1; the path of the kept blocks over it; its axes with their ticks.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numtext/reading_form.h"
#include "optim/search.h"
#include "searchview/line_plot.h"
#include "searchview/picture_parts.h"
#include "searchview/plane.h"

namespace hj::picture {
namespace {

constexpr double kLimit = 1e6;  // pixel coordinates are kept in a range every renderer draws

// Held to a million pixels, the hundredths that PathData forms stay within 1e8, which fits even a
// 32-bit long.
double Clamp(double v) {
  return std::clamp(v, -kLimit, kLimit);
}

// Rejects a segment only when both ends lie beyond the same edge, so it may accept one that misses
// the plane: (-10, 5) to (5, -10) passes outside the corner yet counts as visible. The clip path
// on the plane's group hides such a line; the test here just keeps far-off segments out of the
// file.
bool Visible(double x0, double y0, double x1, double y1) {
  return !((x0 < 0 && x1 < 0) || (x0 > plane::kWidth && x1 > plane::kWidth) || (y0 < 0 && y1 < 0) ||
           (y0 > plane::kHeight && y1 > plane::kHeight));
}

// A path's data, with coordinates to a hundredth of a pixel; a segment that rounds to nothing
// is left out, so a path of a million tiny steps stays small.
class PathData {
 public:
  // Works on absolute coordinates rounded to whole hundredths, so tiny steps are not lost as they
  // add up: going from 0 to 0.005 in steps of 0.001, the first four round to nothing and the fifth
  // writes a line to 0.01. A segment that starts where the last one ended needs no new M, so a
  // chain of segments becomes one joined line.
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
    // The extreme values of a 64-bit long print as at most 21 characters each, so the two numbers,
    // the command and the space take 44 and the buffer holds them.
    std::snprintf(buffer, sizeof buffer, "%c%.2f %.2f", command, x / 100.0, y / 100.0);
    text_ += buffer;
  }
  std::string text_;
  // A position that no drawn coordinate takes, so the first segment begins with an M, as SVG path
  // data must.
  long lastX_ = LONG_MIN, lastY_ = LONG_MIN;
};

// How the plane maps a point of the run: the plane of x1 and x2, or with one variable the graph
// of f along x1 (x2 = 0) over the same width of x1.
struct Mapping {
  // Gives the horizontal scale in both modes; `line` is filled in and read only when `graph` is
  // set.
  plane::View view;
  bool graph = false;
  line::View line;
  double X(double x1) const { return Clamp(view.X(x1)); }
  double Y(const Point& p) const {
    // The height comes from x1 alone here; p[2] is not read. Coordinates of a Point are counted
    // from 1.
    if (graph) return line::YAlong(line, RealToDouble(p[1]));
    return Clamp(view.Y(RealToDouble(p[2])));
  }
};

}  // namespace

// SVG paints in the order written, so the order of the appends is the stacking order: hatching,
// white region, curve or contours, path, start, found point. With no kept block, neither the path
// nor its marks are drawn and `lastBlock` does not influence the drawing, even if `finished` is
// true.
PlaneDrawing DrawPlane(const BlockRecord& record, const BlockSnapshot& lastBlock, bool graph,
                       bool finished) {
  const size_t kept = record.KeptCount();
  const SearchBlock& last = lastBlock.event;
  const Point& foundPoint = lastBlock.basePoint;
  Mapping map;
  map.view = plane::WholePathView(record);
  map.graph = graph;
  if (map.graph) {
    // Takes the centre and width of the view, so that the curve lies on the same x pixels as the
    // path points, which go through view.X.
    map.line = line::Fitted(map.view.cx, map.view.width, plane::kWidth, plane::kHeight);
  }

  std::string out = "<g clip-path=\"url(#plane-clip)\">\n";
  // The hatching covers the whole plane first and the region is painted white over it. With no
  // region to paint, the plane stays hatched throughout.
  out += "<rect id=\"outside\" width=\"" + std::to_string(plane::kWidth) + "\" height=\"" +
         std::to_string(plane::kHeight) + "\" fill=\"url(#hatch)\"/>\n";
  int labelledContours = 0;
  if (map.graph) {
    // On the line x2 = 0 the region is a stretch of x1: white, the rest left hatched.
    const line::Outside outside = line::OutsideRegion(map.line);
    // A stretch without width gets no rectangle; a negative width would be an error in SVG.
    if (outside.inside[1] > outside.inside[0]) {
      out += "<rect id=\"region\" fill=\"#ffffff\" x=\"" + Number(outside.inside[0]) +
             "\" width=\"" + Number(outside.inside[1] - outside.inside[0]) + "\" height=\"" +
             std::to_string(plane::kHeight) + "\"/>\n";
    }
    PathData curve;
    const std::vector<std::array<double, 2>> vertices = line::Curve(map.line);
    // Starts at 1 because each step joins a vertex to the one before it; with fewer than two
    // vertices the path data stays empty.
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
    // Fewer than three corners enclose no area.
    if (region.feasible.size() > 2) {
      out += "<polygon id=\"region\" fill=\"#ffffff\" points=\"";
      for (size_t i = 0; i < region.feasible.size(); ++i) {
        if (i) out += ' ';
        out += Number(region.feasible[i][0]) + "," + Number(region.feasible[i][1]);
      }
      out += "\"/>\n";
    }
    std::vector<double> levels;
    // The value found gets a contour of its own when it lies in the view's range. With no kept
    // block there is no such value, and -1 asks for none, since a negative extra level is ignored.
    // `levels` runs parallel to the lines, which lets a label's line index find its value below.
    const auto lines =
        plane::ContourLines(map.view, kept > 0 ? RealToDouble(last.baseValue) : -1, &levels);
    PathData contours;
    std::string labels;
    for (const auto& line : lines) {
      for (const plane::Segment& s : line) contours.Segment(s.x0, s.y0, s.x1, s.y1);
    }
    for (const plane::Label& label : plane::ContourLabels(map.view, lines)) {
      ++labelledContours;
      // In SVG y is the text's baseline, so 5 pixels down roughly centres the 13-pixel digits on
      // the line.
      labels += "<text x=\"" + Number(label.x) + "\" y=\"" + Number(label.y + 5) + "\">" +
                Escaped(ReadingForm(levels[label.line])) + "</text>";
    }
    out += "<path id=\"contours\" fill=\"none\" stroke=\"" + std::string(kContour) +
           "\" stroke-width=\"1\" d=\"" + contours.Text() + "\"/>\n";
    // paint-order puts the white stroke beneath the letters' fill: a halo that keeps the values
    // readable over the contour lines without thinning the letters.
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
  // Keys are pixel coordinates doubled and rounded: x = 10.1 and 10.2 both give 20 and share a
  // dot, while 10.3 gives 21.
  std::set<std::pair<long, long>> dots;
  std::string dotPath;
  double startX = 0, startY = 0;
  if (kept > 0) {
    const Point startPoint = record.Block(0).point;
    startX = map.X(RealToDouble(startPoint[1]));
    startY = map.Y(startPoint);
    // The end of the last block that had a point. Starting at the start point keeps the first line
    // from coming in from a corner of the plane.
    double lastX = startX, lastY = startY;
    for (size_t i = 0; i < kept; ++i) {
      const BlockSnapshot snapshot = record.Block(i);
      const SearchBlock& block = snapshot.event;
      // A block without a point leaves lastX and lastY alone, so the next line still begins at the
      // last point shown.
      if (!block.point) continue;
      const Point &point = snapshot.point, &base = snapshot.basePoint;
      const double px = map.X(RealToDouble(point[1])), py = map.Y(point);
      if (block.kind == BlockKind::kPatternMove) {
        // A pattern move is drawn from its base point, not from the point before it in the record.
        const double bx = map.X(RealToDouble(base[1])), by = map.Y(base);
        if (Visible(bx, by, px, py)) {
          patterns.Segment(bx, by, px, py);
          const double length = std::hypot(px - bx, py - by);
          // An arrowhead 8 pixels long needs a shaft at least that long. For a move from (0, 0) to
          // (100, 0) the barbs run from (92, -4) to the tip and from the tip to (92, 4); drawn in
          // that order they join at the tip as one line.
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
        // A square of 3 pixels centred on the point. Its half width of 1.5 is why points up to 2
        // pixels outside the plane are still accepted.
        dotPath += "M" + Number(px - 1.5) + " " + Number(py - 1.5) + "h3v3h-3z";
      }
      // Updated even when nothing was drawn, so a path that leaves the plane comes back from its
      // true position.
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
    // A run that ended in another way has a last base point but no result, so it gets no diamond.
    // The diamond is unfilled, leaving the dots under it in sight.
    if (finished) {
      const double fx = map.X(RealToDouble(foundPoint[1])), fy = map.Y(foundPoint);
      out += "<polygon id=\"found\" fill=\"none\" stroke=\"" + std::string(kFound) +
             "\" stroke-width=\"2.5\" points=\"" + Number(fx) + "," + Number(fy - 8) + " " +
             Number(fx + 8) + "," + Number(fy) + " " + Number(fx) + "," + Number(fy + 8) + " " +
             Number(fx - 8) + "," + Number(fy) + "\"/>\n";
    }
  }
  // Written after the clipped group is closed; inside it, the outer half of the frame's stroke
  // would be cut off.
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
            "\" text-anchor=\"middle\">" + Escaped(line::TickText(t, ticks.spacing)) + "</text>";
  }
  // Both modes are brought to the same pairs so that one loop draws them: the graph's ticks
  // already come with their pixel, while x2 values are mapped through the view.
  std::vector<std::pair<double, double>> leftTicks;  // (pixel, value)
  double leftSpacing = ticks.spacing;
  if (map.graph) {
    const line::Ticks graphTicks = line::AxisTicks(map.line);
    leftSpacing = graphTicks.valueSpacing;
    for (const auto& [y, value] : graphTicks.values) leftTicks.emplace_back(y, value);
  } else {
    for (const double t : ticks.x2) leftTicks.emplace_back(map.view.Y(t), t);
  }
  for (const auto& [y, value] : leftTicks) {
    axes += "<path d=\"M0 " + Number(y) + "h-6\" stroke=\"#000000\"/><text x=\"-9\" y=\"" +
            Number(y + 5) + "\" text-anchor=\"end\">" +
            Escaped(line::TickText(value, leftSpacing)) + "</text>";
  }
  axes += "<text x=\"" + std::to_string(plane::kWidth) + "\" y=\"" +
          std::to_string(plane::kHeight + 44) +
          "\" text-anchor=\"end\" font-style=\"italic\" font-size=\"16\">x1</text>";
  axes += std::string(
              "<text x=\"-9\" y=\"-10\" text-anchor=\"end\" font-style=\"italic\" "
              "font-size=\"16\">") +
          (map.graph ? "f(x1)" : "x2") + "</text></g>\n";
  out += axes;
  // The flags tell whether something was really written: pattern moves that all fell outside the
  // plane or rounded to nothing leave `patterns` false. In graph mode the count of labels stays 0.
  return {std::move(out), labelledContours, !patterns.Empty(), !returns.Empty()};
}

}  // namespace hj::picture
