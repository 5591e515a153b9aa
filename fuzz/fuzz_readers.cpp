// Feeds arbitrary bytes to the number readers as typed lines, and to the text conversions.
//
// The first byte chooses the kind of each read (bit i set: the i-th read is ReadReal); the rest
// is split into lines at LF, and every other character below code 32 is taken as a blank, as the
// console delivers it. Checked for every input:
//   - each read gives a value or sets error 106 and gives 0, and after an error nothing is read;
//   - each read converts exactly the text that lies where the previous read left the input, up
//     to 32 characters (integers) or 64 (reals), and drops its line only when it succeeded;
//   - the same input gives the same results twice;
//   - a Real read is never a negative zero, and its text fits kMaxRealText.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/numtext.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class VectorLineSource final : public hj::LineSource {
 public:
  explicit VectorLineSource(const std::vector<std::string>& lines) : lines_(lines) {}
  bool ReadLine(std::string& line) override {
    if (next_ == lines_.size()) {
      ++readsAfterEnd_;
      return false;
    }
    line = lines_[next_++];
    return true;
  }
  size_t readsAfterEnd() const { return readsAfterEnd_; }

 private:
  const std::vector<std::string>& lines_;
  size_t next_ = 0;
  size_t readsAfterEnd_ = 0;
};

// Where the next text begins, worked out independently of the reader.
class ExpectedInput {
 public:
  explicit ExpectedInput(const std::vector<std::string>& lines) : lines_(lines) {}
  std::string Take(size_t limit) {
    for (;;) {
      while (position_ < line_.size() && static_cast<unsigned char>(line_[position_]) <= 32) {
        ++position_;
      }
      if (position_ < line_.size()) break;
      if (next_ == lines_.size()) return {};
      line_ = lines_[next_++];
      position_ = 0;
    }
    std::string text;
    while (position_ < line_.size() && text.size() < limit &&
           static_cast<unsigned char>(line_[position_]) > 32) {
      text += line_[position_++];
    }
    return text;
  }
  void DropLine() { position_ = line_.size(); }

 private:
  const std::vector<std::string>& lines_;
  std::string line_;
  size_t position_ = 0;
  size_t next_ = 0;
};

struct Outcome {
  int16_t error = 0;
  std::vector<std::array<uint8_t, 6>> values;
  bool operator==(const Outcome&) const = default;
};

Outcome ReadAll(uint8_t kinds, const std::vector<std::string>& lines) {
  VectorLineSource source(lines);
  hj::NumberReader reader(source);
  ExpectedInput expected(lines);
  Outcome outcome;
  for (int i = 0; i < 8; ++i) {
    const bool real = (kinds >> i) & 1;
    const int16_t before = outcome.error;
    std::array<uint8_t, 6> bytes{};
    if (real) {
      const hj::Real value = reader.ReadReal(outcome.error);
      bytes = value.ToBytes();
      if (value.IsZero()) Check(bytes == std::array<uint8_t, 6>{});
      char text[hj::kMaxRealText];
      const size_t length = hj::FormatRealTo(value, 11, text);
      Check(length >= 1 && length <= hj::kMaxRealText);
    } else {
      const int16_t value = reader.ReadInteger(outcome.error);
      bytes[0] = static_cast<uint8_t>(value);
      bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
    Check(outcome.error == 0 || outcome.error == 106);
    if (outcome.error != 0) Check(bytes == std::array<uint8_t, 6>{});
    if (before != 0) {
      Check(outcome.error == before);
    } else {
      const std::string text = expected.Take(real ? 64 : 32);
      std::array<uint8_t, 6> model{};
      bool ok;
      if (real) {
        const std::optional<hj::Real> value = hj::ParseReal(text);
        ok = value.has_value();
        if (ok) model = value->ToBytes();
      } else {
        const std::optional<int16_t> value = hj::ParseInteger(text);
        ok = value.has_value();
        if (ok) {
          model[0] = static_cast<uint8_t>(*value);
          model[1] = static_cast<uint8_t>(static_cast<uint16_t>(*value) >> 8);
        }
      }
      Check(ok == (outcome.error == 0));
      Check(model == bytes);
      if (ok) expected.DropLine();
    }
    outcome.values.push_back(bytes);
  }
  // Once the input has ended the first time, a read fails; nothing keeps asking for lines.
  Check(source.readsAfterEnd() <= 1);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kinds = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // The whole text through the conversions, twice.
  const std::optional<int16_t> integer = hj::ParseInteger(rest);
  Check(integer == hj::ParseInteger(rest));
  const std::optional<hj::Real> real = hj::ParseReal(rest);
  Check(real == hj::ParseReal(rest));
  if (real) {
    char text[hj::kMaxRealText];
    for (int decimals = 0; decimals <= 11; ++decimals) {
      Check(hj::FormatRealTo(*real, decimals, text) <= hj::kMaxRealText);
    }
  }

  std::vector<std::string> lines;
  std::string line;
  for (const char c : rest) {
    if (c == '\n') {
      lines.push_back(line + "\r\n");
      line.clear();
    } else {
      line += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
  }
  if (!line.empty()) lines.push_back(line + "\r\n");

  Check(ReadAll(kinds, lines) == ReadAll(kinds, lines));
  return 0;
}
