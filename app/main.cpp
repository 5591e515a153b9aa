#include "app/program.h"

int main() {
  hj::RunProgram();
}
