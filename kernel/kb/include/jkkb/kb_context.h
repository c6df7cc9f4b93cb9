// A knowledge-base scope that lives in memory only: its concepts, values and object map are held in sorted
// vectors and in-memory maps instead of a volume's indexes. The knowledge base's first scope, "lightKB", is
// one; slices realize their content into one. A context is never written to a volume.
#pragma once

#include <map>

#include "jkkb/export.h"
#include "jkkb/kb_scope.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class OIDIndexable;

class JKKB_API JtKBContext : public JtKBScope {
 public:
  // Empty vectors and maps, an empty signature and no host index.
  JtKBContext();
  JtKBContext(const JtKBContext& other);
  JtKBContext& operator=(const JtKBContext& other);
  ~JtKBContext() override;

  const String& signature() const { return signature_; }
  void signature(const String& text) { signature_ = text; }
  // The index whose objects count as the context's own when aliases are resolved; not owned.
  OIDIndexable* hostIndex() const { return hostIndex_; }
  void hostIndex(OIDIndexable* index) { hostIndex_ = index; }
  // Shrinks the vectors to their counts, after a batch of additions.
  void finish();
  JtOIDRef<JtKBContext> self() const { return JtOIDRef<JtKBContext>(JtStorableBase::self()); }

  unsigned int conceptCount() const { return concepts.count(); }
  unsigned int valueCount() const { return values.count(); }

  void addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out) override;
  void addConcept(const char* label, JtOIDRef<JtConcept>& out) override;
  void findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const override;
  void findConcept(const char* label, JtOIDRef<JtConcept>& out) const override;
  void internConcept(const char* label, JtOIDRef<JtConcept>& out) override;
  // A context does not remove concepts on its own: only removeObject drops a naming concept.
  void removeConcept(const JtOIDRef<JtConcept>& concept) override;
  // Removes the pair; whether the concept's entry was there.
  bool removeFromObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) override;
  // False when either end is mapped already; else adds the pair and gives true.
  bool addToObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) override;
  bool addObject(const JtOIDRefBase& object, const char* name, const char* className) override;
  // Drops the naming concept with its connections from the context's own vectors and maps.
  void removeObject(const JtOIDRefBase& object) override;
  void queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const override;
  JtKBValue findValue(const OID& oid) override;
  bool removeValue(const OID& oid) override;
  // Inserts the reference at its sorted place, also when an equal one is there; false for a null value.
  bool internValue(const JtKBValue& value) override;
  JtOIDRef<JtConcept> alias(const JtOIDRef<JtConcept>& concept) override;
  JtKBValue aliasValue(const JtKBValue& value) override;
  JtOIDRef<JtConcept> internAlias(const JtOIDRef<JtConcept>& concept) override;
  JtKBValue internAliasValue(const JtKBValue& value) override;
  // Not supported: false.
  bool renameConcept(const JtOIDRef<JtConcept>& concept, const char* label) override;

 private:
  // Ordered by the identity of the referenced record; an in-memory order that differs from run to run.
  typedef std::map<JtOIDRefBase, JtOIDRefBase> ObjectTree;

  // Binary searches: true on an exact match; else `index` is the insertion place.
  bool locateValue(const OID& oid, unsigned int& index) const;
  bool locateConcept(const char* label, unsigned int& index) const;
  void dropConcept(const JtOIDRef<JtConcept>& concept);

  Utils::Vector<JtOIDRefBase> values;
  Utils::Vector<JtProtector<JtConcept>> concepts;
  String signature_;
  ObjectTree conceptToObject;
  ObjectTree objectToConcept;
  OIDIndexable* hostIndex_;
};
