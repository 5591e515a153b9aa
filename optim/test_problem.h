// The test problem the search minimises, in one place: its value, the region its constraints
// bound, the penalty outside it, the coordinates the value reads, and the forms in doubles in
// which the plane draws it.
//
// The value is 3*x1^2 + 4*x1*x2 + 5*x2^2 on the region x1 >= 0, x2 >= 0, x1 + x2 >= 4; a point
// outside the region gets the value `kPenalty`.
#pragma once

#include <array>

#include "optim/search_events.h"
#include "real/real.h"

namespace hj {

// The Real read from "1.7E38".
constexpr Real kPenalty = Real::FromParts(false, 255, 1098599251047);

namespace problem {

// The function and the region as texts, for the help and the views' headings.
inline constexpr const char* kFunctionText = "3*x1^2 + 4*x1*x2 + 5*x2^2";
inline constexpr const char* kRegionText = "x1 >= 0, x2 >= 0, x1 + x2 >= 4";

// The value reads coordinates 1 to kValueCoordinates of a point; the others leave it as it is.
constexpr int kValueCoordinates = 2;
constexpr bool ValueReads(int coordinate) {
  return coordinate <= kValueCoordinates;
}

// The value at the point, each step one Real operation as the search makes it: an overflow goes
// to the Real's overflow handler. A point outside the region gets kPenalty, but only after its
// value was computed, so that a huge coordinate overflows wherever it lies.
Real Value(const Point& x);

// The region: a1 * x1 + a2 * x2 >= bound for each constraint.
struct Constraint {
  double a1, a2, bound;
};
inline constexpr std::array<Constraint, 3> kConstraints = {{{1, 0, 0}, {0, 1, 0}, {1, 1, 4}}};

// The value at (x1, x2) in doubles, without the penalty.
constexpr double ValueAt(double x1, double x2) {
  return 3 * x1 * x1 + 4 * x1 * x2 + 5 * x2 * x2;
}

// f(c + d) - f(c) in doubles: the gradient term and the quadratic term of the offset d, so that
// the change is as sharp for a tiny d about a far centre as for a large one.
constexpr double ValueChange(double c1, double c2, double d1, double d2) {
  const double g1 = 6 * c1 + 4 * c2, g2 = 4 * c1 + 10 * c2;
  return g1 * d1 + g2 * d2 + 3 * d1 * d1 + 4 * d1 * d2 + 5 * d2 * d2;
}

}  // namespace problem
}  // namespace hj
