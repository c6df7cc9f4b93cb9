// The cofactor inverse of a 3x3 matrix given as rows, shared by the matrix types.
#pragma once

#include "jmaths/vec.h"

namespace Maths {

// out = inverse of the matrix with rows a, b, c. Returns false, leaving out untouched, when the matrix is
// singular: its determinant is negligible against the product of its row lengths (the largest value the
// determinant can take for those rows), so that the test does not depend on the matrix's scale.
bool invert3x3(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c, Vec3<float> out[3]);

}  // namespace Maths
