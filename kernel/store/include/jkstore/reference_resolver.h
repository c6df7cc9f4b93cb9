// How an object reference read from a stream finds its record. The store installs its resolver once its
// OID index, class factory and store state exist; until then references read from streams stay unresolved.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"

class OIDIndexable;
class OIDInfo;

class JKSTORE_API JtReferenceResolver {
 public:
  virtual ~JtReferenceResolver();

  // The record of a valid OID read from a stream that carries `index` (which may be null): a reserved OID
  // through the well-known references, another OID outside space 15 through the index, and failing those
  // every attached volume. Null when none knows it.
  virtual OIDInfo* resolve(const OID& oid, OIDIndexable* index) = 0;

  // The resolver that streams use, null while none is installed; not owned.
  static JtReferenceResolver* installed();
  static void install(JtReferenceResolver* resolver);
};
