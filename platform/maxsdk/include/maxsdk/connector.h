// Connector helpers: the two helper classes that mark where parts of a model join, a standard joint and a
// building-brick stud. A connector answers a numbered query for each of its three parameters with a pointer
// to the value (a float, or for the brick's third a text), or null when it has no value for it.
#pragma once

#include <string>

#include "maxsdk/export.h"
#include "maxsdk/object.h"

#define STANDARD_CONNECTOR_CLASS_ID Class_ID(0x514E5F3F, 0x2F4F1D9F)
#define LEGO_CONNECTOR_CLASS_ID Class_ID(0x38D249C5, 0x7BE04564)

class MAXSDK_API ConnectorObject : public Object {
 public:
  explicit ConnectorObject(Class_ID classId) : classId_(classId) {}
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return classId_; }
  // Parameter 1, 2 or 3: a `float*`, or for parameter 3 of a brick a `const char*` text; null when unset.
  virtual const void* parameterValue(int which);

  // Building: each parameter is unset until given.
  void setFloat(int which, float value);
  void setText(const std::string& text);

 private:
  Class_ID classId_;
  float floats_[3] = {};
  bool set_[3] = {};
  std::string text_;
  bool hasText_ = false;
};
