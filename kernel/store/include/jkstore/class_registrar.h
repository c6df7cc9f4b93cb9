// Registration of the classes written to streams by class: a static registrar per class hands the class's
// normalized name, builder and optional blank image to the class factory and keeps the well-known meta
// reference it answers. The macros declare and define the per-class static members.
#pragma once

#include <typeinfo>

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/uid.h"

class JtStreamable;

typedef JtStreamable* (*JtBuilderFn)();

// The OID wanted for an object being constructed; a null JtRegBlank pointer asks for a blank object.
class JKSTORE_API JtRegBlank {
 public:
  JtRegBlank() {}
  explicit JtRegBlank(const Utils::UID& wanted) : oid(wanted) {}
  JtRegBlank(const JtRegBlank& other) = default;
  JtRegBlank& operator=(const JtRegBlank& other) = default;

  Utils::UID oid;
};

class JKSTORE_API StreamableRegistrar {
 public:
  StreamableRegistrar() {}
  // Interns the class with the class factory; a name registered before keeps its first builder and image.
  StreamableRegistrar(const String& className, JtBuilderFn builder, void* image, unsigned int imageSize);
  StreamableRegistrar(const StreamableRegistrar& other) = default;
  StreamableRegistrar& operator=(const StreamableRegistrar& other) = default;
  ~StreamableRegistrar() = default;

  const JtOIDRefBase& ref() const { return ref_; }

 private:
  JtOIDRefBase ref_;
};

// The persistent name of a type name: "> " to ">", ", " to ",", "false" to "0", "true" to "1", "struct " and
// "class " removed, "::" to "_", each over the whole text and in that order.
JKSTORE_API String normalizeName(const char* typeName);

// The readable form of a run-time type, demangled; the mangled name when it cannot be demangled.
JKSTORE_API String demangledName(const std::type_info& type);

// The normalized name of a run-time type, in the form the stored files carry.
JKSTORE_API String persistentName(const std::type_info& type);

// Inside the body of a registered class T: the registrar type and instance, the static members and the
// overrides of knownMeta and className.
#define JT_STREAMABLE_MEMBERS(T)                                          \
 public:                                                                  \
  struct RegMan : StreamableRegistrar {                                   \
    RegMan();                                                             \
  };                                                                      \
  static RegMan reg_;                                                     \
  static String thisClassName() {                                         \
    static String name;                                                   \
    if (name.size() == 0) name = persistentName(typeid(T));             \
    return name;                                                          \
  }                                                                       \
  static const JtOIDRefBase& classKnownMeta() { return reg_.ref(); }      \
  static JtStreamable* builderFn();                                       \
  const JtOIDRefBase& knownMeta() const override { return classKnownMeta(); } \
  String className() const override { return thisClassName(); }

// Definitions for a non-template class, in one source file. A plain streamable class is built with its
// default constructor, a storable one with a null JtRegBlank (no record, no OID).
#define JT_DEFINE_STREAMABLE(T)                                             \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), T::builderFn, nullptr, 0) {} \
  T::RegMan T::reg_;                                                        \
  JtStreamable* T::builderFn() { return new T; }

#define JT_DEFINE_STORABLE(T)                                               \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), T::builderFn, nullptr, 0) {} \
  T::RegMan T::reg_;                                                        \
  JtStreamable* T::builderFn() { return new T(static_cast<JtRegBlank*>(nullptr)); }

// The record class is registered with these members, and the handles' inline bodies need it.
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
