/*
 * Compares two particle dimensions field by field, with a tolerance for the four numbers and exact
 * equality for the two distributions.
 */
#include "fx_class/fx_dimension.h"

#include "common/tolerance.h"

namespace JEditor {

bool sameDimension(const J::FxClass::Dimension<float>& a, const J::FxClass::Dimension<float>& b) {
  return sameFloat(a.initial, b.initial) && sameFloat(a.initialRange, b.initialRange) &&
         a.initialDistribution == b.initialDistribution && sameFloat(a.delta, b.delta) &&
         sameFloat(a.deltaRange, b.deltaRange) && a.deltaDistribution == b.deltaDistribution;
}

}  // namespace JEditor
