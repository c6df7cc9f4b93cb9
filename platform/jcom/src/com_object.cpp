/*
 * Drops references to a component object and deletes it with the last one.
 */
#include "jcom/com_object.h"

namespace Com {

ComObjectBase::~ComObjectBase() = default;

uint32_t ComObjectBase::internalRelease_() {
  // Acquire-release order lets the deleting thread see the other holders' writes; the count is
  // copied because the object may be gone.
  const uint32_t count = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

}  // namespace Com
