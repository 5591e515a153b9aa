/*
 * Turns a recorded path and the test problem into pixel geometry. The path's bounds become a View,
 * and that View then drives the contour lines, their labels, the feasible region and the axis
 * ticks. No state is kept between calls, so results fit together only when they come from the same
 * View. The lines from ContourLines must reach ContourLabels in their order, because a label names
 * its line by index. Pixels grow downwards while x2 grows upwards.
 */
#include "searchview/plane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "numtext/reading_form.h"
#include "optim/test_problem.h"

namespace hj::plane {
namespace {

constexpr int kPixelsPerCell = 4;  // the contours' grid: a cell of 4 by 4 pixels
constexpr int kMaxLevels = 40;
constexpr size_t kMaxTicks = 40;

// The edges crossed in each case of the four corners' signs (corner 0 top left, then clockwise);
// edge 0 is the top, then clockwise. -1 ends a list.
constexpr int kCaseEdges[16][4] = {
    {-1, -1, -1, -1}, {3, 0, -1, -1}, {0, 1, -1, -1}, {3, 1, -1, -1},
    {1, 2, -1, -1},   {3, 0, 1, 2},   {0, 2, -1, -1}, {3, 2, -1, -1},
    {3, 2, -1, -1},   {0, 2, -1, -1}, {0, 1, 2, 3},   {1, 2, -1, -1},
    {3, 1, -1, -1},   {0, 1, -1, -1}, {3, 0, -1, -1}, {-1, -1, -1, -1}};

}  // namespace

// The logarithm can round to the wrong side of a power of ten, so the two corrections bring the
// mantissa back to at least 1 and below 10. For 37 the power is 10 and the mantissa 3.7, which
// gives 50; 7 gives 10.
double RoundSpacing(double raw) {
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  if (power * 10 <= raw) power *= 10;
  if (power > raw) power /= 10;
  const double mantissa = raw / power;
  return (mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10) * power;
}

PathBounds PathBoundsOf(const BlockRecord& record) {
  PathBounds bounds;
  auto take = [&](const Point& p) {
    const double x1 = RealToDouble(p[1]);
    const double x2 = record.VariableCount() >= 2 ? RealToDouble(p[2]) : 0.0;
    if (!bounds.any) {
      bounds.lo1 = bounds.hi1 = x1;
      bounds.lo2 = bounds.hi2 = x2;
      bounds.any = true;
    }
    bounds.lo1 = std::min(bounds.lo1, x1);
    bounds.hi1 = std::max(bounds.hi1, x1);
    bounds.lo2 = std::min(bounds.lo2, x2);
    bounds.hi2 = std::max(bounds.hi2, x2);
  };
  for (size_t i = 0; i < record.KeptCount(); ++i) {
    const BlockSnapshot block = record.Block(i);
    if (block.HasPoint()) take(block.point);
    take(block.basePoint);
  }
  if (bounds.any) bounds.step = std::abs(RealToDouble(record.Block(0).event.step));
  return bounds;
}

View FittedView(const PathBounds& bounds, int pixelsWide, int pixelsHigh) {
  View view;
  view.pixelsWide = std::max(1, pixelsWide);
  view.pixelsHigh = std::max(1, pixelsHigh);
  if (!bounds.any) {  // no block: the corner of the feasible region
    view.cx = view.cy = 2;
    view.width = 8;
    return view;
  }
  view.cx = bounds.lo1 / 2 + bounds.hi1 / 2;
  view.cy = bounds.lo2 / 2 + bounds.hi2 / 2;
  // Wide enough for the path, and for eight steps of the first block, so that a search that
  // never leaves its start still shows the probes' neighbourhood.
  const double span = std::max(bounds.hi1 - bounds.lo1,
                               (bounds.hi2 - bounds.lo2) * view.pixelsWide / view.pixelsHigh) *
                      1.15;
  // A path of 4 by 6 units in 800 by 600 pixels needs max(4, 6 * 800 / 600) = 8, and with the
  // margin 9.2; a first step of 1 asks for 8, so 9.2 stands.
  view.width = std::max(span, 8 * bounds.step);
  // Written as a negation to catch NaN too. A path that stays on one point with a step of 0 gives
  // width 0, which would divide by zero in View::X.
  if (!(view.width > 0) || !std::isfinite(view.width)) {
    view.width = std::max(1.0, std::abs(view.cx) / 4);
  }
  return view;
}

View WholePathView(const BlockRecord& record, int pixelsWide, int pixelsHigh) {
  return FittedView(PathBoundsOf(record), pixelsWide, pixelsHigh);
}

std::vector<std::vector<Segment>> ContourLines(const View& view, double extraLevel,
                                               std::vector<double>* levelValues) {
  // The value relative to the centre's.
  const double c1 = view.cx, c2 = view.cy;
  const double centre = problem::ValueAt(c1, c2);
  // These hide the namespace's constants of the same names: here they are this view's size, not
  // 800 by 600.
  const int kWidth = view.pixelsWide, kHeight = view.pixelsHigh;
  const int kCellsAcross = std::max(1, kWidth / kPixelsPerCell);
  const int kCellsDown = std::max(1, kHeight / kPixelsPerCell);
  const double unit = view.width / kWidth;  // x1 units per pixel
  std::vector<double> grid((kCellsAcross + 1) * (kCellsDown + 1));
  double lo = INFINITY, hi = -INFINITY;
  for (int j = 0; j <= kCellsDown; ++j) {
    for (int i = 0; i <= kCellsAcross; ++i) {
      const double d1 = (i * static_cast<double>(kWidth) / kCellsAcross - kWidth / 2.0) * unit;
      const double d2 = (kHeight / 2.0 - j * static_cast<double>(kHeight) / kCellsDown) * unit;
      const double g = problem::ValueChange(c1, c2, d1, d2);
      grid[j * (kCellsAcross + 1) + i] = g;
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  }
  std::vector<double> levels, values;
  if (hi > lo && std::isfinite(hi - lo)) {
    const double spacing = RoundSpacing((hi - lo) / 12);
    // With a centre value of 20 and changes from -10 to 50, the spacing is 5 and k runs from 2 to
    // 14, for the values 10 to 70. The lower limit of 1 keeps out levels at or below zero.
    const double first = std::max(1.0, std::ceil((centre + lo) / spacing));
    const double last = std::floor((centre + hi) / spacing);
    // The cap also ends the loop where k is so large that adding 1 no longer changes it; the extra
    // level may still come on top.
    for (double k = first; k <= last && levels.size() < kMaxLevels; ++k) {
      levels.push_back(k * spacing - centre);
      values.push_back(k * spacing);
    }
    const double extra = extraLevel - centre;
    if (extraLevel >= 0 && extra > lo && extra < hi) {
      levels.push_back(extra);
      values.push_back(extraLevel);
    }
  }
  if (levelValues) *levelValues = values;
  std::vector<std::vector<Segment>> lines;
  const double cellWide = static_cast<double>(kWidth) / kCellsAcross;
  const double cellHigh = static_cast<double>(kHeight) / kCellsDown;
  for (const double level : levels) {
    // Added before any cell is looked at, so a level with no segments keeps its empty entry and
    // the indices still match `levelValues`.
    std::vector<Segment>& segments = lines.emplace_back();
    for (int j = 0; j < kCellsDown; ++j) {
      for (int i = 0; i < kCellsAcross; ++i) {
        const double v[4] = {grid[j * (kCellsAcross + 1) + i] - level,
                             grid[j * (kCellsAcross + 1) + i + 1] - level,
                             grid[(j + 1) * (kCellsAcross + 1) + i + 1] - level,
                             grid[(j + 1) * (kCellsAcross + 1) + i] - level};
        // Bit n is set when corner n lies above the level; a corner exactly on it counts as not
        // above. A lone high corner 0 gives case 1, which joins edges 3 and 0.
        const int index = (v[0] > 0) | (v[1] > 0) << 1 | (v[2] > 0) << 2 | (v[3] > 0) << 3;
        const double cx[4] = {i * cellWide, (i + 1) * cellWide, (i + 1) * cellWide, i * cellWide};
        const double cy[4] = {j * cellHigh, j * cellHigh, (j + 1) * cellHigh, (j + 1) * cellHigh};
        auto cross = [&](int edge, double& x, double& y) {
          const int a = edge, b = (edge + 1) % 4;
          // A crossed edge has ends on different sides, so the divisor is not zero. Values 3 and
          // -1 give t = 0.75, three quarters of the way from a to b.
          const double t = v[a] / (v[a] - v[b]);
          x = cx[a] + t * (cx[b] - cx[a]);
          y = cy[a] + t * (cy[b] - cy[a]);
        };
        // Cases 5 and 10, with high corners opposite each other, draw two segments, each cutting
        // off one high corner. Their rows have no -1, so the bound on e must be tested first.
        for (int e = 0; e < 4 && kCaseEdges[index][e] >= 0; e += 2) {
          Segment s;
          cross(kCaseEdges[index][e], s.x0, s.y0);
          cross(kCaseEdges[index][e + 1], s.x1, s.y1);
          segments.push_back(s);
        }
      }
    }
  }
  return lines;
}

std::vector<Label> ContourLabels(const View& view, const std::vector<std::vector<Segment>>& lines,
                                 const LabelMargins& margins) {
  std::vector<Label> labels;
  const double wide = view.pixelsWide, high = view.pixelsHigh;
  for (size_t l = 0; l < lines.size(); ++l) {
    const double angle =
        2 * std::numbers::pi * static_cast<double>(l) / static_cast<double>(lines.size());
    const double tx = wide / 2 + wide * 3 / 8 * std::cos(angle);
    const double ty = high / 2 + high * 11 / 30 * std::sin(angle);
    const Segment* best = nullptr;
    double bestDistance = INFINITY;
    for (const Segment& s : lines[l]) {
      const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
      if (mx < margins.left || mx > wide - margins.right || my < margins.top ||
          my > high - margins.bottom) {
        continue;
      }
      auto near = [&](const Label& other) {
        return std::abs(other.x - mx) < margins.apartX && std::abs(other.y - my) < margins.apartY;
      };
      if (std::any_of(labels.begin(), labels.end(), near)) continue;
      const double d = std::hypot(mx - tx, my - ty);
      if (d < bestDistance) {
        bestDistance = d;
        best = &s;
      }
    }
    if (best != nullptr)
      labels.push_back({l, (best->x0 + best->x1) / 2, (best->y0 + best->y1) / 2});
  }
  return labels;
}

Ticks AxisTicks(const View& view) {
  Ticks ticks;
  const double unit = view.width / view.pixelsWide;  // x1 units per pixel
  const double halfWide = view.width / 2, halfHigh = unit * view.pixelsHigh / 2;
  // Comes before RoundSpacing, which needs a positive finite number; the result then has no ticks
  // and spacing 0.
  if (!(unit > 0) || !std::isfinite(view.width)) return ticks;
  // About one tick per hundred pixels, at a round spacing counted from zero, so that a tick's
  // position is k * spacing exactly as its label says.
  ticks.spacing = RoundSpacing(unit * 100);
  auto along = [&](double centre, double half, std::vector<double>& at) {
    // For a width of 9.2 over 800 pixels, centred on 2, the spacing is 2 and k runs from -1 to 3:
    // ticks at -2, 0, 2, 4 and 6.
    const double first = std::ceil((centre - half) / ticks.spacing);
    const double last = std::floor((centre + half) / ticks.spacing);
    for (double k = first; k <= last && at.size() < kMaxTicks; ++k) at.push_back(k * ticks.spacing);
  };
  along(view.cx, halfWide, ticks.x1);
  along(view.cy, halfHigh, ticks.x2);
  return ticks;
}

Region FeasibleRegion(const View& view) {
  // The view's rectangle relative to its centre, clipped by a*d1 + b*d2 >= k for each constraint:
  // k is the bound less the constraint's value at the centre.
  const int kWidth = view.pixelsWide, kHeight = view.pixelsHigh;
  const double halfWide = view.width / 2, halfHigh = view.width * kHeight / kWidth / 2;
  using Vertex = std::array<double, 2>;
  std::vector<Vertex> polygon = {
      {-halfWide, halfHigh}, {halfWide, halfHigh}, {halfWide, -halfHigh}, {-halfWide, -halfHigh}};
  std::array<std::array<double, 3>, problem::kConstraints.size()> constraints;
  for (size_t i = 0; i < constraints.size(); ++i) {
    const problem::Constraint& c = problem::kConstraints[i];
    constraints[i] = {c.a1, c.a2, (c.bound - c.a1 * view.cx) - c.a2 * view.cy};
  }
  Region region;
  auto pixel = [&](const Vertex& d) {
    return Vertex{kWidth / 2.0 + d[0] * kWidth / view.width,
                  kHeight / 2.0 - d[1] * kWidth / view.width};
  };
  // Kept whole so that each boundary line is cut by the view alone; cutting it by the shrinking
  // polygon would lose the stretch that other constraints exclude.
  const std::vector<Vertex> rectangle = polygon;
  for (const std::array<double, 3>& constraint : constraints) {
    const double a = constraint[0], b = constraint[1], k = constraint[2];
    // Walks the edges p to q round the polygon, keeping corners on the allowed side and adding a
    // point where an edge changes sides. A corner exactly on the line counts as inside. An empty
    // polygon comes out empty.
    auto clip = [&](const std::vector<Vertex>& in, std::vector<Vertex>* crossings) {
      std::vector<Vertex> out;
      for (size_t i = 0; i < in.size(); ++i) {
        const Vertex& p = in[i];
        const Vertex& q = in[(i + 1) % in.size()];
        const double sp = a * p[0] + b * p[1] - k, sq = a * q[0] + b * q[1] - k;
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
          const double t = sp / (sp - sq);
          const Vertex c = {p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])};
          out.push_back(c);
          if (crossings) crossings->push_back(c);
        }
      }
      return out;
    };
    std::vector<Vertex> crossings;
    clip(rectangle, &crossings);
    if (crossings.size() == 2) {
      const Vertex p = pixel(crossings[0]), q = pixel(crossings[1]);
      region.boundaries.push_back({p[0], p[1], q[0], q[1]});
    }
    // Each pass cuts what the earlier ones left, so the end result is the intersection, empty when
    // no part of the view is feasible.
    polygon = clip(polygon, nullptr);
  }
  for (const Vertex& d : polygon) region.feasible.push_back(pixel(d));
  return region;
}

}  // namespace hj::plane
