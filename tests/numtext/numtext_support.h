// What the number text tests share: a line source of fixed lines, reads of one line, the shared
// vector files, and a sample of Reals over the whole range.
#pragma once

#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace hj::test {

// Lines handed out one by one; counts the calls so a test sees what was fetched.
class FakeLineSource final : public LineSource {
 public:
  explicit FakeLineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string& line) override {
    ++calls_;
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  int calls() const { return calls_; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  int calls_ = 0;
};

// A typed line: the text and CR LF.
std::string Typed(const std::string& text);

// The Real nearest to num/den.
Real Nearest(long num, long den = 1);

// One read, 'i' of an integer or 'r' of a real: the value's text (a Real's stored form).
std::string ReadValue(NumberReader& reader, char kind, int16_t& error);

// What a read of a line holding just `text` gives: the value's text, or "106".
std::string ReadLineAs(char kind, const std::string& text);
std::string ReadRealLine(const std::string& text);
std::string ReadIntegerLine(const std::string& text);

// The lines of a vector file, without its heading, split at the tabs.
std::vector<std::vector<std::string>> VectorLines(const std::string& name);

// Reals over the whole range, and the Reals next to every power of ten, where the estimate of
// the decimal exponent and the rounding of the powers matter most.
std::vector<Real> SampleReals();

}  // namespace hj::test
