/*
 * Turns reads of numbers into plain strings, so a test can compare a value or an error code in one
 * step. The one-line reads build a fresh source and reader each time, so no state passes between
 * them. Sample Reals come from a fixed seed and fixed loops, giving the same values in the same
 * order on each run.
 */
#include "tests/numtext/numtext_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tests/reference/exact_real.h"
#include "tests/reference/number_text_model.h"
#include "tests/support/stored_form.h"

namespace hj::test {

using reference::MustRound;

std::string Typed(const std::string& text) {
  return text + "\r\n";
}

Real Nearest(long num, long den) {
  return MustRound(mpq_class(num, den));
}

std::string ReadValue(NumberReader& reader, char kind, int16_t& error) {
  return kind == 'i' ? std::to_string(reader.ReadInteger(error))
                     : test::Hex(reader.ReadReal(error));
}

std::string ReadLineAs(char kind, const std::string& text) {
  FakeLineSource source({Typed(text)});
  NumberReader reader(source);
  int16_t error = 0;
  const std::string value = ReadValue(reader, kind, error);
  // A set error replaces the value, so "3,1" read as an integer gives "106", not "0".
  return error != 0 ? std::to_string(error) : value;
}

std::string ReadRealLine(const std::string& text) {
  return ReadLineAs('r', text);
}

std::string ReadIntegerLine(const std::string& text) {
  return ReadLineAs('i', text);
}

std::vector<std::vector<std::string>> VectorLines(const std::string& name) {
  std::ifstream file(std::string(HJ_TEST_DATA) + "/" + name);
  // The check does not stop the function: a file that fails to open yields an empty list.
  EXPECT_TRUE(file.is_open()) << name;
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    // A leading tab gives an empty first field; a trailing tab adds no field after it.
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

std::vector<Real> SampleReals() {
  std::vector<Real> values;
  std::mt19937_64 random(12345);
  const uint64_t fractionMask = (uint64_t{1} << 39) - 1;
  for (int i = 0; i < 30000; ++i) {
    const int exponent = static_cast<int>(random() % 255) + 1;
    values.push_back(
        reference::Encode(random() & 1, exponent, (random() & fractionMask) | (uint64_t{1} << 39)));
  }
  for (int k = -38; k <= 38; ++k) {
    const mpq_class power = k >= 0 ? mpq_class(reference::TenTo(static_cast<unsigned>(k)))
                                   : mpq_class(1, reference::TenTo(static_cast<unsigned>(-k)));
    const reference::RealFields f = reference::Decode(MustRound(power));
    for (int delta = -40; delta <= 40; ++delta) {
      // A negative delta wraps when cast, and the unsigned sum wraps back, so this subtracts.
      uint64_t significand = f.significand + static_cast<uint64_t>(delta);
      int exponent = f.exponent;
      if (significand >= (uint64_t{1} << 40)) {
        significand >>= 1;
        ++exponent;
      } else if (significand < (uint64_t{1} << 39)) {
        // Restores the leading bit: 2^39 - 1 becomes 2^40 - 2 at one exponent less, the same
        // value.
        significand <<= 1;
        --exponent;
      }
      if (exponent >= 1 && exponent <= 255) {
        values.push_back(reference::Encode(delta & 1, exponent, significand));
      }
    }
  }
  // Values that print at 3 decimals next to their rounding points: n/1000 + 1/2000 and around.
  for (long n = 0; n < 3000; ++n) {
    // For n = 1 these are 0.0015 and 1.0005, both midway between two texts of 3 decimals.
    values.push_back(MustRound(mpq_class(2 * n + 1, 2000)));
    values.push_back(MustRound(mpq_class(2 * n * 1000 + 1, 2000)));
  }
  return values;
}

}  // namespace hj::test
