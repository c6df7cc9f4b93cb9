// A list of objects that a call hands back (the assets of an object, the children of a group). Copies share
// the entries.
#pragma once

#include "jserver/export.h"
#include "jserver/object.h"

namespace J {

class JSERVER_API List {
 public:
  struct Impl;

  List();
  List(const List& other);
  List& operator=(const List& other);
  ~List();

  unsigned int size() const;
  // The object at the index; an invalid handle out of range.
  Object at(unsigned int index) const;
  void add(const Object& object);

 private:
  void release();

  Impl* impl_;
};

}  // namespace J
