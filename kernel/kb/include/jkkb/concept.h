// A concept: a node of the knowledge base, a stored object with a text label whose own B-tree (the
// connection tree) holds its connections, relation concept -> value. Concepts live in OID spaces 13 (local,
// made by the knowledge base) and 14; they are stored through their class description.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_classes.h"
#include "jkkb/kb_index_trees.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkwheels/label.h"
#include "jutils/kernel_string.h"

class JKKB_API JtConcept : public BTree<OID2, OID, 1> {
  JT_KB_IMAGE_MEMBERS(JtConcept)

 public:
  // Bits of the flags word.
  static constexpr unsigned int kComplete = 0x1;
  static constexpr unsigned int kUnrelocatable = 0x2;
  static constexpr unsigned int kBrand = 955;
  // The OID spaces of concepts.
  static constexpr unsigned int kLocalSpace = 13;
  static constexpr unsigned int kForeignSpace = 14;

  // Empty label, flags 0, an empty tree of order 1000, a freshly generated OID.
  JtConcept();
  // As above with the label; the OID is re-spaced to 13 and the object leaves the light-object table.
  explicit JtConcept(const char* label);
  // As above, but the object's OID becomes `oid` unchanged.
  JtConcept(const char* label, const OID& oid);
  // The blank object of loads and of the registered image: no record, order 0.
  explicit JtConcept(JtRegBlank* blank);
  JtConcept(const JtConcept& other) = default;
  JtConcept& operator=(const JtConcept& other) = default;
  // Frees the label, then the tree's in-memory state and the top reference.
  ~JtConcept() override;
  // Depth 0 also fetches the head of the label's text.
  void prefetchOwned(unsigned int depth) const override;

  // Concepts, unlike the tree they derive from, take their class from the description they are stored with.
  const JtOIDRefBase& knownMeta() const override { return JtOIDRefBase::nullRef(); }
  unsigned int brand() const override { return kBrand; }
  static unsigned int mybrand() { return kBrand; }

  // An OID of space 13 or 14.
  static bool isConcept(const OID& oid);
  static bool isConcept(const JtOIDRefBase& reference);
  // The concept's own OID is in space 13.
  bool isLocal() const;

  // Null when the label is empty.
  const char* label() const { return label_.text(); }

  bool complete() const { return (flags_ & kComplete) != 0; }
  void complete(bool on);
  bool unrelocatable() const { return (flags_ & kUnrelocatable) != 0; }
  void unrelocatable(bool on);
  unsigned int flags() const { return flags_; }
  // Each setter marks the concept modified.
  void flags(unsigned int flags);

  JtOIDRef<JtConcept> self() const { return JtOIDRef<JtConcept>(JtStorableBase::self()); }

  // Whether b is reached from a along "isa" connections, looked up scope by scope in the knowledge base's
  // order; false when b is null.
  static bool isa(const JtOIDRef<JtConcept>& a, const JtOIDRef<JtConcept>& b);

 protected:
  friend class JtKBScope;
  // Sets the label and marks the concept modified.
  void label(const char* text);
  // Clears the flags.
  void init();

 private:
  uint32_t reserved_;
  uint32_t flags_;
  Label label_;
};
