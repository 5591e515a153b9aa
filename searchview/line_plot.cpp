#include "searchview/line_plot.h"

#include <algorithm>
#include <cmath>

#include "numtext/reading_form.h"
#include "optim/test_problem.h"
#include "searchview/plane.h"

namespace hj::line {
namespace {

constexpr double kLimit = 1e6;  // pixel coordinates are kept in a range every renderer draws
constexpr size_t kMaxTicks = 40;

// f along x1 at cx + d less its value at cx.
double Change(double cx, double d) {
  return problem::ValueChange(cx, 0, d, 0);
}

}  // namespace

double ValueAlong(double x1) {
  return problem::ValueAt(x1, 0);
}

View Fitted(double cx, double width, int pixelsWide, int pixelsHigh) {
  View view;
  view.cx = cx;
  view.width = width;
  view.pixelsWide = std::max(pixelsWide, 1);
  view.pixelsHigh = std::max(pixelsHigh, 1);
  view.centreValue = ValueAlong(cx);
  // The least and greatest change across the view: at its ends, or at the curve's vertex where
  // that lies inside (f along x1 is a parabola: a * d + b * d^2).
  const double half = width / 2;
  const double left = Change(cx, -half), right = Change(cx, half);
  double least = std::min(left, right);
  const double most = std::max(left, right);
  const double a = (right - left) / (2 * half), b = (right + left) / (2 * half * half);
  if (b > 0 && std::isfinite(a / b)) {
    const double vertex = -a / (2 * b);
    if (vertex > -half && vertex < half) least = std::min(least, Change(cx, vertex));
  }
  const double margin = std::max((most - least) * 0.06, 1e-300);
  view.low = least - margin;
  view.high = most + margin;
  if (!(view.high > view.low) || !std::isfinite(view.high - view.low)) {
    view.low = least - 1;
    view.high = least + 1;
  }
  return view;
}

double YAlong(const View& view, double x1) {
  return std::clamp(view.YOfChange(Change(view.cx, x1 - view.cx)), -kLimit, kLimit);
}

std::vector<std::array<double, 2>> Curve(const View& view) {
  std::vector<std::array<double, 2>> vertices;
  for (int i = 0;; i = std::min(i + 2, view.pixelsWide)) {
    const double d = (i - view.pixelsWide / 2.0) * view.width / view.pixelsWide;
    const double y = std::clamp(view.YOfChange(Change(view.cx, d)), -kLimit, kLimit);
    vertices.push_back({static_cast<double>(i), y});
    if (i == view.pixelsWide) break;
  }
  return vertices;
}

Outside OutsideRegion(const View& view) {
  // The region along x2 = 0, relative to the centre: lower <= d <= upper.
  double lower = -INFINITY, upper = INFINITY;
  bool empty = false;
  for (const problem::Constraint& c : problem::kConstraints) {
    const double k = c.bound - c.a1 * view.cx;  // a1 * d >= k
    if (c.a1 > 0) {
      lower = std::max(lower, k / c.a1);
    } else if (c.a1 < 0) {
      upper = std::min(upper, k / c.a1);
    } else if (k > 0) {
      empty = true;
    }
  }
  const double W = view.pixelsWide;
  auto pixel = [&](double d) { return std::clamp(W / 2 + d * W / view.width, 0.0, W); };
  Outside outside;
  if (empty || lower > upper) {
    outside.stretches.push_back({0, W});
    return outside;
  }
  const double from = pixel(lower), to = pixel(upper);
  outside.inside = {from, to};
  if (from > 0) outside.stretches.push_back({0, from});
  if (to < W) outside.stretches.push_back({to, W});
  for (const double edge : {from, to}) {
    if (edge > 0 && edge < W) outside.edges.push_back(edge);
  }
  return outside;
}

Ticks AxisTicks(const View& view) {
  Ticks ticks;
  plane::View plane;
  plane.cx = view.cx;
  plane.cy = 0;
  plane.width = view.width;
  plane.pixelsWide = view.pixelsWide;
  plane.pixelsHigh = view.pixelsHigh;
  const plane::Ticks along = plane::AxisTicks(plane);
  ticks.x1Spacing = along.spacing;
  for (const double t : along.x1) ticks.x1.push_back({view.X(t), t});
  const double range = view.high - view.low;
  if (!(range > 0) || !std::isfinite(range)) return ticks;
  ticks.valueSpacing = plane::RoundSpacing(range / 8);
  // The ticks at multiples of the spacing, found from the centre's value so that a narrow range
  // far from zero gets its ticks as sharply.
  const double first = std::ceil(view.Low() / ticks.valueSpacing);
  const double last = std::floor(view.High() / ticks.valueSpacing);
  for (double k = first; k <= last && ticks.values.size() < kMaxTicks; ++k) {
    const double value = k * ticks.valueSpacing;
    ticks.values.push_back({view.Y(value), value});
  }
  return ticks;
}

std::vector<double> Shapes(const View& view) {
  std::vector<double> out = {view.Low(), view.High()};
  auto pairs = [&](const std::vector<std::array<double, 2>>& list) {
    out.push_back(static_cast<double>(list.size()));
    for (const auto& [a, b] : list) out.insert(out.end(), {a, b});
  };
  pairs(Curve(view));
  const Outside outside = OutsideRegion(view);
  pairs(outside.stretches);
  out.push_back(static_cast<double>(outside.edges.size()));
  out.insert(out.end(), outside.edges.begin(), outside.edges.end());
  const Ticks ticks = AxisTicks(view);
  out.push_back(ticks.x1Spacing);
  pairs(ticks.x1);
  out.push_back(ticks.valueSpacing);
  pairs(ticks.values);
  return out;
}

std::string TickText(double value, double spacing) {
  if (value == 0 || !(spacing > 0) || !std::isfinite(value) || !std::isfinite(spacing)) {
    return ReadingForm(value);
  }
  // The spacing is 1, 2 or 5 times a power of ten: that power, whatever log10's rounding.
  const int spacingPower = static_cast<int>(std::floor(std::log10(spacing * (1 + 1e-9))));
  const int valuePower = static_cast<int>(std::floor(std::log10(std::abs(value))));
  return ReadingForm(value, std::clamp(valuePower - spacingPower + 1, 4, 17));
}

}  // namespace hj::line
