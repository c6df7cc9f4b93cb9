// What the simulators' classes share: an engine object's name as text, the open project's read-only flag,
// and the flag an editor sets while it fills its own controls.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

namespace JEditor {

QString engineName(const J::Object& object);
// False without an open project.
bool projectReadOnly();

// Sets the flag for the length of its scope and puts back what it was.
class Updating {
 public:
  explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Updating() { flag_ = was_; }
  Updating(const Updating&) = delete;
  Updating& operator=(const Updating&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace JEditor
