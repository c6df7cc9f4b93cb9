// How the knowledge base's classes are made known to the store when the library loads: the classes stored
// through their class description register a blank image and no builder, next to their description; the
// tree, node and vector instances register builders (kb_index_trees.h). Also the library's log category.
#pragma once

#include "jkkb/export.h"
#include "jkstore/class_registrar.h"
#include "jkstore/described_class.h"
#include "jutils/kernel_string.h"

// The log category of every message of the knowledge-base library.
constexpr char kKBLogCategory[] = "database";

// The index of the log category "database", fetched once when the library loads.
JKKB_API int jtKBLogCategoryIndex();

// Inside the body of a class that registers with an image and is stored through its class description: the
// registrar, the description tables and the override of className. knownMeta stays the null reference of
// JtStreamable: objects of the class take their class from the description they are interned with.
#define JT_KB_IMAGE_MEMBERS(T)                                          \
 public:                                                                \
  struct RegMan : StreamableRegistrar {                                 \
    RegMan();                                                           \
  };                                                                    \
  static RegMan reg_;                                                   \
  static const JtFieldDescription describedFields_[];                   \
  static const JtClassDescription description_;                         \
  static String thisClassName() {                                       \
    static String name;                                                 \
    if (name.size() == 0) name = persistentName(typeid(T));             \
    return name;                                                        \
  }                                                                     \
  String className() const override { return thisClassName(); }

// In one source file: the description tables of T (parents as in JT_DESCRIBE, a virtual destructor) and its
// registration: the blank image made by T(JtRegBlank*), no builder, and the description.
#define JT_KB_DESCRIBE_IMAGE(T, parents, ...)                                                                   \
  JT_DESCRIPTION_TABLES(T, parents, JtClassDescription::kVirtualDestructor, __VA_ARGS__)                        \
  T::RegMan::RegMan() : StreamableRegistrar(T::thisClassName(), nullptr, JtBlankImage<T>().bytes, sizeof(T)) { \
    jtRegisterDescription(&T::description_);                                                                    \
  }                                                                                                             \
  T::RegMan T::reg_;
