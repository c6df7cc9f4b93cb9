// The identity every world class carries: its brand (a product of primes along its class tree, so that an
// is-a test is a divisibility test), its class name, and for the registered classes the registrar of its
// blank image and its stored description. Also the three forms of kind test that the world makes.
#pragma once

#include <typeinfo>

#include "jkstore/class_registrar.h"
#include "jkkb/knowable.h"
#include "jkstore/described_class.h"
#include "jkstore/dstream.h"
#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/world_library.h"
#include "jutils/kernel_string.h"

// Inside the body of an abstract world class: its brand, its class name and its description tables.
#define JT_WORLD_ABSTRACT_MEMBERS(T, brandValue)       \
  JT_DESCRIBED_STRUCT(T)                               \
  static unsigned int mybrand() { return brandValue; } \
  unsigned int brand() const override { return mybrand(); }

// In one source file: the description of an abstract world class (its parents, then its own stored fields).
#define JT_WORLD_DESCRIBE_ABSTRACT(T, parents, ...)                                      \
  JT_DESCRIPTION_TABLES(T, parents, JtClassDescription::kVirtualDestructor, __VA_ARGS__) \
  T::DescriptionRegistrar T::descriptionRegistrar_;

// The description of JtKnowable<T>, which adds no stored field to JtStorable<T>; one static instance per T
// whose classes are described.
template <class T>
struct JtKnowableDescription {
  static String className() { return persistentName(typeid(JtKnowable<T>)); }
  static constexpr uint32_t kSize = static_cast<uint32_t>(sizeof(JtKnowable<T>));
  explicit JtKnowableDescription(const char* parents)
      : description{&className, parents, JtClassDescription::kVirtualDestructor, nullptr, 0, kSize} {
    jtRegisterDescription(&description);
  }
  JtClassDescription description;
};

// Inside the body of a registered world class: its registrar, whose construction and destruction the
// library records.
#define JT_WORLD_REGISTRAR_MEMBERS                \
 public:                                          \
  struct RegMan : StreamableRegistrar {           \
    RegMan();                                     \
    ~RegMan();                                    \
    RegMan(const RegMan&) = delete;               \
    RegMan& operator=(const RegMan&) = delete;    \
  };                                              \
  static RegMan reg_;

// Inside the body of a registered world class: its class name, computed once, and its brand.
#define JT_WORLD_NAME_MEMBERS(T, brandValue)                      \
  static String thisClassName() {                                 \
    static String name;                                           \
    if (name.size() == 0) name = persistentName(typeid(T));       \
    return name;                                                  \
  }                                                               \
  String className() const override { return thisClassName(); }  \
  static unsigned int mybrand() { return brandValue; }            \
  unsigned int brand() const override { return mybrand(); }

// Inside the body of a registered world class: its brand, its class name, its registrar and description
// tables. The class registers a blank image and no builder, as the knowledge base's image classes do; its
// registrar `reg_` is defined by the library's start-up unit, which makes the registrations in their order.
#define JT_WORLD_IMAGE_MEMBERS(T, brandValue)           \
  JT_WORLD_REGISTRAR_MEMBERS                            \
  static const JtFieldDescription describedFields_[];   \
  static const JtClassDescription description_;         \
  JT_WORLD_NAME_MEMBERS(T, brandValue)

// Inside the body of a registered world class that packs itself, because the layout walker cannot describe
// one of its stored members: its brand, its class name and its registrar with a builder (defined by the
// start-up unit as well), whose meta reference is the class's well-known one.
#define JT_WORLD_PACKED_MEMBERS(T, brandValue)                                  \
  JT_WORLD_REGISTRAR_MEMBERS                                                    \
  JT_WORLD_NAME_MEMBERS(T, brandValue)                                          \
  static const JtOIDRefBase& classKnownMeta() { return reg_.ref(); }            \
  static JtStreamable* builderFn();                                             \
  const JtOIDRefBase& knownMeta() const override { return classKnownMeta(); }   \
  unsigned int pack(DStream& stream) const override;                            \
  unsigned int unpack(DStream& stream) override;                                \
  unsigned int loadSize() const override { return sizeof(T); }                  \
  using JtStorableBase::loadSize;

// In one source file: the description of a registered world class (its parents, then its own stored fields,
// none or more) and its registrar's work: the blank prototype's image of the class's size and no builder,
// then the description; the prototype is destroyed once the store holds its copy.
#define JT_WORLD_DESCRIBE_IMAGE(T, parents, ...)                                                                \
  JT_DESCRIPTION_TABLES(T, parents, JtClassDescription::kVirtualDestructor, __VA_ARGS__)                        \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), nullptr, JtBlankImage<T>().bytes, sizeof(T)) { \
    jtRegisterDescription(&T::description_);                                                                    \
    jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "class", T::thisClassName());                               \
  }                                                                                                             \
  JT_WORLD_REGISTRAR_END(T)

// The registrar's destruction, recorded before it releases its meta reference.
#define JT_WORLD_REGISTRAR_END(T) \
  T::RegMan::~RegMan() { jtWorldLibraryEvent(JtWorldLibraryEvent::kUnmade, "class", T::thisClassName()); }

// In one source file: the registration of a world class that packs itself: its builder makes a blank object
// (no record), and there is no image.
#define JT_WORLD_REGISTER_PACKED(T)                                                       \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), T::builderFn, nullptr, 0) { \
    jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "class", T::thisClassName());         \
  }                                                                                       \
  JT_WORLD_REGISTRAR_END(T)                                                               \
  JtStreamable* T::builderFn() { return new T(static_cast<JtRegBlank*>(nullptr)); }

// In the start-up unit: the registrar of a world class.
#define JT_WORLD_REGISTRATION(T) T::RegMan T::reg_;

// In one source file: the registration of a registered world class stored without a description of its own
// (a class with members the layout walker cannot describe): its blank image and no builder.
#define JT_WORLD_REGISTER_IMAGE(T)                                                                              \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), nullptr, JtBlankImage<T>().bytes, sizeof(T)) { \
    jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "class", T::thisClassName());                               \
  }                                                                                                             \
  JT_WORLD_REGISTRAR_END(T)

// Kind tests on brands. Exactly the class: the brands are equal.
inline bool jtIsExactly(unsigned int brand, unsigned int classBrand) { return brand == classBrand; }
// The class or one of its subclasses: the brand is divisible by the class's.
inline bool jtIsKindOf(unsigned int brand, unsigned int classBrand) {
  return classBrand != 0 && brand % classBrand == 0;
}
// A geom of any kind: the brand is even.
inline bool jtIsGeomBrand(unsigned int brand) { return brand % 2 == 0; }

// The same tests on a stored object, against a class C.
template <class C>
bool jtIsExactly(const JtStorableBase& object) {
  return jtIsExactly(object.brand(), C::mybrand());
}
template <class C>
bool jtIsKindOf(const JtStorableBase& object) {
  return jtIsKindOf(object.brand(), C::mybrand());
}
inline bool jtIsGeom(const JtStorableBase& object) { return jtIsGeomBrand(object.brand()); }
