/*
 * Satisfies the geometry snapshot's interface without making, looking up or removing an engine
 * object.
 */
#include "mesh/mesh_data.h"

namespace JEditor {

MeshData::MeshData() = default;
MeshData::~MeshData() = default;

J::Object MeshData::create() { return J::Object(); }
J::Object MeshData::find() { return J::Object(); }
void MeshData::destroy() {}

}  // namespace JEditor
