// What every builder shares beyond the export object: concepts found or made by label, the triangle object of
// a node's object, the normal of a face corner, and the check that a level-of-detail holder's levels are
// centred on its origin.
#pragma once

#include "jserver/concept.h"
#include "jserver/lodholder.h"
#include "maxsdk/mesh.h"

// The concept of that label, made when there is none; invalid after the error when it cannot be made.
J::Concept findOrCreateConcept(const char* name);
// The object as a triangle object at time 0, or null; `mustDelete` is set when the conversion made a new
// object, which the caller deletes with DeleteMe.
TriObject* toTriObject(Object* object, bool& mustDelete);
// Deletes a triangle object that conversion made as a copy of the evaluated object.
class TriJanitor {
 public:
  explicit TriJanitor(TriObject* made) : made_(made) {}
  ~TriJanitor() {
    if (made_) made_->DeleteMe();
  }
  TriJanitor(const TriJanitor&) = delete;
  TriJanitor& operator=(const TriJanitor&) = delete;

 private:
  TriObject* made_;
};
// The normal at the face's corner that is render vertex `vertex`; the mesh's normals are built.
Point3 vertexNormal(Mesh& mesh, int face, int vertex);
// Warns about levels whose box misses the origin or whose centre lies off it by a tenth of the range.
void checkLodHolderCentring(const J::LodHolder& holder);
