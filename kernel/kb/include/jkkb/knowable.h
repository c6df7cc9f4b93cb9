// The base of the stored classes whose objects have names: naming an object makes the concept labelled with
// its class name, "$" and the name in the knowledge base, and finding by name is a label lookup followed by
// the object map. Destroying a named object removes its name first.
#pragma once

#include <typeinfo>

#include "jkkb/kb.h"
#include "jkstore/class_registrar.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jutils/kernel_string.h"

template <class T>
class JtKnowable : public JtStorable<T> {
 public:
  JtKnowable() {}
  explicit JtKnowable(JtRegBlank* blank) : JtStorable<T>(blank) {}
  JtKnowable(const JtKnowable& other) = default;
  JtKnowable& operator=(const JtKnowable& other) = default;
  ~JtKnowable() override = default;

  // The object's name; empty when it has none.
  String name() { return JtKB::theKB().queryObjectName(JtStorableBase::self()); }
  // Names (or renames) the object under its own class name; false for a null or empty name and when the
  // name is taken in the object's scope.
  bool name(const char* newName) {
    if (!newName || !*newName) return false;
    return JtKB::theKB().addObject(JtStorableBase::self(), newName, this->className());
  }
  // The object of class T with that name; null when there is none.
  static void findByName(const char* name, JtOIDRef<T>& out) {
    JtKB::theKB().queryObject(name, thisClassName(), out);
  }

  static String thisClassName() {
    static String name;
    if (name.size() == 0) name = persistentName(typeid(T));
    return name;
  }
  String className() const override { return thisClassName(); }

  unsigned int destroy() override {
    if (name().size() > 0) JtKB::theKB().removeObject(JtStorableBase::self());
    return JtStorableBase::destroy();
  }
};
