/*
 * Keeps one hook and passes it the name of each place reached.
 */
#include "faultpoint/fault_point.h"

namespace hj::fault {
namespace {

Hook TheHook = nullptr;

}  // namespace

void SetHook(Hook hook) {
  TheHook = hook;
}

void Reach(const char* place) {
  if (TheHook != nullptr) TheHook(place);
}

}  // namespace hj::fault
