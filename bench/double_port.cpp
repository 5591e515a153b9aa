// The search of hjsearch ported plainly to double and printf: the yardstick run_bench.py times
// the program against.
//
// It reads the same input (the number of variables, the start point, the step), does the same
// search with the same test problem, penalty and end test, and writes the same shape of trace:
// each block's title and value, then one coordinate a line, every number with printf("%.3f").
// It is not byte-identical to the program (double rounds differently, so its searches take other
// paths), which is why the script compares time per trace line. Standard C and C++ only.
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kMaxVariables = 10;
constexpr double kEpsilon = 1e-8;
constexpr double kPenalty = 1.7e38;

struct Port {
  int n = 0;
  double trial[kMaxVariables + 1] = {};
  double current[kMaxVariables + 1] = {};
  double base[kMaxVariables + 1] = {};
  double pattern[kMaxVariables + 1] = {};
  double step = 0;
  double value = 0;
  double currentValue = 0;
  double baseValue = 0;
  bool patternMode = false;
  int64_t evaluations = 0;

  void Evaluate() {
    const double x1 = trial[1], x2 = trial[2];
    value = 3 * x1 * x1 + 4 * x1 * x2 + 5 * x2 * x2;
    if (x1 < 0 || x2 < 0 || x1 + x2 < 4) value = kPenalty;
    ++evaluations;
  }

  void WriteBlock(const char* title) {
    std::printf("%s%.3f\n", title, value);
    for (int i = 1; i <= n; ++i) std::printf("%.3f\n", trial[i]);
  }

  void Probe(int k) {
    trial[k] = current[k] + step;
    Evaluate();
    bool succeeded = value < currentValue;
    if (!succeeded) {
      trial[k] = current[k] - step;
      Evaluate();
      succeeded = value < currentValue;
    }
    if (succeeded) {
      current[k] = trial[k];
    } else {
      trial[k] = current[k];
    }
    Evaluate();
    currentValue = value;
    WriteBlock("Пробный шаг  ");
  }

  void Run() {
    for (int i = 1; i <= n; ++i) current[i] = pattern[i] = base[i] = trial[i];
    Evaluate();
    currentValue = baseValue = value;
    WriteBlock("Начальное значение функции");
    for (;;) {
      for (int k = 1; k <= n; ++k) Probe(k);
      if (baseValue - kEpsilon > currentValue) {
        for (int i = 1; i <= n; ++i) {
          pattern[i] = 2 * current[i] - base[i];
          base[i] = current[i];
          trial[i] = current[i] = pattern[i];
        }
        Evaluate();
        baseValue = currentValue;
        patternMode = true;
        currentValue = value;
        WriteBlock("Поиск по образцу  ");
      } else if (patternMode) {
        for (int i = 1; i <= n; ++i) pattern[i] = current[i] = trial[i] = base[i];
        Evaluate();
        patternMode = false;
        currentValue = baseValue = value;
        WriteBlock("Замена базисной точки  ");
      } else {
        step /= 10;
        std::puts("Уменьшить длину шага");
        if (step < kEpsilon) return;
      }
    }
  }
};

}  // namespace

int main() {
  static Port port;
  std::puts("Модифицированный метод Хука-Дживса");
  std::puts("Введите число переменных:");
  if (std::scanf("%d", &port.n) != 1 || port.n < 1 || port.n > kMaxVariables) return 2;
  std::puts("Введите начальную точку x1,x2,...,xN");
  for (int i = 1; i <= port.n; ++i) {
    if (std::scanf("%lf", &port.trial[i]) != 1) return 2;
  }
  std::puts("Введите длину шага");
  if (std::scanf("%lf", &port.step) != 1) return 2;
  port.Run();
  std::puts("Минимум найден");
  for (int i = 1; i <= port.n; ++i) std::printf("x(%d)=%.3f\n", i, port.pattern[i]);
  std::printf("Минимум функции равен %.3f\n", port.baseValue);
  std::printf("Количество вычислений функции равно %lld\n",
              static_cast<long long>(port.evaluations));
  return 0;
}
