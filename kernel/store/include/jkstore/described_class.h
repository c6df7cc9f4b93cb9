// Class descriptions written in C++ beside the class they describe: a table of the fields (name, descriptor,
// access flags, and the compiler's offset) with the parents and destructor of the class, from which the
// store builds the class's meta object when first needed, and checks that the layout walker places every
// field where the compiler does. Described classes use fixed-width members only, and no member whose blank
// state cannot be copied as bytes; their pointed-to objects are freed with JDParser::freeTarget.
//
// A storable or streamable class (one with a virtual table):
//   class Shape : public JtStorable<Shape> {
//     JT_DESCRIBED_MEMBERS(Shape)
//    public:
//     explicit Shape(JtRegBlank* blank);   // the blank object whose bytes are the class's default image
//     ...
//   };
//   JT_DESCRIBE(Shape, "LJtStorable<Shape>;", JtClassDescription::kVirtualDestructor,
//               JT_FIELD(Shape, corners, "I"), JT_FIELD(Shape, points, "*(corners)LPt;"))
// A plain structure embedded in other described classes:
//   struct Pt { JT_DESCRIBED_STRUCT(Pt) float x, y, z; };
//   JT_DESCRIBE_STRUCT(Pt, JT_FIELD(Pt, x, "F"), JT_FIELD(Pt, y, "F"), JT_FIELD(Pt, z, "F"))
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jutils/kernel_string.h"

struct JtFieldDescription {
  const char* name;
  const char* descriptor;
  // FieldInfo access flags added to public (static, transient, ...).
  uint32_t access;
  // The compiler's offset of the member.
  uint32_t offset;
};

struct JtClassDescription {
  // Bits of `methods`.
  static constexpr uint32_t kDestructor = 0x1;
  static constexpr uint32_t kVirtualDestructor = 0x3;

  String (*className)();
  // The parent names, 'L' name ';' separated by single blanks; null or empty for none.
  const char* parents;
  uint32_t methods;
  const JtFieldDescription* fields;
  uint32_t fieldCount;
  // The compiler's size of the class.
  uint32_t size;
};

// The bytes of a blank object of T, built in place by its registration constructor for as long as this
// lives.
template <class T>
struct JtBlankImage {
  JtBlankImage() : object(::new (bytes) T(static_cast<JtRegBlank*>(nullptr))) {}
  ~JtBlankImage() { object->~T(); }
  JtBlankImage(const JtBlankImage&) = delete;
  JtBlankImage& operator=(const JtBlankImage&) = delete;

  alignas(T) unsigned char bytes[sizeof(T)];
  T* object;
};

// Registers a description with the store's class descriptions (class_descriptions.h).
JKSTORE_API void jtRegisterDescription(const JtClassDescription* description);
// The reference to the meta object of a described class.
JKSTORE_API const JtOIDRefBase& jtDescribedMeta(const String& className);

#define JT_FIELD(T, member, descriptor) \
  { #member, descriptor, 0, static_cast<uint32_t>(offsetof(T, member)) }
#define JT_FIELD_FLAGS(T, member, descriptor, access) \
  { #member, descriptor, access, static_cast<uint32_t>(offsetof(T, member)) }

// Inside the body of a described class with a virtual table: the registrar, the tables and the overrides of
// knownMeta (the class's meta object) and className.
#define JT_DESCRIBED_MEMBERS(T)                                                            \
 public:                                                                                   \
  struct RegMan : StreamableRegistrar {                                                    \
    RegMan();                                                                              \
  };                                                                                       \
  static RegMan reg_;                                                                      \
  static const JtFieldDescription describedFields_[];                                      \
  static const JtClassDescription description_;                                            \
  static String thisClassName() {                                                          \
    static String name;                                                                    \
    if (name.size() == 0) name = persistentName(typeid(T));                                \
    return name;                                                                           \
  }                                                                                        \
  static const JtOIDRefBase& classKnownMeta() { return jtDescribedMeta(thisClassName()); } \
  static JtStreamable* builderFn();                                                        \
  const JtOIDRefBase& knownMeta() const override { return classKnownMeta(); }              \
  String className() const override { return thisClassName(); }

// Inside the body of a described plain structure.
#define JT_DESCRIBED_STRUCT(T)                                          \
 public:                                                                \
  struct DescriptionRegistrar {                                         \
    DescriptionRegistrar() { jtRegisterDescription(&T::description_); } \
  };                                                                    \
  static DescriptionRegistrar descriptionRegistrar_;                    \
  static const JtFieldDescription describedFields_[];                   \
  static const JtClassDescription description_;                         \
  static String thisClassName() {                                       \
    static String name;                                                 \
    if (name.size() == 0) name = persistentName(typeid(T));             \
    return name;                                                        \
  }

#define JT_DESCRIPTION_TABLES(T, parents, methods, ...)                                                \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")              \
  const JtFieldDescription T::describedFields_[] = {__VA_ARGS__};                                     \
  _Pragma("GCC diagnostic pop")                                                                        \
  const JtClassDescription T::description_ = {                                                         \
      &T::thisClassName, parents, methods, T::describedFields_,                                        \
      static_cast<uint32_t>(sizeof(T::describedFields_) / sizeof(T::describedFields_[0])),             \
      static_cast<uint32_t>(sizeof(T))};

// In one source file: the tables of a described class with a virtual table, its registration with the
// class factory (builder and default image) and with the class descriptions.
#define JT_DESCRIBE(T, parents, methods, ...)                                                                       \
  JT_DESCRIPTION_TABLES(T, parents, methods, __VA_ARGS__)                                                           \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), T::builderFn, JtBlankImage<T>().bytes, sizeof(T)) { \
    jtRegisterDescription(&T::description_);                                                                        \
  }                                                                                                                 \
  T::RegMan T::reg_;                                                                                                \
  JtStreamable* T::builderFn() { return new T(static_cast<JtRegBlank*>(nullptr)); }

#define JT_DESCRIBE_STRUCT(T, ...)                  \
  JT_DESCRIPTION_TABLES(T, nullptr, 0, __VA_ARGS__) \
  T::DescriptionRegistrar T::descriptionRegistrar_;
