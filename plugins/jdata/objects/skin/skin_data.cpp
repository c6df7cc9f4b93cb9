/*
 * Leaves the snapshot to GeomData and makes create, find and destroy inert.
 */
#include "skin/skin_data.h"

namespace JEditor {

SkinData::SkinData() = default;
SkinData::~SkinData() = default;

J::Object SkinData::create() { return J::Object(); }
J::Object SkinData::find() { return J::Object(); }
void SkinData::destroy() {}

}  // namespace JEditor
