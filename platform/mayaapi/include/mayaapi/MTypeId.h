// The type id of a node kind that a plug-in registers.
#pragma once

#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MTypeId {
 public:
  MTypeId() = default;
  explicit MTypeId(unsigned int id) : id_(id) {}
  unsigned int id(MStatus* status = nullptr) const {
    if (status) *status = MStatus::kSuccess;
    return id_;
  }

 private:
  unsigned int id_ = 0;
};
