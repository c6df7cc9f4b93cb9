/*
 * Makes the snapshot passive: callers must test the handles from create and find before using
 * them.
 */
#include "imesh/imesh_data.h"

namespace JEditor {

IMeshData::IMeshData() = default;
IMeshData::~IMeshData() = default;

J::Object IMeshData::create() { return J::Object(); }
J::Object IMeshData::find() { return J::Object(); }
void IMeshData::destroy() {}

}  // namespace JEditor
