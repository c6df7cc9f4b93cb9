/*
 * Walks the volumes of a store state by number, and the records of one volume or of all volumes
 * through a cursor on each volume's index tree. A valid filter OID lets through only records whose
 * meta OID equals it. The cursor is deleted and null once no record is left.
 */
#include "jkstore/store_iter.h"

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/store_state.h"

JtVolIter::JtVolIter(JtStoreState* state) : state_(state ? state : &JtStoreState::theStoreState()), number_(0) {
  reset();
}

void JtVolIter::reset() { number_ = state_->nVols() > 0 ? 1 : 0; }

JtVolIter& JtVolIter::operator++() {
  state_->nextVolume(number_);
  return *this;
}

JtVolIter& JtVolIter::operator--() {
  state_->previousVolume(number_);
  return *this;
}

JtVolume* JtVolIter::operator*() const { return state_->findVolume(number_); }

JtStoreIter::JtStoreIter(JtStoreState& state, const OID& metaOID)
    : volumes_(&state), cursor_(nullptr), filter_(metaOID), fixed_(nullptr) {
  reset();
}

JtStoreIter::JtStoreIter(JtVolume* volume, const OID& metaOID)
    : volumes_(nullptr), cursor_(nullptr), filter_(metaOID), fixed_(volume) {
  reset();
}

JtStoreIter::~JtStoreIter() { dropCursor(); }

void JtStoreIter::dropCursor() {
  delete cursor_;
  cursor_ = nullptr;
}

// A volume whose cursor starts out invalid leaves no cursor behind, so callers can simply pass
// over it.
bool JtStoreIter::openCursor(JtVolume* volume) {
  dropCursor();
  if (!volume) return false;
  cursor_ = new Cursor(volume->index()->tree(), true);
  if (cursor_->valid()) return true;
  dropCursor();
  return false;
}

void JtStoreIter::reset() {
  dropCursor();
  if (!fixed_) {
    // The increment below moves to the next volume before opening one, so the volume iterator must
    // first stand ahead of the first volume.
    volumes_.invalidate();
    ++*this;
    return;
  }
  if (!openCursor(fixed_)) return;
  if (!match()) ++*this;
}

bool JtStoreIter::advance() {
  while (cursor_) {
    cursor_->step(1);
    if (!cursor_->valid()) {
      dropCursor();
      return false;
    }
    if (match()) return true;
  }
  return false;
}

JtStoreIter& JtStoreIter::operator++() {
  if (advance() || fixed_) return *this;
  for (++volumes_; volumes_.valid(); ++volumes_) {
    if (!openCursor(*volumes_)) continue;
    // A new cursor already stands on an entry, so match comes first; advance alone would step past
    // that entry untested.
    if (match() || advance()) return *this;
  }
  return *this;
}

bool JtStoreIter::valid() const { return cursor_ && cursor_->valid(); }

JtOIDRefBase JtStoreIter::operator*() const {
  if (!valid()) return JtOIDRefBase();
  return JtOIDRefBase(cursor_->value().info());
}

JtVolume* JtStoreIter::currentVol() const { return fixed_ ? fixed_ : *volumes_; }

bool JtStoreIter::match() const {
  if (!valid()) return false;
  if (!filter_.valid()) return true;
  OIDInfo* record = cursor_->value().info();
  return record && record->metaOID() == filter_;
}
