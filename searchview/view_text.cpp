/*
 * Builds the Russian sentences shown beside the picture: one from the way the run ended, the other
 * from the block counts of the record. Both functions just return text and keep no state.
 */
#include "searchview/view_text.h"

namespace hj::view_text {

std::string Ending(const RunEnding& ending, bool feasible) {
  switch (ending.kind) {
    case RunEnding::Kind::kFinished:
      break;
    case RunEnding::Kind::kRunError:
      // Error 205 is explained as an overflow; another number is printed as it is.
      if (ending.errorNumber == 205) {
        return "Поиск прерван: число по модулю превысило наибольшее допустимое значение "
               "(переполнение, "
               "ошибка "
               "205); показано всё до этого места.";
      }
      return "Поиск прерван ошибкой " + std::to_string(ending.errorNumber) +
             "; показано всё до неё.";
    case RunEnding::Kind::kInterrupted:
      return "Прогон прерван пользователем (Ctrl-C); показано всё до прерывания.";
    case RunEnding::Kind::kOutputClosed:
      return "Прогон прерван: вывод закрыт; показано всё до этого.";
  }
  // Reached by a finished run alone, so `feasible` has no effect on the other endings.
  if (!feasible) {
    return "Поиск завершён, но допустимая точка не найдена: точка, на которой он остановился, "
           "лежит вне области, и её значение — штраф.";
  }
  return "Поиск завершён: минимум найден.";
}

std::string Thinning(const BlockRecord& record) {
  const int64_t total = record.TotalBlocks();
  // An unthinned record needs its total only; a thinned one also tells the head, the tail, the
  // stride between them and the number kept.
  if (!record.Thinned()) return "Показаны все блоки прогона: " + std::to_string(total) + ".";
  return "Прогон прорежен (блоков в нём: " + std::to_string(total) + "): первые " +
         std::to_string(BlockRecord::kHeadBlocks) + " и последние " +
         std::to_string(BlockRecord::kTailBlocks) + " показаны все, между ними — каждый " +
         std::to_string(record.MiddleStride()) +
         "-й; всего показано блоков: " + std::to_string(record.KeptCount()) + ".";
}

}  // namespace hj::view_text
