// Where the number readers get their lines.
#pragma once

#include <string>

namespace hj {

// A line is its characters followed by "\r\n"; the source never delivers any other character
// below code 32. Returns false at the end of the input.
class LineSource {
 public:
  virtual bool ReadLine(std::string& line) = 0;

 protected:
  ~LineSource() = default;
};

}  // namespace hj
