// The attribute list of a class or of one of its fields and methods: owned AttribInfo entries kept in
// ascending order of name and found by binary search, read and written as named text properties.
#pragma once

#include "jkstore/attrib_info.h"
#include "jkstore/export.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JavaClass;

class JKSTORE_API Attributed {
 public:
  typedef Utils::Vector<AttribInfo*> AttribVector;

  Attributed() {}
  // The copy has attributes of its own with the same names and values.
  Attributed(const Attributed& other);
  Attributed& operator=(const Attributed& other);
  ~Attributed();

  unsigned int attributesCount() const { return attributes_.count(); }
  // Null past the end.
  AttribInfo* attribute(unsigned int i) const;
  // The value's text; the empty text when there is no such attribute.
  String getProperty(const char* name) const;
  // Replaces the value of an existing attribute and returns true, or adds a new attribute whose name is
  // interned into the pool of `owner` and returns false. Marks `owner` as needing consolidation.
  bool setProperty(const char* name, const String& value, JavaClass* owner);
  // True when an attribute was removed.
  bool deleteProperty(const char* name);
  // Interns the attribute's name into its owner's pool and adds it in order, taking the caller's count;
  // false for null.
  bool internAttribute(AttribInfo* attribute);
  // u2 count, then each attribute's image form.
  String consolidate() const;
  // Each attribute's text preceded by a blank.
  String asString() const;
  // Gives back every attribute.
  void clearAttributes();

  // Reads the u2 count at `position` and that many attributes into `vector` in order of name, or steps over
  // them when `vector` is null. Returns the position after them; null when they run past the end of the
  // image of `owner` (the vector then holds what was read before).
  static const unsigned char* materialize(AttribVector* vector, const unsigned char* position, JavaClass* owner);

 protected:
  AttribVector& attributes() { return attributes_; }

 private:
  // The slot of the attribute named `name`, or where it would go; `found` tells which.
  unsigned int find(const char* name, bool& found) const;
  static void insertInOrder(AttribVector& vector, AttribInfo* attribute);

  AttribVector attributes_;
};
