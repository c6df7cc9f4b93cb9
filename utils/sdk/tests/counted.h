// An element type for container tests that counts its live objects and fails the test on use after
// destruction or a second destruction.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace UtilsTest {

class Counted {
 public:
  Counted() : value_(0), state_(kAlive) { ++live_; }
  Counted(int value) : value_(value), state_(kAlive) { ++live_; }  // NOLINT: implicit for test tables
  Counted(const Counted& other) : value_(other.value()), state_(kAlive) { ++live_; }
  Counted& operator=(const Counted& other) {
    check();
    value_ = other.value();
    return *this;
  }
  ~Counted() {
    check();
    state_ = kDead;
    --live_;
  }

  int value() const {
    check();
    return value_;
  }
  bool operator==(const Counted& other) const { return value() == other.value(); }
  bool operator<(const Counted& other) const { return value() < other.value(); }

  static int live() { return live_; }

 private:
  static constexpr uint32_t kAlive = 0xa11fe;
  static constexpr uint32_t kDead = 0xdead;

  void check() const {
    if (state_ != kAlive) ADD_FAILURE() << "use of a destroyed or never built element";
  }

  int value_;
  uint32_t state_;
  static inline int live_ = 0;
};

}  // namespace UtilsTest
