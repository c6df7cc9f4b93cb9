// The batch maths manager against plain Maths code: transforming points and classifying boxes against a
// view volume, the two inner loops the renderer hands to the manager.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "jmaths/box.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jmaths/scalar.h"
#include "jmaths/vec.h"

namespace {

using Maths::Box3f;
using Maths::Matrix4f;
using Maths::Vec3;
using Maths::Vec4;

// Both input lists hold this many entries and the output vectors are sized by it, so the items per
// second are single points or boxes.
constexpr int kCount = 4096;
// In the order plainClassify reads them: lowest x, lowest y, highest x, highest y, each multiplied
// by the corner's w before the comparison.
const float kRect[4] = {-1.0f, -1.0f, 1.0f, 1.0f};

// In the row-vector order that view * projection implies, a view depth z becomes clip z = z - 1
// with w = z. Depth 5 gives 4 against a w of 5 and passes; depth 0.5 gives -0.5 and fails the near
// test. As z - 1 cannot exceed z, there is no far limit.
Matrix4f viewProjection() {
  Matrix4f view;
  view.setIdentity();
  view.setRotation(Vec3<float>(0.2f, 1.0f, 0.1f), 0.4f);
  view.position(Vec3<float>(0.5f, -1.0f, 20.0f));
  Matrix4f projection;
  projection.setIdentity();
  projection[2] = Vec4<float>(0.0f, 0.0f, 1.0f, 1.0f);
  projection[3] = Vec4<float>(0.0f, 0.0f, -1.0f, 0.0f);
  // The rows just written turn the last column from 0, 0, 0, 1 into 0, 0, 1, 0, so the matrix is
  // flagged general before the product is taken.
  projection.setflags(Maths::kGeneral);
  return view * projection;
}

const std::vector<Vec3<float>>& points() {
  // Built on the first call from a fixed seed and then shared, so the plain loop and both managers
  // transform the same points.
  static const std::vector<Vec3<float>> list = [] {
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> d(-20.0f, 20.0f);
    std::vector<Vec3<float>> v;
    for (int i = 0; i < kCount; ++i) v.emplace_back(d(engine), d(engine), d(engine));
    return v;
  }();
  return list;
}

const std::vector<Box3f>& boxes() {
  static const std::vector<Box3f> list = [] {
    std::mt19937 engine(2);
    std::uniform_real_distribution<float> centre(-20.0f, 20.0f), size(0.1f, 4.0f);
    std::vector<Box3f> v;
    for (int i = 0; i < kCount; ++i) {
      const Vec3<float> c(centre(engine), centre(engine), centre(engine));
      const Vec3<float> h(size(engine), size(engine), size(engine));
      // Half sizes start at 0.1, which keeps min below max: centre 1 with half size 4 gives -3 to
      // 5.
      v.emplace_back(c - h, c + h);
    }
    return v;
  }();
  return list;
}

// Returns 0 when all eight corners fail the same plane, 2 when no corner fails any plane, and 1
// otherwise. Corners with codes 0x01 and 0x02 leave all = 0 and any = 0x03, hence 1. A box wholly
// outside, but past different planes, also gives 1, since no single plane rejects it.
int plainClassify(const Box3f& box, const Matrix4f& m, const float* rect) {
  uint32_t all = 0x3F, any = 0;
  for (unsigned int corner = 0; corner < 8; ++corner) {
    // The bits of corner choose max or min for each axis: corner 5, binary 101, takes max x, min y
    // and max z.
    const Vec4<float> p((corner & 1 ? box.max : box.min).x, (corner & 2 ? box.max : box.min).y,
                        (corner & 4 ? box.max : box.min).z, 1.0f);
    const Vec4<float> c = p.transform(m);
    uint32_t code = 0;
    if (c.x < rect[0] * c.w) code |= 0x01;
    if (c.x > rect[2] * c.w) code |= 0x02;
    if (c.y < rect[1] * c.w) code |= 0x04;
    if (c.y > rect[3] * c.w) code |= 0x08;
    if (c.z < 0.0f) code |= 0x10;
    if (c.z > c.w) code |= 0x20;
    all &= code;
    any |= code;
  }
  if (all != 0) return 0;
  return any != 0 ? 1 : 2;
}

void BM_TransformPoints_Plain(benchmark::State& state) {
  const Matrix4f m = viewProjection();
  std::vector<Vec3<float>> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = points()[i].transform(m);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void transformPointsWith(JFastMaths::MathsManager& manager, benchmark::State& state) {
  // transformPoint is given no matrix, so this call has to come first; it stays outside the timed
  // loop.
  manager.setMatrix(viewProjection());
  std::vector<Vec3<float>> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) manager.transformPoint(points()[i], out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_TransformPoints_Manager(benchmark::State& state) {
  transformPointsWith(*JFastMaths::MathsManager::theMathsManager(), state);
}

void BM_TransformPoints_GenericManager(benchmark::State& state) {
  JFastMaths::GenericMathsManager manager;
  transformPointsWith(manager, state);
}

void BM_ClassifyBoxes_Plain(benchmark::State& state) {
  const Matrix4f m = viewProjection();
  for (auto _ : state) {
    int sum = 0;
    for (const Box3f& box : boxes()) sum += plainClassify(box, m, kRect);
    // Using the sum keeps the compiler from dropping the classifications.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void classifyBoxesWith(JFastMaths::MathsManager& manager, benchmark::State& state) {
  manager.setMatrix(viewProjection());
  for (auto _ : state) {
    int sum = 0;
    for (const Box3f& box : boxes()) sum += manager.classifyBox(box, kRect);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ClassifyBoxes_Manager(benchmark::State& state) {
  classifyBoxesWith(*JFastMaths::MathsManager::theMathsManager(), state);
}

void BM_ClassifyBoxes_GenericManager(benchmark::State& state) {
  JFastMaths::GenericMathsManager manager;
  classifyBoxesWith(manager, state);
}

BENCHMARK(BM_TransformPoints_Plain);
BENCHMARK(BM_TransformPoints_Manager);
BENCHMARK(BM_TransformPoints_GenericManager);
BENCHMARK(BM_ClassifyBoxes_Plain);
BENCHMARK(BM_ClassifyBoxes_Manager);
BENCHMARK(BM_ClassifyBoxes_GenericManager);

}  // namespace
