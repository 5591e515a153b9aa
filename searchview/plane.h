// The (x1, x2) plane as the page and the picture draw it: the view that shows the whole path, the
// contour lines of the test function in a view and the feasible region's outline, both from the
// test problem's forms in doubles (optim/test_problem.h). Everything is computed relative to the
// view's centre, so a view a billionth wide near (3, 1) is drawn as sharply as the whole path.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "searchview/block_record.h"

namespace hj::plane {

constexpr int kWidth = 800;  // the plane's size in pixels in the picture, and by default
constexpr int kHeight = 600;

// A view: the point at the centre, the width in x1 units and the size in pixels; the height in
// x2 units follows from the pixels' aspect (a pixel is as wide as it is high).
struct View {
  double cx = 0;
  double cy = 0;
  double width = 1;
  int pixelsWide = kWidth;
  int pixelsHigh = kHeight;
  double X(double x1) const { return pixelsWide / 2.0 + (x1 - cx) * pixelsWide / width; }
  double Y(double x2) const { return pixelsHigh / 2.0 - (x2 - cy) * pixelsWide / width; }
};

// The box around every kept point and base point (in x1 and x2), and the first block's step;
// `any` is false when no block was kept.
struct PathBounds {
  bool any = false;
  double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
  double step = 0;
};
PathBounds PathBoundsOf(const BlockRecord& record);

// The view of that size around those bounds, with a margin.
View FittedView(const PathBounds& bounds, int pixelsWide, int pixelsHigh);

// The view of that size around every kept point and base point, with a margin.
View WholePathView(const BlockRecord& record, int pixelsWide = kWidth, int pixelsHigh = kHeight);

struct Segment {
  double x0, y0, x1, y1;  // pixels
};

// The contour lines in a view: the levels at a round spacing across the view's range of values,
// and the level `extraLevel` (the value found) when it lies in that range and is not negative.
// With `levels`, the value of each line is put there, in the same order.
std::vector<std::vector<Segment>> ContourLines(const View& view, double extraLevel,
                                               std::vector<double>* levels = nullptr);

// Where the contour lines' labels go: for each line, the middle of its segment nearest to a
// point of an ellipse around the view's centre (a different point for each line, so that the
// labels spread over the view), among the segments whose middle keeps these margins in pixels
// from the view's edges and whose middle is not within `apartX` across and `apartY` down of a
// label placed before; a line with no such segment has no label.
struct LabelMargins {
  double left = 30, right = 50, top = 20, bottom = 12;
  double apartX = 0, apartY = 0;
};
struct Label {
  size_t line;  // the index of the line, and of its level
  double x, y;  // pixels
};
std::vector<Label> ContourLabels(const View& view, const std::vector<std::vector<Segment>>& lines,
                                 const LabelMargins& margins = {});

// 1, 2 or 5 times a power of ten, the first not below `raw` (a positive finite number).
double RoundSpacing(double raw);

// The feasible part of the view (inside every constraint of the test problem) as a polygon in
// pixels, and the parts of the constraints' boundary lines that cross the view.
struct Region {
  std::vector<std::array<double, 2>> feasible;
  std::vector<Segment> boundaries;
};
Region FeasibleRegion(const View& view);

// The axes' ticks in a view: the multiples of a round spacing (1, 2 or 5 times a power of ten,
// about a hundred pixels apart) that lie in the view, as x1 and x2 values.
struct Ticks {
  double spacing = 0;
  std::vector<double> x1, x2;
};
Ticks AxisTicks(const View& view);

}  // namespace hj::plane
