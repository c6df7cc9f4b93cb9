// When two animated quantities of a particle count as the same: initial value, initial range, delta and
// delta range within 0.001, and both distributions exactly.
#pragma once

#include "jserver/fx_class.h"

namespace JEditor {

bool sameDimension(const J::FxClass::Dimension<float>& a, const J::FxClass::Dimension<float>& b);

}  // namespace JEditor
