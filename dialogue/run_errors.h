// The run-time errors a run can end with, by number.
#pragma once

namespace hj {

constexpr int kErrorBadNumber = 106;     // a number text the reader refused, or no number at all
constexpr int kErrorRangeCheck = 201;    // a variable count outside 1 to kMaxVariables
constexpr int kErrorRealOverflow = 205;  // an overflow or a zero divisor in the search

}  // namespace hj
