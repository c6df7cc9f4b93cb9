// Byte order between the kernel's external big-endian words and the little-endian host.
#pragma once

#include "jkwheels/export.h"

// The 16-bit value with its two bytes swapped.
JKWHEELS_API unsigned int jtoh(unsigned short value);
JKWHEELS_API unsigned int htoj(unsigned short value);
// The 32-bit value with its four bytes reversed.
JKWHEELS_API unsigned int jtoh(unsigned int value);
JKWHEELS_API unsigned int htoj(unsigned int value);
// Copies n bytes in reverse order (destination[i] = source[n - 1 - i]); the two must not overlap.
JKWHEELS_API void jtohmemcpy(unsigned char* destination, unsigned char* source, unsigned int n);
