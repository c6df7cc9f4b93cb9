// A signed fixed-point time in units of 1/65536 second (16 fraction bits in a 64-bit value): the unit of the
// game clock, of time stamps and of durations. Arithmetic wraps like the 64-bit integers it is made of.
#pragma once

#include <cstdint>

#include "jutils/export.h"

namespace Utils {

class JUTILS_API Time {
 public:
  static const Time tmin;  // -2^31 seconds
  static const Time tmax;  // 2^31 seconds less one unit

  constexpr Time() : value_(0) {}
  constexpr Time(unsigned s) : value_(static_cast<int64_t>(static_cast<uint64_t>(s) << 16)) {}
  constexpr Time(int s)
      : value_(static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(s)) << 16)) {}
  // Truncated toward zero.
  Time(float f) : value_(truncate(static_cast<double>(f) * 65536.0)) {}
  Time(double f) : value_(truncate(f * 65536.0)) {}
  // ticks / frequency seconds, as (65536 / frequency) × ticks in extended precision, truncated toward zero.
  Time(uint64_t ticks, uint64_t frequency) : value_(truncate(65536.0L / frequency * ticks)) {}

  // Whole seconds, rounded down.
  operator unsigned() const { return static_cast<unsigned>(value_ >> 16); }
  operator int() const { return static_cast<int>(value_ >> 16); }
  operator float() const { return static_cast<float>(static_cast<double>(value_) / 65536.0); }
  operator double() const { return static_cast<double>(value_) / 65536.0; }
  operator bool() const { return value_ != 0; }
  bool operator!() const { return value_ == 0; }

  Time operator+(const Time& t) const { return raw(add(value_, t.value_)); }
  Time operator-(const Time& t) const { return raw(add(value_, 0 - static_cast<uint64_t>(t.value_))); }
  Time& operator+=(const Time& t) { return *this = *this + t; }
  Time& operator-=(const Time& t) { return *this = *this - t; }
  // (a × b) >> 16 on the low 64 bits of the product.
  Time operator*(const Time& t) const { return raw(wrap(units(value_) * units(t.value_)) >> 16); }
  Time& operator*=(const Time& t) { return *this = *this * t; }
  // (a << 16) / b: the top 16 bits of a are lost.
  Time operator/(const Time& t) const { return raw(wrap(units(value_) << 16) / t.value_); }
  Time& operator/=(const Time& t) { return *this = *this / t; }

  Time operator+(int n) const { return *this + Time(n); }
  Time operator-(int n) const { return *this - Time(n); }
  Time operator*(int n) const { return raw(wrap(units(value_) * units(n))); }
  Time operator/(int n) const { return *this / Time(n); }
  Time operator-() const { return raw(wrap(0 - units(value_))); }

  bool operator==(const Time& t) const { return value_ == t.value_; }
  bool operator!=(const Time& t) const { return value_ != t.value_; }
  bool operator<(const Time& t) const { return value_ < t.value_; }
  bool operator<=(const Time& t) const { return value_ <= t.value_; }
  bool operator>(const Time& t) const { return value_ > t.value_; }
  bool operator>=(const Time& t) const { return value_ >= t.value_; }
  bool operator==(int n) const { return *this == Time(n); }
  bool operator!=(int n) const { return *this != Time(n); }
  bool operator<(int n) const { return *this < Time(n); }
  bool operator<=(int n) const { return *this <= Time(n); }
  bool operator>(int n) const { return *this > Time(n); }
  bool operator>=(int n) const { return *this >= Time(n); }
  bool operator==(float f) const { return *this == Time(f); }
  bool operator!=(float f) const { return *this != Time(f); }
  bool operator<(float f) const { return *this < Time(f); }
  bool operator<=(float f) const { return *this <= Time(f); }
  bool operator>(float f) const { return *this > Time(f); }
  bool operator>=(float f) const { return *this >= Time(f); }

  // The time with its fraction cleared, and the next whole second at or above it.
  static Time floor(const Time& t) { return raw(wrap(units(t.value_) & ~uint64_t{0xFFFF})); }
  static Time ceil(const Time& t) { return raw(wrap((units(t.value_) + 0xFFFF) & ~uint64_t{0xFFFF})); }

 private:
  static constexpr uint64_t units(int64_t v) { return static_cast<uint64_t>(v); }
  static constexpr int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }
  static constexpr int64_t add(int64_t a, uint64_t b) { return wrap(units(a) + b); }
  static constexpr Time raw(int64_t value) {
    Time t;
    t.value_ = value;
    return t;
  }
  // Truncation toward zero; a value outside the 64-bit range (or not a number) gives the lowest one, as the
  // processor's conversion does.
  static int64_t truncate(long double units);

  int64_t value_;
};

}  // namespace Utils
