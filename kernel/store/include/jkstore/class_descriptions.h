// The descriptions of the classes that are described in C++ beside their code (described_class.h): an
// in-memory object index without a volume, from class names to meta objects. A description is built from
// its field table the first time it is asked for, through the class-file editing API, and re-identified by
// its fingerprint; the layout walker finds the parents and embedded classes of such a class here. At that
// first use the walker's host layout is checked against the compiler's offsets and size in every build: a
// description that disagrees is logged, naming the class and each field that differs, and never handed out.
#pragma once

#include <cstdint>

#include "jkstore/described_class.h"
#include "jkstore/export.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JtMetaObject;

class JKSTORE_API JtClassDescriptions : public OIDIndexable {
 public:
  // Raised when a description disagrees with the compiler's layout of its class.
  static constexpr unsigned int kLayoutMismatch = 0x80040711u;

  // Made on first use and kept for the life of the process.
  static JtClassDescriptions& theDescriptions();

  JtClassDescriptions();
  JtClassDescriptions(const JtClassDescriptions&) = delete;
  JtClassDescriptions& operator=(const JtClassDescriptions&) = delete;
  ~JtClassDescriptions() override;

  // Registers the field table of a class; a name registered before keeps its first table.
  void add(const JtClassDescription* description);
  // Holds a meta object made elsewhere under its class name (replacing one of that name) and re-identifies
  // it; the meta object stays in memory for the life of the process.
  void add(JtMetaObject* meta);

  // Builds the meta object of a field table through the class-file editing API and holds it under its class
  // name (replacing one of that name); the compiler's offsets and size are not checked.
  JtMetaObject* describe(const JtClassDescription& description);

  // The reference to the meta object of a class name, built and checked on first use; the null reference
  // when the name is not described or its description disagrees with the compiler. Valid for the life of the
  // process.
  const JtOIDRefBase& metaRef(const String& name);

  // The field table registered under a class name; null when there is none.
  const JtClassDescription* tableOf(const String& name) const;
  // The names of the registered field tables whose parents name `parent`.
  Utils::Vector<String> childrenOf(const String& parent) const;

  // Builds every registered description and checks it; the number of classes whose layout does not agree.
  unsigned int checkAll();
  // Whether the host layout that the walker computes from the description agrees with the compiler's
  // offsets and size; a mismatch is logged for every field that differs.
  bool check(const JtClassDescription& description);

  OIDInfo* find(const OID& oid) override;
  OIDInfo* findIfResident(const OID& oid) override;
  bool remove(const JtOIDRefBase& object) override;
  JtOIDRef<JtMetaObject> findClassByName(const String& name) override;

 private:
  struct Impl;
  JtMetaObject* build(const JtClassDescription& description);
  bool checkLayout(JtMetaObject* meta, const JtClassDescription& description);

  Impl* impl_;
};
