// The graph of f along x1 against exact rational arithmetic: the curve's vertices lie on f, the
// range of values fits the curve, the stretches outside the region end at x1 = 4, and the ticks
// read apart, in views from the whole path down to a view a hundred-billionth wide.
#include "searchview/line_plot.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace hj {
namespace {

struct Case {
  double cx, width;
};
const std::vector<Case> kViews = {
    {5.5, 9.2},            // the whole path of 1; 7; 1
    {4, 1e-3},             // at the region's edge
    {4.000000012, 1e-11},  // the last steps there
    {0, 2},                // about the parabola's vertex, all outside the region
    {1e6, 1e-4},           // far out
    {-3, 1},               // wholly outside, the curve falling
};

// The exact value along x1 at the pixel column x of the view.
mpq_class ValueAt(const line::View& view, double x) {
  const mpq_class x1 = mpq_class(view.cx) + (mpq_class(x) - mpq_class(view.pixelsWide) / 2) *
                                                mpq_class(view.width) / view.pixelsWide;
  return 3 * x1 * x1;
}

// The exact pixel row of the value f in the view.
mpq_class Row(const line::View& view, const mpq_class& f) {
  const mpq_class low = mpq_class(view.centreValue) + mpq_class(view.low);
  const mpq_class high = mpq_class(view.centreValue) + mpq_class(view.high);
  return view.pixelsHigh - (f - low) / (high - low) * view.pixelsHigh;
}

TEST(LinePlot, TheCurveLiesOnFAndFillsTheHeight) {
  for (const Case& c : kViews) {
    SCOPED_TRACE(c.width);
    const line::View view = line::Fitted(c.cx, c.width, 800, 600);
    const auto curve = line::Curve(view);
    ASSERT_EQ(curve.size(), 401u);
    double top = 600, bottom = 0;
    for (const auto& [x, y] : curve) {
      EXPECT_LT(abs(mpq_class(y) - Row(view, ValueAt(view, x))), 0.01) << x;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    // The range is the curve's with 6 % to spare on either side.
    EXPECT_NEAR(top, 600 * 0.06 / 1.12, 1);
    EXPECT_NEAR(bottom, 600 - 600 * 0.06 / 1.12, 1);
    // A point of the path lands on the curve.
    EXPECT_NEAR(line::YAlong(view, c.cx), curve[200][1], 1e-6);
  }
}

TEST(LinePlot, TheStretchesOutsideTheRegionEndAtFour) {
  struct Expected {
    Case view;
    size_t stretches, edges;
  };
  const std::vector<Expected> cases = {
      {{5.5, 9.2}, 1, 1}, {{4, 1e-3}, 1, 1}, {{4.000000012, 1e-11}, 0, 0},
      {{0, 2}, 1, 0},     {{10, 1}, 0, 0},   {{-3, 1}, 1, 0}};
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.view.cx);
    const line::View view = line::Fitted(e.view.cx, e.view.width, 800, 600);
    const line::Outside outside = line::OutsideRegion(view);
    ASSERT_EQ(outside.stretches.size(), e.stretches);
    EXPECT_EQ(outside.edges.size(), e.edges);
    for (const auto& [x0, x1] : outside.stretches) EXPECT_EQ(x0, 0);  // only x1 < 4 lies outside
    for (const double x : outside.edges) {
      const mpq_class x1 = mpq_class(view.cx) + (mpq_class(x) - 400) * mpq_class(view.width) / 800;
      EXPECT_LT(abs(mpq_class(x1 - 4)), mpq_class(view.width) / 800 / 100);
      EXPECT_EQ(outside.inside[0], x);
    }
    EXPECT_EQ(outside.inside[1] > outside.inside[0], e.view.cx + e.view.width / 2 > 4);
  }
}

TEST(LinePlot, TicksLieOnTheirValuesAndReadApart) {
  for (const Case& c : kViews) {
    SCOPED_TRACE(c.width);
    const line::View view = line::Fitted(c.cx, c.width, 800, 600);
    const line::Ticks ticks = line::AxisTicks(view);
    EXPECT_GE(ticks.x1.size(), 5u);
    EXPECT_GE(ticks.values.size(), 4u);
    for (const auto& [spacing, list] :
         {std::pair{ticks.x1Spacing, &ticks.x1}, std::pair{ticks.valueSpacing, &ticks.values}}) {
      std::set<std::string> texts;
      for (const auto& [pixel, value] : *list) {
        EXPECT_GE(pixel, 0);
        EXPECT_LE(pixel, list == &ticks.x1 ? 800 : 600);
        texts.insert(line::TickText(value, spacing));
      }
      EXPECT_EQ(texts.size(), list->size()) << *texts.begin();
    }
    for (const auto& [y, value] : ticks.values) {
      EXPECT_LT(abs(mpq_class(y) - Row(view, mpq_class(value))), 0.01);
    }
  }
}

TEST(LinePlot, TickTexts) {
  struct Text {
    double value, spacing;
    const char* text;
  };
  const std::vector<Text> cases = {
      {4.00005, 5e-5, "4.00005"},
      {4, 5e-5, "4"},
      {50, 50, "50"},
      {0.2, 0.2, "0.2"},
      {0, 1e-9, "0"},
      {1.5e-7, 5e-8, "1.5E-7"},
      {2000400, 100, "2.0004E6"},
      {-3.25, 0.05, "-3.25"},
      {48.0000000012, 2e-10, "48.0000000012"},
      // The plane's ticks read by the same rule.
      {2, 1, "2"},
      {2.5, 0.5, "2.5"},
      {3, 0.5, "3"},
      {-4, 2, "-4"},
      {3.000000002, 1e-9, "3.000000002"},
      {0.002, 0.001, "0.002"},
      {2e-4, 1e-4, "2E-4"},
      {2e6, 1e6, "2E6"},
      {-0.25, 0.05, "-0.25"},
      {7, 1e-16, "7"},
  };
  for (const Text& t : cases) EXPECT_EQ(line::TickText(t.value, t.spacing), t.text) << t.value;
}

}  // namespace
}  // namespace hj
