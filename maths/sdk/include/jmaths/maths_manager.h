// The batch maths engine for the inner loops of rendering and culling: a working box, a current 4x4 matrix
// and a pool of stored matrices addressed by 16-bit handles (page x 256 + entry). One instance serves the
// process; it is made for the processor (SSE or plain floating point) on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "jmaths/box.h"
#include "jmaths/export.h"
#include "jmaths/matrix4f.h"
#include "jmaths/ray.h"
#include "jmaths/vec.h"

namespace JFastMaths {

using MatrixHandle = uint16_t;

class JMATHS_API MathsManager {
public:
  virtual ~MathsManager();

  virtual void setBox(const Maths::Box3f& box) = 0;
  virtual void getBox(Maths::Box3f& box) = 0;
  virtual void addBox(const Maths::Box3f& box) = 0;
  virtual void addPoint(const Maths::Vec3<float>& point) = 0;
  // The working box contains the box (faces may touch).
  virtual bool boxContains(const Maths::Box3f& box) = 0;
  // The slab test of the working box; on success near and far are narrowed to the part inside it.
  virtual bool rayIntersectsBox(const Maths::Rayf& ray, float& near, float& far) = 0;
  // The working box and the box overlap (touching counts).
  virtual bool boxIntersects(const Maths::Box3f& box) = 0;
  // Current matrix = 16 floats, row after row (16-byte aligned); flags general.
  virtual void setMatrixElements(const float* elements) = 0;
  virtual void setMatrix(const Maths::Matrix4f& m) = 0;
  virtual void getMatrix(Maths::Matrix4f& m) = 0;
  // current = current x m.
  virtual void multMatrix(const Maths::Matrix4f& m) = 0;
  // out = (in, 1) x current, first three components.
  virtual void transformPoint(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) = 0;
  virtual void transformVec4(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) = 0;
  // out = in x the current 3x3 part.
  virtual void rotateVector(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) = 0;
  virtual void transformPointScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) = 0;
  // As transformVec4 on 16-byte-aligned vectors.
  virtual void transformVec4Aligned(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) = 0;
  virtual void rotateVectorScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) = 0;
  // The box around the eight corners of in transformed as points.
  virtual void transformBox(const Maths::Box3f& in, Maths::Box3f& out) = 0;
  // 0 outside, 1 crossing, 2 inside the view volume; rect = (x min, y min, x max, y max) as multiples of w.
  virtual int classifyBox(const Maths::Box3f& box, const float* rect) = 0;
  // A stored matrix of the pool of 65,535, or 0xFFFF (none) when every one is taken; freeing 0xFFFF does
  // nothing.
  virtual MatrixHandle allocMatrix() = 0;
  virtual void freeMatrix(MatrixHandle handle) = 0;
  // Current matrix = the stored matrix; flags general.
  virtual void loadMatrix(MatrixHandle handle) = 0;
  virtual void storeMatrix(MatrixHandle handle) = 0;
  virtual float* matrixAt(MatrixHandle handle) = 0;
  // Stored c = stored a x stored b; c may be a but not b.
  virtual void multiplyMatrices(MatrixHandle a, MatrixHandle b, MatrixHandle c) = 0;
  // The same through a temporary: c may be a or b.
  virtual void multiplyMatricesAliased(MatrixHandle a, MatrixHandle b, MatrixHandle c) = 0;
  // An approximate 1 / sqrt(x).
  virtual float invSqrt(float x) = 0;

  // The process-wide instance, made on the first call (which must not race); null when it could not be
  // allocated, in which case the next call tries again.
  static MathsManager* theMathsManager();
  // Makes the engine the process-wide instance and gives the one it replaces (null when none was made yet),
  // which the caller puts back when done. Stored matrices belong to the engine that allocated them, so a
  // program that runs the same code on two engines makes and frees its objects while each one is in place.
  static MathsManager* exchange(MathsManager* engine);
};

// Plain floating point.
class JMATHS_API GenericMathsManager final : public MathsManager {
public:
  GenericMathsManager();
  ~GenericMathsManager() override;
  GenericMathsManager(const GenericMathsManager&) = delete;
  GenericMathsManager& operator=(const GenericMathsManager&) = delete;

  void setBox(const Maths::Box3f& box) override;
  void getBox(Maths::Box3f& box) override;
  void addBox(const Maths::Box3f& box) override;
  void addPoint(const Maths::Vec3<float>& point) override;
  bool boxContains(const Maths::Box3f& box) override;
  bool rayIntersectsBox(const Maths::Rayf& ray, float& near, float& far) override;
  bool boxIntersects(const Maths::Box3f& box) override;
  void setMatrixElements(const float* elements) override;
  void setMatrix(const Maths::Matrix4f& m) override;
  void getMatrix(Maths::Matrix4f& m) override;
  void multMatrix(const Maths::Matrix4f& m) override;
  void transformPoint(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) override;
  void transformVec4(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) override;
  void rotateVector(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) override;
  void transformPointScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) override;
  void transformVec4Aligned(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) override;
  void rotateVectorScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) override;
  void transformBox(const Maths::Box3f& in, Maths::Box3f& out) override;
  int classifyBox(const Maths::Box3f& box, const float* rect) override;
  MatrixHandle allocMatrix() override;
  void freeMatrix(MatrixHandle handle) override;
  void loadMatrix(MatrixHandle handle) override;
  void storeMatrix(MatrixHandle handle) override;
  float* matrixAt(MatrixHandle handle) override;
  void multiplyMatrices(MatrixHandle a, MatrixHandle b, MatrixHandle c) override;
  void multiplyMatricesAliased(MatrixHandle a, MatrixHandle b, MatrixHandle c) override;
  float invSqrt(float x) override;

private:
  Maths::Box3f box_;
  Maths::Matrix4f matrix_;
  std::vector<float*> pages_;
};

// SSE instructions; the working box and the current matrix live in aligned members.
class JMATHS_API IntelSSEMathsManager final : public MathsManager {
public:
  IntelSSEMathsManager();
  ~IntelSSEMathsManager() override;
  IntelSSEMathsManager(const IntelSSEMathsManager&) = delete;
  IntelSSEMathsManager& operator=(const IntelSSEMathsManager&) = delete;

  void setBox(const Maths::Box3f& box) override;
  void getBox(Maths::Box3f& box) override;
  void addBox(const Maths::Box3f& box) override;
  void addPoint(const Maths::Vec3<float>& point) override;
  bool boxContains(const Maths::Box3f& box) override;
  bool rayIntersectsBox(const Maths::Rayf& ray, float& near, float& far) override;
  bool boxIntersects(const Maths::Box3f& box) override;
  void setMatrixElements(const float* elements) override;
  void setMatrix(const Maths::Matrix4f& m) override;
  void getMatrix(Maths::Matrix4f& m) override;
  void multMatrix(const Maths::Matrix4f& m) override;
  void transformPoint(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) override;
  void transformVec4(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) override;
  void rotateVector(const Maths::Vec3<float>& in, Maths::Vec3<float>& out) override;
  void transformPointScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) override;
  void transformVec4Aligned(const Maths::Vec4<float>& in, Maths::Vec4<float>& out) override;
  void rotateVectorScaled(const Maths::Vec3<float>& in, float s, Maths::Vec3<float>& out) override;
  void transformBox(const Maths::Box3f& in, Maths::Box3f& out) override;
  int classifyBox(const Maths::Box3f& box, const float* rect) override;
  MatrixHandle allocMatrix() override;
  void freeMatrix(MatrixHandle handle) override;
  void loadMatrix(MatrixHandle handle) override;
  void storeMatrix(MatrixHandle handle) override;
  float* matrixAt(MatrixHandle handle) override;
  void multiplyMatrices(MatrixHandle a, MatrixHandle b, MatrixHandle c) override;
  void multiplyMatricesAliased(MatrixHandle a, MatrixHandle b, MatrixHandle c) override;
  float invSqrt(float x) override;

private:
  uint32_t flags_;
  std::vector<float*> pages_;        // 32-byte aligned
  std::vector<void*> allocations_;   // the same pages as allocated
  alignas(16) float boxMin_[4];
  alignas(16) float boxMax_[4];
  alignas(16) float matrix_[4][4];
};

}  // namespace JFastMaths
