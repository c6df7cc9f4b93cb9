/*
 * Leaves create, find and destroy without effect on the database; the rest of the snapshot is
 * inherited from InstanceData.
 */
#include "transition_instance/transition_instance_data.h"

namespace JEditor {

TransitionInstanceData::TransitionInstanceData() = default;
TransitionInstanceData::~TransitionInstanceData() = default;

J::Object TransitionInstanceData::create() { return J::Object(); }
J::Object TransitionInstanceData::find() { return J::Object(); }
void TransitionInstanceData::destroy() {}

}  // namespace JEditor
