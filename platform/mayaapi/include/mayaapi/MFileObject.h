// A file that a translator reads or writes.
#pragma once

#include "mayaapi/MString.h"

class MFileObject {
 public:
  void setRawFullName(const MString& name) { name_ = name; }
  MString rawFullName() const { return name_; }
  MString fullName() const { return name_; }

 private:
  MString name_;
};
