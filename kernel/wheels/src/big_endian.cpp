// Byte reversal between big-endian external words and the little-endian host.
#include "jkwheels/big_endian.h"

// The shift works on an int, so the cast must drop what lands above 16 bits: 0x1234 becomes
// 0x123412, then 0x3412.
unsigned int jtoh(unsigned short value) { return static_cast<unsigned short>((value >> 8) | (value << 8)); }

unsigned int htoj(unsigned short value) { return jtoh(value); }

unsigned int jtoh(unsigned int value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

unsigned int htoj(unsigned int value) { return jtoh(value); }

// The two ranges must not overlap: reversing in place would overwrite bytes before they are read.
void jtohmemcpy(unsigned char* destination, unsigned char* source, unsigned int n) {
  for (unsigned int i = 0; i < n; ++i) destination[i] = source[n - 1 - i];
}
