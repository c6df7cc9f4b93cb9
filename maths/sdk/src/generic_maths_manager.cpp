/*
 * Portable maths engine that keeps one current box and one current matrix and applies them to the
 * points, vectors and boxes passed in. Callers set or accumulate that state first, then query or
 * transform against it. Numbered matrices live apart from it, in pool pages the engine owns: load
 * and store copy elements between the two, while the multiply calls work on pool entries alone.
 */
#include <new>

#include "jmaths/maths_manager.h"
#include "jmaths/scalar.h"
#include "matrix_pool.h"

namespace JFastMaths {

using Maths::Box3f;
using Maths::Matrix4f;
using Maths::Vec3;
using Maths::Vec4;

namespace {

// 128 bytes: the eight leading fraction bits (rounded) of 1 / sqrt(x) for x from 0.5 to just below 2,
// indexed by the lowest exponent bit and the six leading fraction bits of x.
struct InvSqrtTable {
  uint8_t entry[128];

  InvSqrtTable() {
    for (uint32_t i = 0; i < 128; ++i) {
      const float x = Maths::floatFromBits((i | 0x1F80u) << 17);
      const float y = 1.0f / ::sqrtf(x);
      entry[i] = static_cast<uint8_t>((Maths::floatBits(y) + 0x2000u) >> 15);
    }
    // For x = 1 the root is exactly 1.0, with fraction bits 0, yet invSqrt gives all x in [1, 2)
    // an estimate with the exponent of [0.5, 1). 255 yields 0.5 x (1 + 255/256) = 0.998, where 0
    // would yield 0.5.
    entry[64] = 255;
  }
};

const InvSqrtTable& invSqrtTable() {
  static const InvSqrtTable table;
  return table;
}

// out = a x b for 16-float blocks, row by row: out may be a.
void multiplyBlocks(const float* a, const float* b, float* out) {
  for (unsigned int i = 0; i < 4; ++i) {
    // Reading the whole row first is what lets out be a. It must not be b, whose rows are needed
    // again for each later row.
    const float a0 = a[4 * i], a1 = a[4 * i + 1], a2 = a[4 * i + 2], a3 = a[4 * i + 3];
    for (unsigned int j = 0; j < 4; ++j) out[4 * i + j] = a0 * b[j] + a1 * b[4 + j] + a2 * b[8 + j] + a3 * b[12 + j];
  }
}

}  // namespace

GenericMathsManager::GenericMathsManager() { matrix_.setIdentity(); }

GenericMathsManager::~GenericMathsManager() {
  for (float* page : pages_) ::operator delete(page);
}

void GenericMathsManager::setBox(const Box3f& box) { box_ = box; }

void GenericMathsManager::getBox(Box3f& box) { box = box_; }

void GenericMathsManager::addBox(const Box3f& box) { box_.add(box); }

void GenericMathsManager::addPoint(const Vec3<float>& point) { box_.add(point); }

bool GenericMathsManager::boxContains(const Box3f& box) { return box_.contains(box); }

bool GenericMathsManager::rayIntersectsBox(const Maths::Rayf& ray, float& near, float& far) {
  return box_.intersects(ray, near, far);
}

bool GenericMathsManager::boxIntersects(const Box3f& box) { return box_.intersects(box); }

void GenericMathsManager::setMatrixElements(const float* elements) {
  for (unsigned int i = 0; i < 4; ++i) {
    matrix_[i] = Vec4<float>(elements[4 * i], elements[4 * i + 1], elements[4 * i + 2], elements[4 * i + 3]);
  }
  // The elements are not inspected, so the matrix is marked general and later products and
  // inverses assume nothing about its last column.
  matrix_.setflags(Maths::kGeneral);
}

void GenericMathsManager::setMatrix(const Matrix4f& m) { matrix_ = m; }

void GenericMathsManager::getMatrix(Matrix4f& m) { m = matrix_; }

void GenericMathsManager::multMatrix(const Matrix4f& m) { matrix_.product(matrix_, m); }

void GenericMathsManager::transformPoint(const Vec3<float>& in, Vec3<float>& out) { out = in.transform(matrix_); }

void GenericMathsManager::transformVec4(const Vec4<float>& in, Vec4<float>& out) { out = in.transform(matrix_); }

void GenericMathsManager::rotateVector(const Vec3<float>& in, Vec3<float>& out) { out = in.rotate(matrix_); }

void GenericMathsManager::transformPointScaled(const Vec3<float>& in, float s, Vec3<float>& out) {
  out = in.transform(matrix_) * s;
}

void GenericMathsManager::transformVec4Aligned(const Vec4<float>& in, Vec4<float>& out) {
  out = in.transform(matrix_);
}

void GenericMathsManager::rotateVectorScaled(const Vec3<float>& in, float s, Vec3<float>& out) {
  out = in.rotate(matrix_) * s;
}

void GenericMathsManager::transformBox(const Box3f& in, Box3f& out) { out = in.transform(matrix_); }

// Returns 0 when all eight corners lie outside one same plane, 2 when none is outside any, and 1
// otherwise, which can include a box that misses the volume near an edge. Limits are multiplied by
// w instead of dividing by it. With rect = (-1, -1, 1, 1) and w = 1, a corner at x = 3 gives 1 - 3
// < 0 and sets bit 1.
int GenericMathsManager::classifyBox(const Box3f& box, const float* rect) {
  uint32_t all = 0x3F;
  uint32_t any = 0;
  for (unsigned int corner = 0; corner < 8; ++corner) {
    const Vec4<float> p((corner & 1 ? box.max : box.min).x, (corner & 2 ? box.max : box.min).y,
                        (corner & 4 ? box.max : box.min).z, 1.0f);
    const Vec4<float> c = p.transform(matrix_);
    const uint32_t code = Maths::signBit(c.x - rect[0] * c.w) | Maths::signBit(rect[2] * c.w - c.x) << 1 |
                          Maths::signBit(c.y - rect[1] * c.w) << 2 | Maths::signBit(rect[3] * c.w - c.y) << 3 |
                          Maths::signBit(c.z) << 4 | Maths::signBit(c.w - c.z) << 5;
    all &= code;
    any |= code;
  }
  if (all != 0) return 0;
  return any != 0 ? 1 : 2;
}

MatrixHandle GenericMathsManager::allocMatrix() {
  return MatrixPool::allocate(pages_, [this] {
    float* page = static_cast<float*>(::operator new(MatrixPool::kPageBytes));
    // The page must be appended before returning, because the pool derives the new handle from the
    // page count.
    pages_.push_back(page);
    return page;
  });
}

void GenericMathsManager::freeMatrix(MatrixHandle handle) { MatrixPool::release(pages_, handle); }

void GenericMathsManager::loadMatrix(MatrixHandle handle) { setMatrixElements(matrixAt(handle)); }

// Only the elements are stored, not the flags, so even an identity comes back from loadMatrix
// marked general.
void GenericMathsManager::storeMatrix(MatrixHandle handle) {
  float* stored = matrixAt(handle);
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 4; ++j) stored[4 * i + j] = matrix_[i][j];
  }
}

float* GenericMathsManager::matrixAt(MatrixHandle handle) { return MatrixPool::at(pages_, handle); }

void GenericMathsManager::multiplyMatrices(MatrixHandle a, MatrixHandle b, MatrixHandle c) {
  multiplyBlocks(matrixAt(a), matrixAt(b), matrixAt(c));
}

// Builds the product in a local block, so c may be a or b; multiplyMatrices allows only c = a.
void GenericMathsManager::multiplyMatricesAliased(MatrixHandle a, MatrixHandle b, MatrixHandle c) {
  float result[16];
  multiplyBlocks(matrixAt(a), matrixAt(b), result);
  std::memcpy(matrixAt(c), result, sizeof result);
}

// A table estimate of the leading bits, the exponent halved and negated, then one Newton-Raphson step.
float GenericMathsManager::invSqrt(float x) {
  // x must be positive and normal: the sign bit is dropped here, and zero gives about 1.96e19, not
  // infinity.
  const uint32_t bits = Maths::floatBits(x);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const uint32_t index = (bits >> 17) & 0x7F;
  // Shifting by 22 instead of 23 halves the exponent, and the mask drops the odd bit left over.
  // For x = 4 the exponent is 129, 380 - 129 = 251 gives 0.25, and entry 64 makes it 0.49902; the
  // step below brings that to 0.499997.
  const uint32_t estimateBits =
      (((380u - exponent) << 22) & 0xFF800000u) | (static_cast<uint32_t>(invSqrtTable().entry[index]) << 15);
  const float y0 = Maths::floatFromBits(estimateBits);
  return y0 * (3.0f - y0 * y0 * x) * 0.5f;
}

}  // namespace JFastMaths
