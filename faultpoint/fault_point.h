// Places in the code where a test steps in between two instructions, to deliver a signal there
// for one. In the program a place is nothing at all; a library built for the tests with its
// places on (hj_add_fault_variant, cmake/FaultPoints.cmake) calls there the hook a test has set,
// with the place's name.
#pragma once

#if defined(HJ_FAULT_POINTS)

namespace hj::fault {

using Hook = void (*)(const char* place);
// The hook that every place calls from now on; nullptr for none.
void SetHook(Hook hook);
void Reach(const char* place);

}  // namespace hj::fault

#define HJ_FAULT_POINT(place) ::hj::fault::Reach(place)

#else

#define HJ_FAULT_POINT(place) static_cast<void>(0)

#endif
