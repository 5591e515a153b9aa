// Console functions that only the console's tests use.
#pragma once

namespace hj::console {

// True when a key or further input is waiting; takes nothing.
bool KeyAvailable();

}  // namespace hj::console
