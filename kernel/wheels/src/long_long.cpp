// Arithmetic and text of the 64-bit kernel integer, computed on its 64-bit two's complement pattern.
#include "jkwheels/long_long.h"

namespace {

// Negating in unsigned arithmetic avoids signed overflow: -2147483648 gives 0x80000000.
uint32_t magnitude(int32_t i) { return i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i); }

}  // namespace

void LongLong::setPattern(uint64_t bits) {
  lo_ = static_cast<uint32_t>(bits);
  hi_ = static_cast<uint32_t>(bits >> 32);
}

LongLong& LongLong::operator=(uint32_t low) {
  lo_ = low;
  // Clearing the high word extends with zeros, so 0xFFFFFFFF becomes 4294967295 and not -1.
  hi_ = 0;
  return *this;
}

LongLong& LongLong::operator+=(const LongLong& other) {
  setPattern(pattern() + other.pattern());
  return *this;
}

LongLong& LongLong::operator+=(uint32_t u) {
  setPattern(pattern() + u);
  return *this;
}

// A negative operand is subtracted as its magnitude, because its 32-bit pattern would be extended
// with zeros: adding -1 that way would add 4294967295.
LongLong& LongLong::operator+=(int32_t i) { return i < 0 ? *this -= magnitude(i) : *this += magnitude(i); }

LongLong& LongLong::operator-=(const LongLong& other) {
  setPattern(pattern() - other.pattern());
  return *this;
}

LongLong& LongLong::operator-=(uint32_t u) {
  setPattern(pattern() - u);
  return *this;
}

LongLong& LongLong::operator-=(int32_t i) { return i < 0 ? *this += magnitude(i) : *this -= magnitude(i); }

LongLong& LongLong::operator*=(uint32_t m) {
  // The low 64 bits of a product are the same for signed and unsigned factors, so a negative value
  // multiplies correctly: the pattern of -2 times 3 is the pattern of -6.
  setPattern(pattern() * m);
  return *this;
}

LongLong& LongLong::operator*=(int32_t m) {
  *this *= magnitude(m);
  return m < 0 ? negate() : *this;
}

LongLong& LongLong::operator/=(uint32_t d) {
  // A divisor of 0 or 1 leaves the value as it is, so zero never reaches the division.
  if (d > 1) setPattern(pattern() / d);
  return *this;
}

LongLong& LongLong::operator/=(int32_t d) {
  *this /= magnitude(d);
  return d < 0 ? negate() : *this;
}

LongLong& LongLong::negate() {
  setPattern(0 - pattern());
  return *this;
}

int LongLong::sgn() const {
  int64_t v = value();
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int LongLong::operator==(int32_t i) const {
  // Compares with the sign extension of i: for -1 both words must be 0xFFFFFFFF, for 5 the high
  // word must be 0.
  return lo_ == static_cast<uint32_t>(i) && hi_ == (i < 0 ? ~0u : 0u);
}

double LongLong::asDouble() const {
  // Only the high word carries the sign; the low word counts upward from it. For -1 this is
  // -4294967296 + 4294967295.
  return static_cast<double>(static_cast<int32_t>(hi_)) * 4294967296.0 + static_cast<double>(lo_);
}

String LongLong::asString() const {
  char digits[24];
  unsigned count = 0;
  bool negative = value() < 0;
  // The magnitude as an unsigned pattern, so that the most negative value prints correctly too.
  uint64_t rest = negative ? 0 - pattern() : pattern();
  // Digits come out lowest first and are reversed below. Testing at the end gives zero its one
  // digit, and a 64-bit value has at most 20, which fits the buffer.
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  char text[sizeof digits + 1];
  unsigned length = 0;
  if (negative) text[length++] = '-';
  while (count > 0) text[length++] = digits[--count];
  text[length] = '\0';
  return String(text);
}

LongLong operator+(const LongLong& a, const LongLong& b) { return LongLong(a) += b; }

LongLong operator-(const LongLong& a, const LongLong& b) { return LongLong(a) -= b; }

namespace {

// The signed comparison of the two values, -1, 0 or 1; comparing by the sign of a difference would wrap
// for values that lie more than 2^63 apart.
int compareValues(const LongLong& a, const LongLong& b) {
  int32_t highA = static_cast<int32_t>(a.hi());
  int32_t highB = static_cast<int32_t>(b.hi());
  if (highA != highB) return highA < highB ? -1 : 1;
  // With equal high words the low words compare unsigned for either sign: -2 ends in 0xFFFFFFFE
  // and -1 in 0xFFFFFFFF, so -2 is the smaller.
  if (a.lo() != b.lo()) return a.lo() < b.lo() ? -1 : 1;
  return 0;
}

}  // namespace

int operator>(const LongLong& a, const LongLong& b) { return compareValues(a, b) > 0; }

int operator<(const LongLong& a, const LongLong& b) { return compareValues(a, b) < 0; }

int operator>=(const LongLong& a, const LongLong& b) { return compareValues(a, b) >= 0; }

int operator<=(const LongLong& a, const LongLong& b) { return compareValues(a, b) <= 0; }
