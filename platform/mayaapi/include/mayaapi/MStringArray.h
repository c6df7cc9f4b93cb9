// A growable array of MString.
#pragma once

#include <vector>

#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

// Holds its strings by value in a vector and checks the index on access: operator[] throws
// std::out_of_range for an index at or past length(), so an empty array has no readable element.
class MAYAAPI_API MStringArray {
 public:
  unsigned int length() const { return static_cast<unsigned int>(items_.size()); }
  MStatus append(const MString& item) {
    items_.push_back(item);
    return MStatus::kSuccess;
  }
  MStatus clear() {
    items_.clear();
    return MStatus::kSuccess;
  }
  MStatus remove(unsigned int index);
  MString& operator[](unsigned int index) { return items_.at(index); }
  const MString& operator[](unsigned int index) const { return items_.at(index); }

 private:
  std::vector<MString> items_;
};
