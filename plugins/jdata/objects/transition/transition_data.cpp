/*
 * Cuts the three lifetime steps off from the database; everything else in the snapshot is
 * inherited from GeomData.
 */
#include "transition/transition_data.h"

namespace JEditor {

TransitionData::TransitionData() = default;
TransitionData::~TransitionData() = default;

J::Object TransitionData::create() { return J::Object(); }
J::Object TransitionData::find() { return J::Object(); }
void TransitionData::destroy() {}

}  // namespace JEditor
