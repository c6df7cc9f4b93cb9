// A signed 64-bit integer kept as two 32-bit halves, with the arithmetic, comparisons and decimal text the
// kernel uses for sizes, counters and identifiers.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"
#include "jutils/kernel_string.h"

// Represents a signed 64-bit number in two's complement, split into a low and a high word.
// Comparisons by size with 32-bit operands join the halves into one pattern and read that as
// signed, while equality can compare the halves directly. The arithmetic members that return a new
// value copy the object and run the matching compound assignment on the copy, so the operands stay
// unchanged. Separate overloads for signed and unsigned 32-bit operands keep the sign of the
// operand from being lost.
class JKWHEELS_API LongLong {
 public:
  // Leaves both halves unset; assign a value before reading it.
  LongLong() {}
  LongLong(uint32_t low) : lo_(low), hi_(0) {}
  // Fills the high half with the sign: -2 gives low 0xFFFFFFFE and high 0xFFFFFFFF. With a zero
  // high half it would read as 4294967294.
  LongLong(int32_t value) : lo_(static_cast<uint32_t>(value)), hi_(value < 0 ? ~0u : 0u) {}
  // The high half comes first: (1, 0) is 4294967296.
  LongLong(uint32_t high, uint32_t low) : lo_(low), hi_(high) {}
  LongLong(const LongLong& other) = default;

  uint32_t lo() const { return lo_; }
  uint32_t hi() const { return hi_; }
  // Replaces one half with no carry or sign extension: lo(0) on -1 leaves the high half at
  // 0xFFFFFFFF and gives -4294967296.
  void lo(uint32_t low) { lo_ = low; }
  void hi(uint32_t high) { hi_ = high; }

  LongLong& operator=(const LongLong& other) = default;
  LongLong& operator=(uint32_t low);

  LongLong& operator+=(const LongLong& other);
  LongLong& operator+=(uint32_t u);
  LongLong& operator+=(int32_t i);
  LongLong& operator-=(const LongLong& other);
  LongLong& operator-=(uint32_t u);
  LongLong& operator-=(int32_t i);
  LongLong& operator*=(uint32_t m);
  LongLong& operator*=(int32_t m);
  LongLong& operator/=(uint32_t d);
  LongLong& operator/=(int32_t d);
  LongLong& negate();

  LongLong operator+(uint32_t u) const { return LongLong(*this) += u; }
  LongLong operator+(int32_t i) const { return LongLong(*this) += i; }
  LongLong operator-(uint32_t u) const { return LongLong(*this) -= u; }
  LongLong operator-(int32_t i) const { return LongLong(*this) -= i; }
  LongLong operator*(uint32_t m) const { return LongLong(*this) *= m; }
  LongLong operator*(int32_t m) const { return LongLong(*this) *= m; }
  LongLong operator/(uint32_t d) const { return LongLong(*this) /= d; }
  LongLong operator/(int32_t d) const { return LongLong(*this) /= d; }

  int sgn() const;

  int operator==(const LongLong& other) const { return lo_ == other.lo_ && hi_ == other.hi_; }
  int operator!=(const LongLong& other) const { return !(*this == other); }
  // The high half must be zero, so -1 does not equal 0xFFFFFFFFu although their low words agree.
  int operator==(uint32_t u) const { return lo_ == u && hi_ == 0; }
  int operator!=(uint32_t u) const { return !(*this == u); }
  int operator==(int32_t i) const;
  int operator!=(int32_t i) const { return !(*this == i); }
  // The operand is widened to signed 64 bits, so a negative value stays below every unsigned
  // operand: -1 > 0u yields 0.
  int operator>(uint32_t u) const { return value() > static_cast<int64_t>(u); }
  int operator>=(uint32_t u) const { return value() >= static_cast<int64_t>(u); }
  int operator<(uint32_t u) const { return value() < static_cast<int64_t>(u); }
  int operator<=(uint32_t u) const { return value() <= static_cast<int64_t>(u); }
  int operator>(int32_t i) const { return value() > i; }
  int operator>=(int32_t i) const { return value() >= i; }
  int operator<(int32_t i) const { return value() < i; }
  int operator<=(int32_t i) const { return value() <= i; }

  double asDouble() const;
  String asString() const;

 private:
  // Widens before shifting, since shifting a 32-bit word by 32 is undefined. High 1 and low 5 give
  // 4294967301.
  uint64_t pattern() const { return (static_cast<uint64_t>(hi_) << 32) | lo_; }
  int64_t value() const { return static_cast<int64_t>(pattern()); }
  void setPattern(uint64_t bits);

  uint32_t lo_;
  uint32_t hi_;
};

// As a free function it also converts a 32-bit left operand through the constructors, as in 5 + x.
JKWHEELS_API LongLong operator+(const LongLong& a, const LongLong& b);
JKWHEELS_API LongLong operator-(const LongLong& a, const LongLong& b);
JKWHEELS_API int operator>(const LongLong& a, const LongLong& b);
JKWHEELS_API int operator<(const LongLong& a, const LongLong& b);
JKWHEELS_API int operator>=(const LongLong& a, const LongLong& b);
JKWHEELS_API int operator<=(const LongLong& a, const LongLong& b);
