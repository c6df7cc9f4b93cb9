#include "element_crc.h"

#include <immintrin.h>

namespace ElementCrc {
namespace {

constexpr uint32_t kPolynomial = 0x000000AFu;

// The tables for slicing by eight: slice k gives the CRC of a byte followed by k zero bytes.
struct Tables {
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t entry = i << 24;
      for (int bit = 0; bit < 8; ++bit) entry = (entry & 0x80000000u) ? (entry << 1) ^ kPolynomial : entry << 1;
      slices[0][i] = entry;
    }
    for (int k = 1; k < 8; ++k) {
      for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t previous = slices[k - 1][i];
        slices[k][i] = (previous << 8) ^ slices[0][previous >> 24];
      }
    }
  }
  uint32_t slices[8][256];
};

const Tables& tables() {
  static const Tables made;
  return made;
}

// Goes on from `crc`, the CRC of the bytes before, eight bytes a step and the tail one by one.
uint32_t sliced(uint32_t crc, const unsigned char* bytes, const unsigned char* end) {
  const uint32_t(&t)[8][256] = tables().slices;
  for (; end - bytes >= 8; bytes += 8) {
    crc ^= (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^
          t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
  }
  for (; bytes < end; ++bytes) crc = t[0][(crc >> 24) ^ *bytes] ^ (crc << 8);
  return crc;
}

// x^n modulo the polynomial, the 32 bits of its remainder.
uint64_t powerOfX(unsigned n) {
  uint32_t remainder = 1;
  for (unsigned i = 0; i < n; ++i) {
    remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ kPolynomial : remainder << 1;
  }
  return remainder;
}

// Multiplying a 128-bit block by x^n modulo the polynomial: its low half times x^n, its high half times
// x^(n + 64), each remainder below 2^32, so that the products fit in 96 bits.
struct FoldConstants {
  explicit FoldConstants(unsigned n) : low(powerOfX(n)), high(powerOfX(n + 64)) {}
  uint64_t low;
  uint64_t high;
};

struct Folds {
  FoldConstants by128{128};
  FoldConstants by256{256};
  FoldConstants by384{384};
  FoldConstants by512{512};
};

const Folds& folds() {
  static const Folds made;
  return made;
}

bool hasCarryLessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return has;
}

// Blocks are read with their first byte as the highest coefficient, the order in which the CRC takes bits.
__attribute__((target("pclmul,ssse3"))) __m128i block(const unsigned char* bytes) {
  const __m128i reversed = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reversed);
}

__attribute__((target("pclmul,ssse3"))) __m128i fold(__m128i value, const FoldConstants& by) {
  const __m128i constants = _mm_set_epi64x(static_cast<long long>(by.high), static_cast<long long>(by.low));
  return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x11), _mm_clmulepi64_si128(value, constants, 0x00));
}

// The bytes in four interleaved lanes of 16-byte blocks, each carried 64 bytes on by a fold, then the lanes
// folded into one 128-bit value congruent to all the blocks read; its CRC, then the tail's, by the tables.
__attribute__((target("pclmul,ssse3"))) uint32_t folded(const unsigned char* bytes, const unsigned char* end) {
  const Folds& by = folds();
  __m128i lanes[4] = {block(bytes), block(bytes + 16), block(bytes + 32), block(bytes + 48)};
  for (bytes += 64; end - bytes >= 64; bytes += 64) {
    for (int i = 0; i < 4; ++i) lanes[i] = _mm_xor_si128(fold(lanes[i], by.by512), block(bytes + 16 * i));
  }
  __m128i value = _mm_xor_si128(_mm_xor_si128(fold(lanes[0], by.by384), fold(lanes[1], by.by256)),
                                _mm_xor_si128(fold(lanes[2], by.by128), lanes[3]));
  for (; end - bytes >= 16; bytes += 16) value = _mm_xor_si128(fold(value, by.by128), block(bytes));
  unsigned char image[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(image), block(reinterpret_cast<const unsigned char*>(&value)));
  return sliced(sliced(0, image, image + 16), bytes, end);
}

}  // namespace

uint32_t of(const unsigned char* bytes, size_t count) {
  if (count >= 64 && hasCarryLessMultiply()) return folded(bytes, bytes + count);
  return sliced(0, bytes, bytes + count);
}

}  // namespace ElementCrc
