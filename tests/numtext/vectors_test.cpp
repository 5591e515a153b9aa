// The number conversions against the shared vector files, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "tests/numtext/numtext_support.h"
#include "tests/support/stored_form.h"

namespace hj {
namespace {

using test::FromHex;
using test::ReadIntegerLine;
using test::ReadRealLine;
using test::VectorLines;

// ---- The shared vectors ----

// One file of vectors: its fields before the last give the text the program must make, the last
// field is that text.
struct VectorFile {
  const char* name;
  size_t fields;
  std::string (*compute)(const std::vector<std::string>& fields);
};

void PrintTo(const VectorFile& file, std::ostream* out) {
  *out << file.name;
}

class NumberTextVectors : public testing::TestWithParam<VectorFile> {};

TEST_P(NumberTextVectors, AgreeLineByLine) {
  const VectorFile& file = GetParam();
  const auto lines = VectorLines(file.name);
  ASSERT_GT(lines.size(), 1000u);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), file.fields) << "line " << i + 2;
    EXPECT_EQ(file.compute(lines[i]), lines[i].back()) << "line " << i + 2 << ": " << lines[i][0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, NumberTextVectors,
    testing::Values(
        VectorFile{"read-real.txt", 2, [](const auto& f) { return ReadRealLine(f[0]); }},
        VectorFile{"read-integer.txt", 2, [](const auto& f) { return ReadIntegerLine(f[0]); }},
        VectorFile{"format-real.txt", 4,
                   [](const auto& f) {
                     return FormatReal(FromHex(f[0]), std::stoi(f[1]), std::stoi(f[2]));
                   }}),
    [](const testing::TestParamInfo<VectorFile>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '.'; ++p) {
        if (*p != '-') name += *p;
      }
      return name;
    });

}  // namespace
}  // namespace hj
