// The class loader: brings class descriptions that are not yet stored into the store, plain classes from
// their class files (the class name followed by ".class") and template instances made from their templates.
// The layout walker and the class linker ask it for the classes that their index lacks.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"

class JtMetaObject;
class OIDIndexable;

class JKSTORE_API JCLoader {
 public:
  // Loads into `index` (template instances are interned there).
  explicit JCLoader(OIDIndexable* index);
  JCLoader(const JCLoader& other) = default;
  JCLoader& operator=(const JCLoader& other) = default;

  // The index's class of that name, else loadClass(name).
  JtOIDRef<JtMetaObject> findClass(const String& name);
  // A name without '<' is read from the file of its name followed by ".class" in the current folder and
  // interned into the store ("Imported %s", or "Failed to import %s" with the reference all the same). A
  // name with '<' is an instance of the template named before the '<': its class arguments are found first,
  // then the instance is made. Null, with a warning in "database", for a missing or unreadable class file,
  // a missing template, and a name that would read a file elsewhere (a path separator, ':', '$' or "..").
  JtOIDRef<JtMetaObject> loadClass(const String& name);

  OIDIndexable* mIndex() const { return index_; }

 private:
  JtOIDRef<JtMetaObject> loadClassFile(const String& name);
  JtOIDRef<JtMetaObject> loadInstance(const String& name);

  OIDIndexable* index_;
};
