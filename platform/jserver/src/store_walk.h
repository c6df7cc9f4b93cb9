// Walks over what the run time's databases store: the objects of one kernel class, and every concept in the
// order of the labels.
#pragma once

#include <vector>

#include "jkstore/oid_ref.h"
#include "jkstore/jt_volume.h"
#include "jserver/database.h"

namespace J {

// The stored objects of exactly that kernel class, in the database or in every one the run time mounted,
// in the store's order.
std::vector<JtOIDRefBase> storedObjectsOf(const char* kernelClass, const Database& database);
// A stored concept and the volume whose knowledge-base scope files it.
struct StoredConcept {
  JtOIDRefBase concept;
  JtVolume* volume;
};

// Every stored concept of the run time's databases, ordered by label.
std::vector<StoredConcept> storedConceptsByLabel();

}  // namespace J
