#include "tracetext/trace_text.h"

#include "numtext/numtext.h"

namespace hj {

std::string_view BlockTitle(BlockKind kind) {
  switch (kind) {
    case BlockKind::kStart:
      return "Начальное значение функции";
    case BlockKind::kProbe:
      return "Пробный шаг  ";
    case BlockKind::kPatternMove:
      return "Поиск по образцу  ";
    case BlockKind::kReturnToBase:
      return "Замена базисной точки  ";
    case BlockKind::kStepReduction:
      break;
  }
  return "Уменьшить длину шага";
}

static_assert(kMaxRealText <= UINT8_MAX);

std::string_view TraceTextWriter::NumberFor(Real value, NumberText& kept) {
  // Real's == is equality of the stored form (zero has one form only), so an equal value has the
  // same text.
  if (kept.length == 0 || !(kept.value == value)) {
    kept.value = value;
    kept.length = static_cast<uint8_t>(FormatRealTo(value, 3, kept.text));
  }
  return std::string_view(kept.text, kept.length);
}

void TraceTextWriter::Write(const SearchBlock& block, TraceLineSink& sink) {
  sink.Text(BlockTitle(block.kind));
  if (block.kind == BlockKind::kStepReduction) {
    sink.LineEnd();
    return;
  }
  sink.Text(NumberFor(block.value, value_));
  sink.LineEnd();
  for (int i = 1; i <= block.variableCount; ++i) {
    sink.TextLine(NumberFor((*block.point)[i], coordinates_[static_cast<size_t>(i)]));
  }
}

}  // namespace hj
