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
  FoldConstants by2048{2048};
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

bool hasWideCarryLessMultiply() {
  static const bool has = hasCarryLessMultiply() && __builtin_cpu_supports("vpclmulqdq") &&
                          __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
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

constexpr int kWideLanes = 4;
constexpr ptrdiff_t kWideStep = kWideLanes * 64;

#define WIDE_TARGET __attribute__((target("pclmul,ssse3,vpclmulqdq,avx512f,avx512bw")))

// Four 64-byte blocks at once, each of its 16-byte blocks read as `block` reads one.
WIDE_TARGET __m512i wideBlock(const unsigned char* bytes) {
  const long long reversedHigh = 0x0001020304050607;
  const long long reversedLow = 0x08090A0B0C0D0E0F;
  const __m512i reversed = _mm512_set_epi64(reversedHigh, reversedLow, reversedHigh, reversedLow, reversedHigh,
                                            reversedLow, reversedHigh, reversedLow);
  return _mm512_shuffle_epi8(_mm512_loadu_si512(bytes), reversed);
}

WIDE_TARGET __m512i wideFold(__m512i value, const FoldConstants& by) {
  const long long high = static_cast<long long>(by.high);
  const long long low = static_cast<long long>(by.low);
  const __m512i constants = _mm512_set_epi64(high, low, high, low, high, low, high, low);
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(value, constants, 0x11),
                          _mm512_clmulepi64_epi128(value, constants, 0x00));
}

// As `folded`, 256 bytes a step: sixteen 16-byte lanes in four wide registers, each lane carried 256 bytes on
// by a fold; the lanes are then folded one after the other in the order of their bytes, the rest of the
// 16-byte blocks after them, and the tail goes by the tables.
WIDE_TARGET uint32_t wideFolded(const unsigned char* bytes, const unsigned char* end) {
  const Folds& by = folds();
  __m512i lanes[kWideLanes];
  for (int i = 0; i < kWideLanes; ++i) lanes[i] = wideBlock(bytes + 64 * i);
  for (bytes += kWideStep; end - bytes >= kWideStep; bytes += kWideStep) {
    for (int i = 0; i < kWideLanes; ++i) {
      lanes[i] = _mm512_xor_si512(wideFold(lanes[i], by.by2048), wideBlock(bytes + 64 * i));
    }
  }
  alignas(64) __m128i blocks[kWideLanes * 4];
  for (int i = 0; i < kWideLanes; ++i) _mm512_store_si512(&blocks[4 * i], lanes[i]);
  __m128i value = blocks[0];
  for (int i = 1; i < kWideLanes * 4; ++i) value = _mm_xor_si128(fold(value, by.by128), blocks[i]);
  for (; end - bytes >= 16; bytes += 16) value = _mm_xor_si128(fold(value, by.by128), block(bytes));
  unsigned char image[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(image), block(reinterpret_cast<const unsigned char*>(&value)));
  return sliced(sliced(0, image, image + 16), bytes, end);
}

#undef WIDE_TARGET

}  // namespace

uint32_t of(const unsigned char* bytes, size_t count) {
  if (count >= kWideStep && hasWideCarryLessMultiply()) return wideFolded(bytes, bytes + count);
  if (count >= 64 && hasCarryLessMultiply()) return folded(bytes, bytes + count);
  return sliced(0, bytes, bytes + count);
}

}  // namespace ElementCrc
