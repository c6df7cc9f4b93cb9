// Fixed-point times: the bounds and the conversion from reals.

#include "jutils/time.h"

namespace Utils {

const Time Time::tmin = Time::raw(-(int64_t{1} << 47));
const Time Time::tmax = Time::raw((int64_t{1} << 47) - 1);

int64_t Time::truncate(long double units) {
  if (units >= -0x1p63L && units < 0x1p63L) return static_cast<int64_t>(units);
  return INT64_MIN;
}

}  // namespace Utils
