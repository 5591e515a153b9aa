// The engine's geometry of views, built natively from the same sources: for each line
// "cx cy width pixelsWide pixelsHigh extraLevel" on standard input, the doubles of hj_view on one
// line, each as the shortest text that reads back as it.
#include <cstdio>

#include "engine/engine.h"
#include "numtext/decimal_digits.h"

int main() {
  double cx, cy, width, extra;
  int wide, high;
  while (std::scanf("%lf %lf %lf %d %d %lf", &cx, &cy, &width, &wide, &high, &extra) == 6) {
    const int count = hj_view(cx, cy, width, wide, high, extra);
    const double* data = hj_view_data();
    for (int i = 0; i < count; ++i) {
      std::printf("%s%s", i ? " " : "", hj::ShortestText(data[i]).c_str());
    }
    std::printf("\n");
  }
}
