// A growable array of node handles, as the function sets fill it.
#pragma once

#include <vector>

#include "mayaapi/MObject.h"

class MObjectArray {
 public:
  unsigned int length() const { return static_cast<unsigned int>(objects_.size()); }
  void append(const MObject& object) { objects_.push_back(object); }
  void clear() { objects_.clear(); }
  const MObject& operator[](unsigned int index) const { return objects_.at(index); }

 private:
  std::vector<MObject> objects_;
};
