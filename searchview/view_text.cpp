#include "searchview/view_text.h"

#include <array>

#include "dialogue/run_errors.h"

namespace hj::view_text {
namespace {

struct NamedText {
  std::string_view name;
  std::string_view text;
};

// Every sentence the views word, by name; {key} stands for a value the sentence is given.
constexpr std::array kTexts = {
    // How a run ended.
    NamedText{"ending.finished", "Поиск завершён: минимум найден."},
    NamedText{"ending.infeasible",
              "Поиск завершён, но допустимая точка не найдена: точка, на которой он остановился, "
              "лежит вне области, и её значение — штраф."},
    NamedText{"ending.overflow",
              "Поиск прерван: число по модулю превысило наибольшее допустимое значение "
              "(переполнение, ошибка {error}); показано всё до этого места."},
    NamedText{"ending.error", "Поиск прерван ошибкой {error}; показано всё до неё."},
    NamedText{"ending.interrupted",
              "Прогон прерван пользователем (Ctrl-C){after}; показано всё до прерывания."},
    NamedText{"ending.outputClosed", "Прогон прерван: вывод закрыт{after}; показано всё до этого."},
    NamedText{"ending.stopped", "Прогон остановлен{after}; показано всё до остановки."},
    NamedText{"ending.after", " после блока {blocks}"},
    // Which blocks were kept.
    NamedText{"thinning.none", "Показаны все блоки прогона: {total}."},
    NamedText{"thinning.thinned",
              "Прогон прорежен (блоков в нём: {total}): первые {head} и последние {tail} показаны "
              "все, между ними — каждый {stride}-й; всего показано блоков: {kept}."},
    // A block's title, for the block asked for.
    NamedText{"block.title", "Блок {number} из {total}"},
    NamedText{"block.absent", "Блок {number} из {total} (блока {requested} в прогоне нет)"},
    NamedText{"block.leftOut",
              "Блока {requested} из {total} на странице нет (прогон прорежен); показан ближайший "
              "сохранённый — блок {number}"},
    // What a block is.
    NamedText{"kind.start", "начальная точка"},
    NamedText{"kind.probe", "пробный шаг по x{k} ({move})"},
    NamedText{"kind.probeUnchanged", "пробный шаг по x{k} (без изменения)"},
    NamedText{"kind.pattern", "поиск по образцу"},
    NamedText{"kind.return", "замена базисной точки (возврат к ней)"},
    NamedText{"kind.reduce", "уменьшение длины шага"},
    NamedText{"mode.pattern", "после поиска по образцу"},
    NamedText{"mode.base", "от базисной точки"},
    // A probe's trials.
    NamedText{"move.up", "x{k} + {step}"},
    NamedText{"move.down", "x{k} − {step}"},
    NamedText{"value.feasible", "f = {value}"},
    NamedText{"value.penalty", "вне области, штраф {value}"},
    NamedText{"trial.kept", "{move} = {coordinate}: {value} < {start}, принят"},
    NamedText{"trial.rejected", "{move} = {coordinate}: {value} ≥ {start}, отвергнут"},
    NamedText{"mark.feasible", "f = {value}"},
    NamedText{"mark.penalty", "штраф {value}"},
    // The decision that ended a block.
    NamedText{"decision.startFeasible", "начальная точка в области: f = {value}"},
    NamedText{"decision.startPenalty", "начальная точка вне области: штраф {value}"},
    NamedText{"decision.probeKept", "{value} < {start}: пробный шаг принят"},
    NamedText{"decision.probeUnchanged", "в обеих пробах f не ниже {start}: x{k} не меняется"},
    NamedText{"decision.pattern", "{sweep} < {base} − {threshold}: поиск по образцу"},
    NamedText{"decision.return",
              "{sweep} ≥ {base} − {threshold}: замена базисной точки (возврат к ней)"},
    NamedText{"decision.reduce", "{sweep} ≥ {base} − {threshold}: шаг {before} → {after}"},
    NamedText{"decision.margin",
              "сравнение с d = базисное значение − порог, как его вычислил поиск: d = {margin}"},
    NamedText{"cost", "количество вычислений функции: {before} → {after}"},
    // The rows of a block's values.
    NamedText{"row.kind", "Действие"},
    NamedText{"row.mode", "Режим"},
    NamedText{"row.step", "Длина шага"},
    NamedText{"row.evaluations", "Количество вычислений функции"},
    NamedText{"row.value", "Значение функции"},
    NamedText{"row.coordinate", "x{k}"},
    NamedText{"row.baseValue", "Значение функции в базисной точке"},
    NamedText{"row.baseCoordinate", "базисная x{k}"},
};

void Append(Parts& to, const Parts& parts) {
  for (const Part& part : parts) {
    if (!part.isNumber && part.words.empty()) continue;
    if (!part.isNumber && !to.empty() && !to.back().isNumber) {
      to.back().words += part.words;
    } else {
      to.push_back(part);
    }
  }
}

}  // namespace

Parts Words(std::string words) {
  return {Part{false, std::move(words), 0}};
}

Parts Number(double value) {
  return {Part{true, "", value}};
}

std::string_view Text(std::string_view name) {
  for (const NamedText& text : kTexts) {
    if (text.name == name) return text.text;
  }
  return "";
}

namespace {

// Hands each piece of the text named `name` to `piece`: its words (false) and its keys (true).
template <class Piece>
void Expand(std::string_view name, Piece piece) {
  std::string_view text = Text(name);
  while (!text.empty()) {
    const size_t open = text.find('{');
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      piece(false, text);
      return;
    }
    piece(false, text.substr(0, open));
    piece(true, text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
  }
}

}  // namespace

Parts Say(std::string_view name, std::initializer_list<std::pair<std::string_view, Parts>> values) {
  Parts out;
  Expand(name, [&](bool isKey, std::string_view piece) {
    if (!isKey) return Append(out, Words(std::string(piece)));
    for (const auto& [key, parts] : values) {
      if (key == piece) Append(out, parts);
    }
  });
  return out;
}

std::string SayWords(std::string_view name,
                     std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out;
  Expand(name, [&](bool isKey, std::string_view piece) {
    if (!isKey) {
      out += piece;
      return;
    }
    for (const auto& [key, words] : values) {
      if (key == piece) out += words;
    }
  });
  return out;
}

std::string Ending(const RunEnding& ending, bool feasible, int64_t blocks) {
  const std::string after =
      blocks < 0 ? std::string() : SayWords("ending.after", {{"blocks", std::to_string(blocks)}});
  switch (ending.kind) {
    case RunEnding::Kind::kFinished:
      break;
    case RunEnding::Kind::kRunError:
      return SayWords(ending.errorNumber == kErrorRealOverflow ? "ending.overflow" : "ending.error",
                      {{"error", std::to_string(ending.errorNumber)}});
    case RunEnding::Kind::kInterrupted:
      return SayWords("ending.interrupted", {{"after", after}});
    case RunEnding::Kind::kOutputClosed:
      return SayWords("ending.outputClosed", {{"after", after}});
  }
  return SayWords(feasible ? "ending.finished" : "ending.infeasible");
}

std::string Stopped(int64_t blocks) {
  return SayWords("ending.stopped",
                  {{"after", SayWords("ending.after", {{"blocks", std::to_string(blocks)}})}});
}

std::string Thinning(const BlockRecord& record) {
  const std::string total = std::to_string(record.TotalBlocks());
  if (!record.Thinned()) return SayWords("thinning.none", {{"total", total}});
  return SayWords("thinning.thinned", {{"total", total},
                                       {"head", std::to_string(BlockRecord::kHeadBlocks)},
                                       {"tail", std::to_string(BlockRecord::kTailBlocks)},
                                       {"stride", std::to_string(record.MiddleStride())},
                                       {"kept", std::to_string(record.KeptCount())}});
}

}  // namespace hj::view_text
