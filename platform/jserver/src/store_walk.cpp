/*
 * Lists what the mounted databases store, by walking volumes. storedObjectsOf() goes through the
 * entries of each volume and keeps those of one class, while storedConceptsByLabel() reads the
 * label index of each volume's scope and sorts the merged result. Both take their volumes from
 * volumesOf(), where an invalid database handle means all of them.
 */
#include "store_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/generic_index.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "object_record.h"

namespace J {

namespace {

// The volumes of the database, or of every database of the run time.
std::vector<JtVolume*> volumesOf(const Database& database) {
  // A transient database gives an empty list. This test must come before the next one, which would
  // otherwise hand out its volume.
  if (database.valid() && database.impl()->transient()) return {};
  if (database.valid()) return {database.impl()->volume};
  std::vector<JtVolume*> volumes;
  JtStoreState& state = JtStoreState::theStoreState();
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    JtVolume* volume = state.findVolume(number);
    // Volumes are numbered from 1, and those that no database record belongs to are passed over.
    if (Database::Impl::ofVolume(volume)) volumes.push_back(volume);
  }
  return volumes;
}

template <class Visit>
void walk(const Database& database, Visit visit) {
  for (JtVolume* volume : volumesOf(database)) {
    for (JtStoreIter entry(volume, OID::nullOID()); entry.valid(); ++entry) visit(*entry);
  }
}

bool ofClass(const JtOIDRefBase& object, const char* kernelClass) {
  // Settles the concept question from the reference alone, so that objects on the wrong side of it
  // are not brought into memory by demand() below.
  if (JtConcept::isConcept(object) != (std::strcmp(kernelClass, "JtConcept") == 0)) return false;
  const JtProtectorBase pin = object.demand();
  // Compares the exact class name, so an object of a derived class does not match.
  return pin.valid() && std::strcmp(pin->className(), kernelClass) == 0;
}

// A label index files each concept under its label: the listing reads the label there rather than bringing
// every concept in.
String labelOfEntry(const JtGenericIndex::Cursor& entry) {
  const POS<IndexKey>& key = entry.key();
  return key ? key->asString() : String();
}

}  // namespace

std::vector<JtOIDRefBase> storedObjectsOf(const char* kernelClass, const Database& database) {
  std::vector<JtOIDRefBase> found;
  walk(database, [&](const JtOIDRefBase& object) {
    if (ofClass(object, kernelClass)) found.push_back(object);
  });
  return found;
}

std::vector<StoredConcept> storedConceptsByLabel() {
  std::vector<std::pair<std::string, StoredConcept>> labelled;
  JtStoreState& state = JtStoreState::theStoreState();
  for (JtVolume* volume : volumesOf(Database())) {
    const JtProtector<JtKBScope> scope(volume->scope().demand());
    JtProtector<JtGenericIndex> labels(scope.valid() ? scope->labelIndex().demand() : JtProtectorBase());
    if (!labels.valid()) continue;
    for (JtGenericIndex::Cursor entry(*labels, true); entry.valid(); entry.step(1)) {
      JtOIDRefBase concept;
      // The query may overwrite holder; volume stays as it was, and is what the result records as
      // the one filing the concept.
      JtVolume* holder = volume;
      state.queryObject(entry.value(), concept, &holder);
      if (!concept.valid()) continue;
      // The label is copied into a std::string because the String it comes from is gone at the end
      // of this statement.
      labelled.emplace_back(static_cast<const char*>(labelOfEntry(entry)), StoredConcept{concept, volume});
    }
  }
  // Each index covers one volume, so the merged list needs a sort of its own. It compares bytes,
  // which puts "Zebra" before "apple", and equal labels stay in volume order.
  std::stable_sort(labelled.begin(), labelled.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<StoredConcept> concepts;
  for (const auto& entry : labelled) concepts.push_back(entry.second);
  return concepts;
}

}  // namespace J
