// The lights of a pipeline that light one draw. The list does not own its lights. Plain object.
#pragma once

namespace Draw {

class SimpleLight;

class SimpleLightList {
 public:
  virtual ~SimpleLightList() = default;

  // The light's index in the list.
  virtual unsigned int add(SimpleLight* light) = 0;
  // True when the light was in the list.
  virtual bool remove(SimpleLight* light) = 0;
  virtual void clear() = 0;

 protected:
  SimpleLightList() = default;
  SimpleLightList(const SimpleLightList&) = delete;
  SimpleLightList& operator=(const SimpleLightList&) = delete;
};

}  // namespace Draw
