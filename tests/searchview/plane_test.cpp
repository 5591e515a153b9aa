// The plane's geometry against exact rational arithmetic: contour lines lie on their levels and
// the feasible region's outline on the constraints, in views from the whole path down to a view
// a hundred-billionth wide.
#include "searchview/plane.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace hj {
namespace {

struct World {
  mpq_class x1, x2;
};

// The exact point a pixel of `view` shows.
World At(const plane::View& view, double px, double py) {
  const mpq_class scale = mpq_class(view.width) / plane::kWidth;
  return {mpq_class(view.cx) + (mpq_class(px) - plane::kWidth / 2) * scale,
          mpq_class(view.cy) - (mpq_class(py) - plane::kHeight / 2) * scale};
}

mpq_class F(const World& p) {
  return 3 * p.x1 * p.x1 + 4 * p.x1 * p.x2 + 5 * p.x2 * p.x2;
}

const std::vector<plane::View> kViews = {
    {20.02525, 23.64545, 182.02},                     // the whole path of a long run
    {2, 2, 8},                                        // the corner of the region
    {3.1, 0.9, 1e-3},                                 // near the point found
    {2.999520295725233, 1.000479713362438, 5.28e-8},  // the last steps of a long run
    {3, 1, 1e-11},
};

TEST(ContourLines, LieOnTheirLevelsInEveryView) {
  for (const plane::View& view : kViews) {
    SCOPED_TRACE(view.width);
    std::vector<double> values;
    const auto levels = plane::ContourLines(view, -1, &values);
    ASSERT_GE(levels.size(), 5u);
    ASSERT_EQ(values.size(), levels.size());
    std::vector<mpq_class> lows, highs;
    for (const auto& segments : levels) {
      ASSERT_FALSE(segments.empty());
      mpq_class low = F(At(view, segments[0].x0, segments[0].y0)), high = low;
      for (const plane::Segment& s : segments) {
        for (const mpq_class& f : {F(At(view, s.x0, s.y0)), F(At(view, s.x1, s.y1))}) {
          low = std::min(low, f);
          high = std::max(high, f);
        }
      }
      lows.push_back(low);
      highs.push_back(high);
    }
    // Each level's points agree far more closely than neighbouring levels are apart.
    for (size_t k = 0; k + 1 < levels.size(); ++k) {
      const mpq_class gap = lows[k + 1] - highs[k];
      ASSERT_GT(gap, 0) << "level " << k;
      EXPECT_LT(mpq_class(highs[k] - lows[k]), gap / 20) << "level " << k;
      // The value given for a line, as its label shows it, is the line's.
      for (const size_t at : {k, k + 1}) {
        EXPECT_LT(abs(mpq_class(values[at]) - lows[at]), gap / 20) << "level " << at;
      }
    }
  }
}

TEST(ContourLines, TheFoundLevelPassesThroughThePointFound) {
  for (const plane::View& view : kViews) {
    SCOPED_TRACE(view.width);
    const double found = F(At(view, plane::kWidth / 2, plane::kHeight / 2)).get_d();
    const auto levels = plane::ContourLines(view, found);
    ASSERT_FALSE(levels.empty());
    double nearest = INFINITY;
    for (const plane::Segment& s : levels.back()) {
      // The distance from the centre to the segment.
      const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
      const double t =
          std::clamp(((plane::kWidth / 2.0 - s.x0) * dx + (plane::kHeight / 2.0 - s.y0) * dy) /
                         std::max(dx * dx + dy * dy, 1e-300),
                     0.0, 1.0);
      nearest = std::min(nearest, std::hypot(s.x0 + t * dx - plane::kWidth / 2.0,
                                             s.y0 + t * dy - plane::kHeight / 2.0));
    }
    EXPECT_LT(nearest, 1.0);
  }
}

TEST(FeasibleRegion, OutlinesTheConstraintsInEveryView) {
  struct Case {
    plane::View view;
    size_t boundaries;
    bool feasibleSeen;
  };
  const std::vector<Case> cases = {
      {{2, 2, 8}, 3, true},            // all three lines cross the view
      {{3, 1 + 1e-8, 5e-8}, 1, true},  // x1 + x2 = 4, a hundredth of the view away
      {{2.999520295725233, 1.000479713362438, 5.28e-8}, 1, true},
      {{10, 10, 1}, 0, true},   // wholly feasible
      {{1, 1, 0.5}, 0, false},  // wholly infeasible
      {{0, 20, 1}, 1, true},    // on x1 = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view.cx);
    const plane::Region region = plane::FeasibleRegion(c.view);
    EXPECT_EQ(region.boundaries.size(), c.boundaries);
    EXPECT_EQ(region.feasible.size() > 2, c.feasibleSeen);
    // A hundredth of a pixel, in x1 units.
    const mpq_class slack = mpq_class(c.view.width) / plane::kWidth / 100;
    for (const auto& vertex : region.feasible) {
      const World p = At(c.view, vertex[0], vertex[1]);
      EXPECT_GE(mpq_class(p.x1 + slack), 0);
      EXPECT_GE(mpq_class(p.x2 + slack), 0);
      EXPECT_GE(mpq_class(p.x1 + p.x2 + slack), 4);
    }
    for (const plane::Segment& s : region.boundaries) {
      for (const World& p : {At(c.view, s.x0, s.y0), At(c.view, s.x1, s.y1)}) {
        const mpq_class distances[] = {abs(p.x1), abs(p.x2), abs(mpq_class(p.x1 + p.x2 - 4))};
        EXPECT_LT(*std::min_element(std::begin(distances), std::end(distances)), slack);
      }
    }
  }
}

TEST(WholePathView, ShowsEveryPointInside) {
  const std::vector<std::vector<std::pair<int, int>>> paths = {
      {{5, 5}},                          // one point
      {{5, 5}, {3, 5}, {3, 3}, {1, 1}},  // wider than high
      {{53, 83}, {-10, 200}, {3, 1}},    // higher than wide
  };
  for (const auto& path : paths) {
    BlockRecord record;
    Point point{}, base{};
    for (const auto& [x1, x2] : path) {
      point[1] = RealFromInt(x1);
      point[2] = RealFromInt(x2);
      base = point;
      SearchBlock block;
      block.variableCount = 2;
      block.point = &point;
      block.basePoint = &base;
      record.OnBlock(block);
    }
    // At the picture's size and at the page's plane on a projector, a phone, a wide and a high
    // window; from the record and from its bounds alike.
    for (const auto& [wide, high] : std::vector<std::pair<int, int>>{
             {plane::kWidth, plane::kHeight}, {636, 477}, {366, 275}, {1200, 300}, {300, 900}}) {
      const plane::View view = plane::WholePathView(record, wide, high);
      const plane::View fitted = plane::FittedView(plane::PathBoundsOf(record), wide, high);
      EXPECT_EQ(fitted.cx, view.cx);
      EXPECT_EQ(fitted.cy, view.cy);
      EXPECT_EQ(fitted.width, view.width);
      EXPECT_EQ(view.pixelsWide, wide);
      EXPECT_EQ(view.pixelsHigh, high);
      EXPECT_GT(view.width, 0);
      for (const auto& [x1, x2] : path) {
        EXPECT_GT(view.X(x1), 0) << wide << "x" << high;
        EXPECT_LT(view.X(x1), wide) << wide << "x" << high;
        EXPECT_GT(view.Y(x2), 0) << wide << "x" << high;
        EXPECT_LT(view.Y(x2), high) << wide << "x" << high;
      }
    }
  }
  // No block: the corner of the region.
  const plane::View none = plane::FittedView(plane::PathBounds{}, 500, 500);
  EXPECT_EQ(none.cx, 2);
  EXPECT_EQ(none.width, 8);
}

TEST(ContourLabels, SpreadOverTheViewApartAndClearOfTheEdges) {
  for (const auto& [wide, high] :
       std::vector<std::pair<int, int>>{{800, 600}, {636, 477}, {366, 275}}) {
    plane::View view;
    view.cx = view.cy = 2;
    view.width = 8;
    view.pixelsWide = wide;
    view.pixelsHigh = high;
    const auto lines = plane::ContourLines(view, -1);
    const plane::LabelMargins margins{
        .left = 80, .right = 40, .top = 16, .bottom = 40, .apartX = 60, .apartY = 24};
    const auto labels = plane::ContourLabels(view, lines, margins);
    EXPECT_GE(labels.size(), 5u) << wide << "x" << high;
    for (size_t i = 0; i < labels.size(); ++i) {
      const plane::Label& l = labels[i];
      EXPECT_TRUE(l.x >= 80 && l.x <= wide - 40 && l.y >= 16 && l.y <= high - 40);
      bool onItsLine = false;
      for (const plane::Segment& s : lines[l.line]) {
        onItsLine |= (s.x0 + s.x1) / 2 == l.x && (s.y0 + s.y1) / 2 == l.y;
      }
      EXPECT_TRUE(onItsLine);
      for (size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(std::abs(labels[j].x - l.x) < 60 && std::abs(labels[j].y - l.y) < 24)
            << "labels " << j << " and " << i << " overlap";
      }
    }
  }
}

// The ticks are the multiples of one round spacing inside the view, about a hundred pixels
// apart, in views of every size, near and far from the origin.
TEST(AxisTicks, AreRoundMultiplesInsideTheView) {
  for (const plane::View view :
       {plane::View{3, 1, 10, 800, 600}, plane::View{-2e7, 5e7, 3e-6, 320, 900},
        plane::View{0, 0, 1, 50, 50}}) {
    const plane::Ticks ticks = plane::AxisTicks(view);
    const double unit = view.width / view.pixelsWide;
    ASSERT_GT(ticks.spacing, 0);
    EXPECT_GE(ticks.spacing / unit, 100 - 1e-9);
    EXPECT_LE(ticks.spacing / unit, 500 + 1e-9);
    const double mantissa = ticks.spacing / std::pow(10.0, std::floor(std::log10(ticks.spacing)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                std::abs(mantissa - 5) < 1e-9 || std::abs(mantissa - 10) < 1e-9)
        << ticks.spacing;
    for (const double x : ticks.x1) {
      EXPECT_GE(view.X(x), -1e-6);
      EXPECT_LE(view.X(x), view.pixelsWide + 1e-6);
      EXPECT_EQ(x / ticks.spacing, std::round(x / ticks.spacing));
    }
    for (const double y : ticks.x2) {
      EXPECT_GE(view.Y(y), -1e-6);
      EXPECT_LE(view.Y(y), view.pixelsHigh + 1e-6);
    }
    EXPECT_FALSE(ticks.x1.empty() && view.pixelsWide >= 100);
  }
}

}  // namespace
}  // namespace hj
