// The object index of one volume: a B-tree from OIDs to object records whose nodes are stored in the same
// volume, the list of those nodes (so that nodes are found without the tree) and the index of class names
// to class descriptions. The volume's roots "masterIndex" and "classNameIndex" hold them.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class DStream;
class JtGenericIndex;
class JtOIDiRef;
class JtStreamable;
class Volume;
template <class K, class V, int multi>
class BTree;
template <class K, class V, int multi>
class BTreeNode;

typedef BTree<OID, JtOIDiRef, 0> OIDIndexTree;
typedef BTreeNode<OID, JtOIDiRef, 0> OIDIndexNode;

class JKSTORE_API OIDIndex : public OIDIndexable {
 public:
  // The order of the tree once the index is opened.
  static constexpr unsigned int kOrder = 1020;
  // The order of the class-name index made for the first class description.
  static constexpr unsigned int kClassNameIndexOrder = 120;
  // Stored data elements of the volume.
  static constexpr unsigned int kElementKind = 15;

  // An empty index for the volume (tree order 0 until open).
  OIDIndex(Volume& volume, const String& masterRoot, const String& classNameRoot);
  // Copies share the tree's top, the node records and the class-name index.
  OIDIndex(const OIDIndex& other);
  OIDIndex& operator=(const OIDIndex& other);
  // When the volume is open: flushes the index and (when it has anything to save) the volume, then takes
  // every resident record out of the index.
  ~OIDIndex() override;

  // Opens the volume and loads the index from its roots. The volume's result, or the failure of reading a
  // root: a "masterIndex" root that cannot be read fails the open with 0x80040004, so that the volume is
  // never used, nor written over, with an empty index.
  unsigned int open();
  // Writes back the changed records, the changed nodes, the node list (when it differs from the one stored)
  // and the class-name index reference. A record that cannot be written keeps the volume's next flush from
  // committing.
  void flush();

  OIDInfo* find(const OID& oid) override;
  OIDInfo* findIfResident(const OID& oid) override;
  bool intern(const JtOIDRefBase& object, const JtOIDRefBase& meta) override;
  // False for a null reference and for an object whose OID the tree does not hold.
  bool remove(const JtOIDRefBase& object) override;
  JtOIDRef<JtMetaObject> findClassByName(const String& name) override;
  OIDInfo* findNode(const OID& oid) override;

  // Intern an object together with the objects its fields reference, walking its class description.
  bool internGroup(const JtOIDRefBase& object, const JtOIDRefBase& meta);
  bool reinternGroup(const JtOIDRefBase& object, const JtOIDRefBase& meta);

  // Marks the resident node that holds the entry of `oid` modified; false when no resident node holds it.
  bool markNodeModified(const OID& oid);
  // Displaces every node below the top whose entries' objects and children are all out of memory; the
  // number of nodes displaced.
  unsigned int swapNodes();
  // A search of the whole tree that does not rely on key order, reporting misordered keys.
  OIDInfo* findBruteForce(const OID& oid);
  OIDInfo* findBruteForceAux(const JtOIDRef<OIDIndexNode>& node, const OID& oid);

  // Stores `stream` as a data element replacing the one at `oldPosition` (0: none); the new position.
  unsigned int write(DStream& stream, unsigned int oldPosition);
  void destroyElement(unsigned int position);
  // Stores `stream` as the volume root `name`; the new position.
  unsigned int writeRoot(DStream& stream, const String& name);

  OIDIndexTree& tree();
  const JtOIDRef<JtGenericIndex>& classNameIndex() const;

  // The class description of the object's class, found by its name in the class-name index.
  JtOIDRef<JtMetaObject> unknownMeta(JtStreamable* object);
  // The OID of the well-known meta object of the class "JtMetaObject".
  static const OID& metaObjectOID();
  // Object sizes from class descriptions.
  static unsigned int instanceSize(const JtProtectorBase& object);
  static unsigned int instanceMetaSize(const JtOIDRef<JtMetaObject>& meta, bool& sizeFlag, unsigned int& alignment);

 private:
  struct Impl;

  // The intern of an object whose record has no index yet.
  bool internNew(const JtOIDRefBase& object, const JtOIDRefBase& meta);
  bool internDescription(const JtOIDRefBase& object, const JtOIDRefBase& meta);
  // The record joins this index (its class description given when it has none); whether it was a light object.
  bool takeRecord(OIDInfo* record, const JtOIDRefBase& meta);
  // Adds the record's entry to the tree, the nodes made to `created`; false when the tree holds its OID already.
  bool enterRecord(OIDInfo* record, Utils::Vector<JtOIDRefBase>& created);
  // Whether the tree has an entry for `oid`.
  bool holds(const OID& oid);
  // Gives a class description the OID of its name and layout.
  void reidentifyDescription(const JtOIDRefBase& description);
  // Files a class description's name in the class-name index (made on first use).
  void indexClassName(const JtOIDRefBase& description);
  // Nodes that an insertion made join the node list; nodes that a removal emptied leave it, their elements
  // freed.
  void addNodes(const Utils::Vector<JtOIDRefBase>& created);
  void dropNodes(const Utils::Vector<JtOIDRefBase>& emptied);
  // The node list and the top from the master root; false when they cannot be read.
  bool readMasterRoot();
  void readClassNameRoot();
  // On the index's teardown the working set's order no longer matters, so unchanged records are passed
  // over without the pin a write-back takes.
  void flushRecords(bool closing);
  // Writes back the changed records of the tree's entries in memory.
  void flushTreeRecords(bool closing);
  void flushRecord(OIDInfo* record);

  Impl* impl_;
};
