// Numbers for reading: four significant digits, rounded half up, in exponent form below 1E-3 and
// from 1E6 ("0.2", "44", "1E-8", "1.7E38"), with no trailing zeros after the point.
#pragma once

#include <string>

#include "real/real.h"

namespace hj {

std::string ReadingForm(double value);
// The same with `digits` significant digits (1 to 17) instead of four.
std::string ReadingForm(double value, int digits);
// The Real's exact value in the same form.
std::string ReadingForm(Real value);

}  // namespace hj
