// A scope's object map: one B-tree that names stored objects. Every association of an object with the
// concept that names it is two entries, object OID -> concept OID and concept OID -> object OID, so that
// either end finds the other with one search. Its nodes are objects of the scope's volume.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_classes.h"
#include "jkkb/kb_index_trees.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"

class JKKB_API JtKBObjectMap : public BTree<OID3, OID, 0> {
  JT_KB_IMAGE_MEMBERS(JtKBObjectMap)

 public:
  // An empty map of order 1000.
  JtKBObjectMap() : BTree<OID3, OID, 0>(kKBTreeOrder), reserved_(0) {}
  // Registration and loading: order 0 until the stored value is unpacked.
  explicit JtKBObjectMap(JtRegBlank* blank) : BTree<OID3, OID, 0>(blank), reserved_(0) {}
  JtKBObjectMap(const JtKBObjectMap& other) = default;
  JtKBObjectMap& operator=(const JtKBObjectMap& other) = default;
  ~JtKBObjectMap() override;

  // Maps take their class from the description they are stored with.
  const JtOIDRefBase& knownMeta() const override { return JtOIDRefBase::nullRef(); }

  using BTree<OID3, OID, 0>::self;
  JtOIDRef<JtKBObjectMap> self() const { return JtOIDRef<JtKBObjectMap>(JtStorableBase::self()); }

  // The value stored under a key; false when the key is missing.
  bool lookup(const OID& key, OID& value);

 private:
  uint32_t reserved_;
};
