// The objects that scene nodes hold, as a plug-in sees them: an object tells its super class and class, and
// may be converted to another class (a triangle object) at a time. ObjectState is what a node's evaluation
// gives.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/max_types.h"

class MAXSDK_API Object {
 public:
  virtual ~Object();
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual int CanConvertToType(Class_ID /*type*/) { return 0; }
  // The converted object: this one when it is of the class already, else a new one that the caller deletes
  // with DeleteMe; null when it cannot be converted.
  virtual Object* ConvertToType(TimeValue /*time*/, Class_ID /*type*/) { return nullptr; }
  // Deletes an object that a conversion made.
  virtual void DeleteMe() { delete this; }
};

class ObjectState {
 public:
  ObjectState() : obj(nullptr) {}
  explicit ObjectState(Object* object) : obj(object) {}

  Object* obj;
};
