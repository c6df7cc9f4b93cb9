// What every builder shares beyond the export object: concepts found or made by label, the triangle object of
// a node's object and its mesh, the normal of a face corner, and the check that a level-of-detail holder's
// levels are centred on its origin.
#pragma once

#include <memory>

#include "jserver/concept.h"
#include "jserver/lodholder.h"
#include "maxsdk/mesh.h"

class INode;

// The concept of that label, made when there is none; invalid after the error when it cannot be made.
J::Concept findOrCreateConcept(const char* name);
// The object as a triangle object at time 0, or null; `mustDelete` is set when the conversion made a new
// object, which the caller deletes with DeleteMe.
TriObject* toTriObject(Object* object, bool& mustDelete);
// A triangle object that conversion made as a copy of the evaluated object, deleted with DeleteMe.
struct TriObjectDeleter {
  void operator()(TriObject* made) const { made->DeleteMe(); }
};
using MadeTriObject = std::unique_ptr<TriObject, TriObjectDeleter>;
// The node's object at time 0 as a triangle mesh with faces, `evaluated` set to the evaluated object and `made`
// holding a converted copy; null after the error or the warning (`what`, "mesh" or "skin", names the kind of a
// mesh without faces).
Mesh* evaluatedMesh(INode* node, const char* what, Object*& evaluated, MadeTriObject& made);
// The normal at the face's corner that is render vertex `vertex`; the mesh's normals are built.
Point3 vertexNormal(Mesh& mesh, int face, int vertex);
// Warns about levels whose box misses the origin or whose centre lies off it by a tenth of the range.
void checkLodHolderCentring(const J::LodHolder& holder);
