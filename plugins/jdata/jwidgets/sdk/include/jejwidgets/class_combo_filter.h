// What a plug-in gives a class combo to list only some of the objects of its class: a counted filter that the
// combo asks about each object at every refill.
#pragma once

#include "jejwidgets/export.h"
#include "jserver/object.h"
#include "jutils/object.h"

class JEJWIDGETS_API ClassComboFilter : public Utils::Object {
 public:
  ~ClassComboFilter() override;
  // True when the object is to be listed.
  virtual bool accept(const J::Object& object) = 0;
};
