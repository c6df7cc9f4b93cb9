// The reference counts: copies of the count, and the kit's atomic changes for JtMTCountable.
#include "jkwheels/countable.h"

#include "jkwheels/atomics.h"

Countable::Countable(const Countable& other) : count_(other.refCount()) {}

Countable& Countable::operator=(const Countable& other) {
  refCount(other.refCount());
  return *this;
}

void JtMTCountable::incRef() { atomic_add_int(&count_, 1); }

unsigned int JtMTCountable::decRef() { return static_cast<unsigned int>(atomic_subtract_int(&count_, 1)); }
