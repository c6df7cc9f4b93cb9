/*
 * Passes a list of lights on to its container.
 */
#include "jtandl/tl_light_list.h"

namespace Draw {

TLLightListImpl::~TLLightListImpl() = default;

unsigned int TLLightListImpl::add(SimpleLight* light) { return lights_.add(light); }

bool TLLightListImpl::remove(SimpleLight* light) {
  uint32_t index;
  // The index is set by the lookup, so a light not found returns false before any removal.
  return lights_.locate(light, index) && lights_.removeAtOrdered(index);
}

void TLLightListImpl::clear() { lights_.purge(); }

}  // namespace Draw
