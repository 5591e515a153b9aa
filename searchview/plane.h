// The (x1, x2) plane as the page and the picture draw it: the view that shows the whole path, the
// contour lines of the test function in a view and the feasible region's outline. Everything is
// computed relative to the view's centre in doubles, so a view a billionth wide near (3, 1) is
// drawn as sharply as the whole path. The page's script does the same computations.
#pragma once

#include <array>
#include <vector>

#include "searchview/block_record.h"

namespace hj::plane {

constexpr int kWidth = 800;  // the plane's size in pixels, on the page and in the picture
constexpr int kHeight = 600;

// A view: the point at the centre and the width in x1 units; the height follows from the aspect.
struct View {
  double cx = 0;
  double cy = 0;
  double width = 1;
  double X(double x1) const { return kWidth / 2.0 + (x1 - cx) * kWidth / width; }
  double Y(double x2) const { return kHeight / 2.0 - (x2 - cy) * kWidth / width; }
};

// The view around every kept point and base point, with a margin.
View WholePathView(const BlockRecord& record);

struct Segment {
  double x0, y0, x1, y1;  // pixels
};

// The contour lines in a view: the levels at a round spacing across the view's range of values,
// and the level `extraLevel` (the value found) when it lies in that range and is not negative.
std::vector<std::vector<Segment>> ContourLines(const View& view, double extraLevel);

// The feasible part of the view (x1 >= 0, x2 >= 0, x1 + x2 >= 4) as a polygon in pixels, and the
// parts of the three boundary lines that cross the view.
struct Region {
  std::vector<std::array<double, 2>> feasible;
  std::vector<Segment> boundaries;
};
Region FeasibleRegion(const View& view);

}  // namespace hj::plane
