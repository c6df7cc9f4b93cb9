// The light list of the software pipeline: light pointers in the order they were added; the same light may
// appear twice. The list owns its storage, not the lights.
#pragma once

#include "jdraw/simple_light_list.h"
#include "jtandl/export.h"
#include "jutils/vector.h"

namespace Draw {

class JTANDL_API TLLightListImpl final : public SimpleLightList {
 public:
  TLLightListImpl() = default;
  ~TLLightListImpl() override;

  unsigned int add(SimpleLight* light) override;
  // Removes the first entry equal to the light.
  bool remove(SimpleLight* light) override;
  // Empties the list and frees its storage.
  void clear() override;

  unsigned int count() const { return lights_.count(); }
  SimpleLight* at(unsigned int index) const { return lights_[index]; }

 private:
  Utils::Vector<SimpleLight*> lights_;
};

}  // namespace Draw
