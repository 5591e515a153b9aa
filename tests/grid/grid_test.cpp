// The grid of --ends: its grammar and errors, its values' texts, its order and its pieces.
#include "grid/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hj::grid {
namespace {

// Leaves the text as it is and so keeps the messages in UTF-8, which lets the tests below look for
// plain literals in them.
std::string Plain(std::string_view text) {
  return std::string(text);
}
// Adds the quotes and escapes nothing, so typed text appears in an expected message exactly as it
// stands in the item.
std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}
const ErrorWords kWords{Plain, Quote};

// Asks for every index from 0 to count - 1, so comparing the result checks the axis's length along
// with its texts.
std::vector<std::string> Values(const Axis& axis) {
  std::vector<std::string> texts;
  for (int64_t i = 0; i < axis.count; ++i) texts.push_back(axis.points.Text(i));
  return texts;
}

TEST(Grid, ReadsItemsInAnyOrderIntoGridOrder) {
  Grid grid;
  std::string error;
  // The items are typed as step, x2, x1, yet the axes must come out as step, x1, x2. Parsing is
  // asserted because the lines below index into the axes.
  ASSERT_TRUE(grid.Parse("step=1E-5,x2=-1:1:3,x1=0:1:5", kWords, error)) << error;
  EXPECT_EQ(grid.VariableCount(), 2);
  // 1 step * 5 values of x1 * 3 values of x2.
  EXPECT_EQ(grid.Rows(), 15);
  ASSERT_EQ(grid.Axes().size(), 3u);
  EXPECT_EQ(grid.Axes()[0].name, "step");
  EXPECT_EQ(Values(grid.Axes()[0]), std::vector<std::string>{"1E-5"});
  EXPECT_EQ(Values(grid.Axes()[1]), (std::vector<std::string>{"0", "0.25", "0.5", "0.75", "1"}));
  EXPECT_EQ(Values(grid.Axes()[2]), (std::vector<std::string>{"-1", "0", "1"}));
  // The last coordinate fastest.
  std::vector<int64_t> indexes;
  grid.IndexesOf(0, indexes);
  EXPECT_EQ(indexes, (std::vector<int64_t>{0, 0, 0}));
  // With 3 values of x2 to each x1, row 4 = 1 * 3 + 1 is index 1 on both axes. The vector is
  // reused, so each call has to replace what the last one left.
  grid.IndexesOf(4, indexes);
  EXPECT_EQ(indexes, (std::vector<int64_t>{0, 1, 1}));
  grid.IndexesOf(14, indexes);
  EXPECT_EQ(indexes, (std::vector<int64_t>{0, 4, 2}));
}

TEST(Grid, ValueTexts) {
  struct Case {
    const char* item;
    std::vector<std::string> values;
  };
  // Texts keep at most 12 significant digits and drop trailing zeros; the exponent form begins at
  // 1E6 and below 0.001. The form depends on the rounded value: 9.999999999995E5 has 13 digits and
  // rounds to 1000000, hence 1E6, while 999999.9999994 rounds down and stays plain.
  const Case cases[] = {
      {"0:1:3", {"0", "0.5", "1"}},
      {"0:1:4", {"0", "0.333333333333", "0.666666666667", "1"}},
      {"1:2:4", {"1", "1.33333333333", "1.66666666667", "2"}},
      {"-1:-2:3", {"-1", "-1.5", "-2"}},
      {"2:0:3", {"2", "1", "0"}},
      {"1E5", {"100000"}},
      {"1E6", {"1E6"}},
      {"9.999999999995E5", {"1E6"}},  // rounds up into the exponent form
      {"999999.9999994", {"999999.999999"}},
      {"0.001", {"0.001"}},
      {"0.00099", {"9.9E-4"}},
      {"1E$A", {"1E10"}},
      {"-.5", {"-0.5"}},
      {"5.", {"5"}},
      {".", {"0"}},
      {"1.7E38", {"1.7E38"}},
      {"1.23456789012345", {"1.23456789012"}},
      {"1.000000000005", {"1.00000000001"}},  // a half goes away from zero
      {"-1.000000000005", {"-1.00000000001"}},
      {"1.0000000000049", {"1"}},
      {"3:3.0:1", {"3"}},
      {"0:1E-30:3", {"0", "5E-31", "1E-30"}},
      {"123456789012345678:123456789012345679:2", {"1.23456789012E17", "1.23456789012E17"}},
  };
  for (const Case& c : cases) {
    Grid grid;
    std::string error;
    // The step is there because a grid without one is refused; it takes axis 0, so x1 is axis 1.
    ASSERT_TRUE(grid.Parse(std::string("x1=") + c.item + ",step=1", kWords, error))
        << c.item << ": " << error;
    EXPECT_EQ(Values(grid.Axes()[1]), c.values) << c.item;
  }
}

TEST(Grid, UsageErrorsNameWhatWasWrong) {
  struct Case {
    const char* grid;
    const char* words;  // a part of the message
  };
  // The row limit applies to the product of the counts: 40000 * 40000 * 2 is 3.2 billion. In the
  // last case the spacing is 2E-63 / 3, which puts the second point at about -3.33E-64.
  const Case cases[] = {
      {"", "пустая сетка"},
      {"x1=1,step", "ИМЯ=ЗНАЧЕНИЕ"},
      {"y=1,x1=1,step=1", "неизвестное имя \"y\""},
      {"x0=1,step=1", "неизвестное имя \"x0\""},
      {"x01=1,step=1", "неизвестное имя \"x01\""},
      {"x1=1,x11=1,step=1", "переменных больше 10: \"x11\""},
      {"x1=1,x1=2,step=1", "\"x1\" названа дважды"},
      {"x1=1,x3=1,step=1", "не названа \"x2\""},
      {"step=1", "ни одна переменная"},
      {"x1=1", "не назван шаг"},
      {"x1=1:2,step=1", "ОТ:ДО:ЧИСЛО"},
      {"x1=1:2:3:4,step=1", "ОТ:ДО:ЧИСЛО"},
      {"x1=0:1:0,step=1", "число точек меньше 1 в \"x1=0:1:0\""},
      {"x1=0:1:-2,step=1", "число точек меньше 1"},
      {"x1=0:1:2.5,step=1", "число точек \"2.5\""},
      {"x1=0:1:1,step=1", "ОТ и ДО должны совпадать: \"x1=0:1:1\""},
      {"x1=1e,step=1", "число \"1e\" в \"x1=1e\" программа не читает"},
      {"x1=1.8E38,step=1", "\"1.8E38\""},
      {"x1=1E39,step=1", "\"1E39\""},
      {"x1=0x10,step=1", "\"0x10\""},
      {"x1=,step=1", "число \"\""},
      {"x1=1 2,step=1", "\"1 2\""},
      {"x1=0:1:40000,x2=0:1:40000,step=0:1:2", "больше 1000000000 строк"},
      {"x1=0:1:1000000001,step=1", "больше 1000000000 строк"},
      // A value between two the reader takes, which it does not: below 1E-63 in magnitude.
      {"x1=-1E-63:1E-63:4,step=1", "значение \"-3.33333333333E-64\""},
  };
  for (const Case& c : cases) {
    Grid grid;
    std::string error;
    EXPECT_FALSE(grid.Parse(c.grid, kWords, error)) << c.grid;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.grid << ": " << error;
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(error.rfind("--ends: ", 0), 0u) << error;
  }
}

// Pieces count from 1 to the total, so 0/7 and 8/7 fall just outside the range.
TEST(Part, ReadsAndRefuses) {
  int64_t index = 0, count = 0;
  std::string error;
  ASSERT_TRUE(ParsePart("3/7", kWords, index, count, error));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(count, 7);
  for (const char* bad : {"", "3", "/7", "3/", "0/7", "8/7", "-1/7", "1/0", "a/b", "1/2/3",
                          "1/10000000000", " 1/2"}) {
    EXPECT_FALSE(ParsePart(bad, kWords, index, count, error)) << bad;
    EXPECT_EQ(error.rfind("--part: ", 0), 0u) << error;
  }
}

TEST(Part, PiecesCoverTheRowsInOrderOnce) {
  for (const int64_t rows : {int64_t{0}, int64_t{1}, int64_t{7}, int64_t{2500}, kMaxRows}) {
    for (const int64_t count : {int64_t{1}, int64_t{3}, int64_t{7}, int64_t{40}, kMaxRows}) {
      // Where the previous piece ended, which is where the next one must begin.
      int64_t next = 0;
      // Every piece for small counts; the first, middle and last ones for large.
      for (int64_t i = 1; i <= count; i += count > 100 ? count / 3 : 1) {
        const RowRange piece = PieceOf(rows, i, count);
        // Neighbours can be compared only when the loop visits each piece; with large counts it
        // strides over most of them.
        if (count <= 100) {
          EXPECT_EQ(piece.first, next);
        }
        EXPECT_LE(piece.first, piece.end);
        // Keeps the pieces even: 7 rows in 3 pieces allow at most 7 / 3 + 1 = 3 rows each. With
        // more pieces than rows some are empty, which the check above permits.
        EXPECT_LE(piece.end - piece.first, rows / count + 1);
        next = piece.end;
      }
      // Checked apart from the loop, so the outer ends are pinned whatever pieces the stride lands
      // on.
      EXPECT_EQ(PieceOf(rows, count, count).end, rows);
      EXPECT_EQ(PieceOf(rows, 1, count).first, 0);
    }
  }
}

}  // namespace
}  // namespace hj::grid
