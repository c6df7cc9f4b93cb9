// The kernel's atomic word operations. The implementation is chosen once, at the first call of any of them:
// plain read-modify-write code on a one-processor machine, bus-locked operations on a machine with more.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"

// word |= bits; returns the bits.
JKWHEELS_API int atomic_set_int(volatile uint32_t* word, uint32_t bits);
// word &= ~bits; returns the complement of the bits.
JKWHEELS_API int atomic_clear_int(volatile uint32_t* word, uint32_t bits);
// word += n; returns the new value.
JKWHEELS_API int atomic_add_int(volatile uint32_t* word, uint32_t n);
// word -= n; returns the new value.
JKWHEELS_API int atomic_subtract_int(volatile uint32_t* word, uint32_t n);
// Sets bit number `bit` of the bit string of 32-bit words at `bits` (word bit / 32, bit bit % 32); returns the
// bit's previous value, 0 or 1.
JKWHEELS_API int atomic_testandset(char volatile* bits, uint32_t bit);
