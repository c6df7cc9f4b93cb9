// Iterators of the store state: JtVolIter steps over the mounted volumes by number, JtStoreIter over the
// objects of one volume or of all of them, in volume order and within a volume in OID order, optionally only
// those of one class.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"

class JtOIDiRef;
class JtStoreState;
class JtVolume;
template <class K, class V, int multi>
class BTreeCursor;

class JKSTORE_API JtVolIter {
 public:
  // Over the singleton when `state` is null; at volume 1, or invalid when none is mounted.
  explicit JtVolIter(JtStoreState* state = nullptr);
  JtVolIter(const JtVolIter& other) = default;
  JtVolIter& operator=(const JtVolIter& other) = default;

  bool valid() const { return number_ != 0; }
  void invalidate() { number_ = 0; }
  void reset();
  JtVolIter& operator++();
  JtVolIter& operator--();
  // The current volume; null when invalid.
  JtVolume* operator*() const;
  JtStoreState& state() const { return *state_; }
  unsigned int number() const { return number_; }

 private:
  JtStoreState* state_;
  unsigned int number_;
};

class JKSTORE_API JtStoreIter {
 public:
  typedef BTreeCursor<OID, JtOIDiRef, 0> Cursor;

  // Over every volume of the state, or over one volume; a null meta OID means every object.
  JtStoreIter(JtStoreState& state, const OID& metaOID);
  JtStoreIter(JtVolume* volume, const OID& metaOID);
  // The cursor is owned: iterators are not copied.
  JtStoreIter(const JtStoreIter&) = delete;
  JtStoreIter& operator=(const JtStoreIter&) = delete;
  ~JtStoreIter();

  bool valid() const;
  // The current object; null when invalid.
  JtOIDRefBase operator*() const;
  JtStoreIter& operator++();
  void reset();
  // The fixed volume, else the volume being walked.
  JtVolume* currentVol() const;
  // Valid, and of the filter's class when a filter is set.
  bool match() const;

 private:
  void dropCursor();
  // Opens a cursor at the first entry of the volume's index; false when it has none.
  bool openCursor(JtVolume* volume);
  // Advances the cursor to the next matching entry; false when it ran out (the cursor is then freed).
  bool advance();

  JtVolIter volumes_;
  Cursor* cursor_;
  Utils::UID filter_;
  JtVolume* fixed_;
};
