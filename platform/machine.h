// What the program takes of the compiler and the machine beyond standard C++, said once: every
// file that relies on either includes this header.
#pragma once

#include <bit>

namespace hj {

// An unsigned 128-bit integer, for full 64-bit products and for texts held in a register: an
// extension of GCC and clang.
__extension__ typedef unsigned __int128 UInt128;

// The number texts are put together in registers, the first character in the lowest byte, and
// stored with copies of 4 or 8 bytes; the console finds the first byte of a word with some
// property by counting the zero bits below it. Both take the first byte in memory to be the
// lowest of the word, so a machine of the other order must not build the program at all.
static_assert(std::endian::native == std::endian::little,
              "texts are stored from registers and bytes found in words in little-endian order");

}  // namespace hj
