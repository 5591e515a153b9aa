#include "tracetext/trace_text.h"

#include "numtext/numtext.h"

namespace hj {
namespace {

void WriteNumber(Real value, TraceLineSink& sink) {
  char text[kMaxRealText];
  sink.Text(std::string_view(text, FormatRealTo(value, 3, text)));
}

}  // namespace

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

void TraceTextWriter::Write(const SearchBlock& block, TraceLineSink& sink) {
  sink.Text(BlockTitle(block.kind));
  if (block.kind == BlockKind::kStepReduction) {
    sink.LineEnd();
    return;
  }
  WriteNumber(block.value, sink);
  sink.LineEnd();
  for (int i = 1; i <= block.variableCount; ++i) {
    WriteNumber((*block.point)[i], sink);
    sink.LineEnd();
  }
}

}  // namespace hj
