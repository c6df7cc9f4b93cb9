// A knowledge-base scope: the part of the knowledge base that lives in one volume (its concepts, their
// connections, the label index, the object map and the cached standard concepts), or in memory only for a
// light scope without a volume. The loader finds a volume's scope through its "KBScope" root element.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_classes.h"
#include "jkkb/kb_value.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkwheels/block_lock.h"
#include "jkwheels/label.h"
#include "jutils/kernel_string.h"

class JtConcept;
class JtGenericIndex;
class JtKBConstValue;
class JtKBObjectMap;
class JtKBQuery;
class JtKBTerm;
class JtVolume;

class JKKB_API JtKBScope : public JtStorable<JtKBScope> {
  JT_KB_IMAGE_MEMBERS(JtKBScope)

 public:
  // The standard concepts cached by every scope.
  enum stdConCode { isaCon = 0, assetsCon = 1 };
  static constexpr unsigned int kStdConCount = 2;

  // Null references and pin, then init().
  JtKBScope();
  // Registration and loading: null references, no lock and no pin; loaded() runs init() later.
  explicit JtKBScope(JtRegBlank* blank);
  // Memberwise, except that each scope has a lock of its own.
  JtKBScope(const JtKBScope& other);
  JtKBScope& operator=(const JtKBScope& other);
  ~JtKBScope() override;

  void loaded() override;
  // A scope is never swapped out.
  bool swappable() const override { return false; }
  unsigned int brand() const override { return mybrand(); }
  static unsigned int mybrand() { return 163; }

  JtVolume* vol() const { return vol_; }
  void vol(JtVolume* volume) { vol_ = volume; }
  bool light() const { return vol_ == nullptr; }
  bool readOnly() const;
  bool creatable() const;

  // The operations that contexts override.
  virtual JtProtector<JtKBScope> parent();
  virtual void addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out);
  virtual void addConcept(const char* label, JtOIDRef<JtConcept>& out);
  // The concept that names a stored object (through the object map).
  virtual void findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const;
  virtual void findConcept(const char* label, JtOIDRef<JtConcept>& out) const;
  virtual void internConcept(const char* label, JtOIDRef<JtConcept>& out);
  // Removes the concept with its connections, its label entry and its value.
  virtual void removeConcept(const JtOIDRef<JtConcept>& concept);
  virtual bool removeFromObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept);
  // False when either end is mapped already; else adds the pair and gives true.
  virtual bool addToObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept);
  virtual bool addObject(const JtOIDRefBase& object, const char* name, const char* className);
  virtual void removeObject(const JtOIDRefBase& object);
  virtual void queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const;
  // The value object of an OID: from the scope's volume index, else from any attached volume.
  virtual JtKBValue findValue(const OID& oid);
  // A scope keeps no value table of its own: both do nothing and give false.
  virtual bool removeValue(const OID& oid);
  virtual bool internValue(const JtKBValue& value);
  // This scope's concept for a concept: itself when it belongs here, else the concept of the same label.
  virtual JtOIDRef<JtConcept> alias(const JtOIDRef<JtConcept>& concept);
  virtual JtKBValue aliasValue(const JtKBValue& value);
  // As alias, making the concept (with the other's label and OID) when it is missing.
  virtual JtOIDRef<JtConcept> internAlias(const JtOIDRef<JtConcept>& concept);
  // A value made usable here: concepts aliased, terms of other volumes and constants copied in.
  virtual JtKBValue internAliasValue(const JtKBValue& value);
  virtual bool renameConcept(const JtOIDRef<JtConcept>& concept, const char* label);

  // The cached standard concept; looked up (or made, with `intern`) until the cache is filled.
  const JtOIDRef<JtConcept>& stdCon(stdConCode code, bool intern) const;

  // Connections: subject --relation--> value, with the inverse entry value --> subject in the relation's
  // tree when asked. addConnection adds a new copy of a constant each time; internConnection never
  // duplicates a connection nor an equal constant.
  bool addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const JtKBValue& value,
                     bool inverse);
  bool internConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                        const JtKBValue& value, bool inverse);
  // Removes the entries of that value, or every value of the relation when `value` is null.
  bool removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const OID& value);
  bool removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const OID& value,
                        bool inverse);

  void addTerm(const JtOIDRef<JtKBTerm>& term);
  bool addConstant(const JtOIDRef<JtKBConstValue>& constant);

  // Naming stored objects: the label "Class$name" ("$" in the name becomes "_", then `hashes` times "#"), the
  // name part of such a label, lookups by name and the objects of a class. These and the object-map
  // operations above are defined in kb_scope_naming.cpp.
  static Label objectLabel(const char* name, const char* className, unsigned int hashes);
  static String queryName(const JtOIDRef<JtConcept>& concept);
  void queryObject(const char* name, const char* className, JtOIDRefBase& out) const;
  // Whether the scope has a concept labelled `label`, as findConcept tells; when it has, `out` is the object
  // its object map gives for it (null when none), else `naming` is the concept. A scope that keeps its
  // labels and object map in trees of its volume goes from the label's OID straight to the object map, and
  // builds the concept's record only when the object is not found.
  bool findNamedObject(const char* label, JtOIDRef<JtConcept>& naming, JtOIDRefBase& out) const;
  String queryType(const JtOIDRef<JtConcept>& concept);
  JtKBQuery queryType(const char* className);

  const JtOIDRef<JtGenericIndex>& labelIndex() const { return labelIndex_; }
  const JtOIDRef<JtKBObjectMap>& objectMap() const { return objectMap_; }

 protected:
  // Makes the lock, clears the volume and the interned flag, and pins the object map.
  void init();
  // The scope's lock, for its users; none of the scope's own operations takes it.
  JtReadWriteBLock& rwLock() { return *lock_; }
  // The index of the volume that holds the scope object; null for a light scope.
  OIDIndexable* volumeIndex() const;

  void _addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out);
  void _addConcept(const char* label, JtOIDRef<JtConcept>& out);
  // Stores the concept under its label, the label index searched once to refuse a taken label; false, with
  // `out` null, when the label is taken or the concept could not be stored.
  bool addConceptIfFree(const char* label, JtOIDRef<JtConcept>& out);
  void _findConcept(const char* label, JtOIDRef<JtConcept>& out) const;
  // The OID that the label index gives for the label, when it is a concept's.
  bool findLabelledOID(const char* label, OID& oid) const;
  // The object that the object map gives for the concept's OID; null when none.
  void queryMappedObject(const OID& concept, JtOIDRefBase& out) const;
  void _findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const;
  void _internConcept(const char* label, JtOIDRef<JtConcept>& out);
  void _removeConcept(const JtOIDRef<JtConcept>& concept);
  void _removeConceptOnly(const JtOIDRef<JtConcept>& concept);
  bool _renameConcept(const JtOIDRef<JtConcept>& concept, const char* label);

  void _addConnection(const JtOIDRef<JtConcept>& concept, const OID& key, const OID& value);
  bool _addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const JtKBValue& value,
                      bool inverse);
  void _addConnection2(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                       const JtKBValue& value, bool inverse);
  bool _remove(const JtOIDRef<JtConcept>& concept, const OID2& key, const OID& value);
  bool _removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const OID& value);
  bool _removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation, const OID& value,
                         bool inverse);

  void _addToObjectMap(const OID& object, const OID& concept);
  bool _removeFromObjectMap(const OID& object, const OID& concept);

  void markModified() { modified(true); }
  void setObjectMap(const JtOIDRef<JtKBObjectMap>& map);

 private:
  enum class ConceptStore { done, labelTaken };
  // Stores a new concept under its label unless the label is taken; `out` is the concept either way, null
  // when it could not be interned.
  ConceptStore storeConcept(JtConcept* concept, JtOIDRef<JtConcept>& out);
  // Interns an object into the scope's volume index with the description of its class; true without an
  // index (a light scope keeps it in memory).
  bool internHere(const JtOIDRefBase& object) const;
  // Whether the concept is interned in an index other than this scope's.
  bool fromOtherIndex(const JtOIDRefBase& object) const;
  // Removes the entries of the scope's labelled concepts that use the concept as relation or value.
  void removeReferencesTo(const JtOIDRef<JtConcept>& concept);
  void releaseLock();

  uint32_t reserved_;
  JtOIDRef<JtGenericIndex> labelIndex_;
  JtOIDRef<JtKBObjectMap> objectMap_;
  JtVolume* vol_;
  JtReadWriteBLock* lock_;
  JtOIDRef<JtConcept> stdCons_[kStdConCount];
  uint8_t stdConsInterned_;
  JtProtector<JtKBObjectMap> objectMapPin_;
};

// Finds or makes the scope of a volume through the volume's "KBScope" root element.
class JKKB_API JtKBScopeLoader {
 public:
  static const char* const kRootName;
  static constexpr unsigned int kRootKind = 15;

  JtKBScopeLoader() : kbPos_(0) {}
  JtKBScopeLoader(const JtKBScopeLoader& other) = default;
  JtKBScopeLoader& operator=(const JtKBScopeLoader& other) = default;
  ~JtKBScopeLoader() = default;

  // Makes a scope in a creatable volume and writes its root element; false for a volume that is not
  // creatable.
  bool create(JtVolume* volume);
  // Restores the volume's scope: 0 (also when the volume has none), the volume's read failure, or
  // 0x80040004 when the root element gives no usable scope.
  unsigned int loadFrom(JtVolume* volume);

  unsigned int kbPos() const { return kbPos_; }
  JtOIDRef<JtKBScope> kbRef() const { return kbRef_; }

 private:
  uint32_t kbPos_;
  JtOIDRef<JtKBScope> kbRef_;
};
