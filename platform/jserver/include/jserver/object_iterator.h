// Steps over stored objects, each once: those of exactly one kind's kernel class in the store's order, or
// those that concepts name in the order of the concepts' labels; in one database or, with an empty database
// handle, in every mounted database. A transient object is never visited.
#pragma once

#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/object.h"

namespace J {

class Concept;

class JSERVER_API ObjectIterator {
 public:
  struct Impl;

  ObjectIterator();
  ObjectIterator(const ObjectIterator& other);
  ObjectIterator& operator=(const ObjectIterator& other);
  ~ObjectIterator();

  // Positioned on the first object; invalid at once for an unknown class type.
  static ObjectIterator create(unsigned int classType, const Database& database = Database());
  // Over the objects that concepts name; nothing for a valid concept.
  static ObjectIterator create(const Concept& concept, const Database& database = Database());

  bool valid() const;
  // The object at the position; invalid past the end.
  Object current() const;
  void next();
  void reset();

 private:
  void release();

  Impl* impl_;
};

}  // namespace J
