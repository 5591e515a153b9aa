// The graph of f along x1, as the page and the picture draw a run of one variable: the value at
// (x1, 0), in a view of x1 whose range of values fits the curve there, with the part of x1 outside
// the region marked. Everything is computed relative to the view's centre, so a view a billionth
// wide is drawn as sharply as the whole path.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace hj::line {

// f along x1: the test problem's value at (x1, 0) in doubles, without the penalty.
double ValueAlong(double x1);

// A view of x1 from cx - width / 2 to cx + width / 2 over pixelsWide pixels, the values from
// Low() at the bottom edge to High() at the top over pixelsHigh pixels: the range of the curve in
// the view with a margin.
struct View {
  double cx = 0;
  double width = 1;
  int pixelsWide = 800;
  int pixelsHigh = 600;
  double centreValue = 0;  // f along x1 at cx
  double low = -1;         // the values at the bottom and top edges, less centreValue
  double high = 1;
  double Low() const { return centreValue + low; }
  double High() const { return centreValue + high; }
  double X(double x1) const { return pixelsWide / 2.0 + (x1 - cx) * pixelsWide / width; }
  // The pixel row of the value f, and of the value centreValue + change.
  double Y(double f) const { return YOfChange(f - centreValue); }
  double YOfChange(double change) const {
    return pixelsHigh - (change - low) / (high - low) * pixelsHigh;
  }
};
View Fitted(double cx, double width, int pixelsWide, int pixelsHigh);

// The pixel row of the graph's point at x1 (x1's column is view.X(x1)), kept within a range
// every renderer draws.
double YAlong(const View& view, double x1);

// The curve across the view: a vertex (x, y in pixels) every two pixels, y as YAlong keeps it.
std::vector<std::array<double, 2>> Curve(const View& view);

// Where the graph is outside the region (x2 = 0 and the constraints): the stretches of the view's
// width, [x0, x1] in pixels, the one between them inside the region (x0 = x1 when there is
// none), and the region's edges that lie inside the view.
struct Outside {
  std::vector<std::array<double, 2>> stretches;
  std::array<double, 2> inside = {0, 0};
  std::vector<double> edges;
};
Outside OutsideRegion(const View& view);

// The ticks of both axes: multiples of a round spacing about a hundred pixels apart along x1,
// four to eight along f; each as (pixel, value).
struct Ticks {
  double x1Spacing = 0, valueSpacing = 0;
  std::vector<std::array<double, 2>> x1, values;
};
Ticks AxisTicks(const View& view);

// The view's curve, stretches outside the region, edges and ticks in one list, as the page's
// engine hands them out: the values at the bottom and the top edge; the curve's vertex count and
// its vertices; the stretches' count and their ends; the edges' count and each one's x; the x1
// ticks' spacing, count and (x, value) pairs; the same for the ticks of the values (y, value).
std::vector<double> Shapes(const View& view);

// A tick's label: the value in the reading form, with more than its four digits where the
// spacing needs them, so that neighbouring ticks read apart ("4.00005" beside "4").
std::string TickText(double value, double spacing);

}  // namespace hj::line
