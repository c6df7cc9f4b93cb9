// The reference counts: plain copies of the count, and atomic changes for JtMTCountable.
#include "jkwheels/countable.h"

#include "jkwheels/atomics.h"

Countable::Countable(const Countable& other) : count_(other.count_) {}

Countable& Countable::operator=(const Countable& other) {
  count_ = other.count_;
  return *this;
}

void JtMTCountable::incRef() { atomic_add_int(&count_, 1); }

unsigned int JtMTCountable::decRef() { return static_cast<unsigned int>(atomic_subtract_int(&count_, 1)); }
