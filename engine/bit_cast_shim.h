// std::bit_cast where the C++ library lacks it (the libc++ of Debian's emscripten): the
// compiler's builtin does the same. Included ahead of every source of the engine.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
