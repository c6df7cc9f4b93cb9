// The drawable objects of the Direct3D 8 device. DX8Model is a static model: the caller's vertex array with the
// model's own indices, skinned on the processor when its vertices carry blend values. DX8DynamicModel collects
// vertices every frame (quads become triangle pairs) and draws them without indices; DX8DynamicParticleModel
// collects particles and draws each as a camera-facing textured quad. Both keep the frame's data in memory,
// so a model that grows within the frame loses nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jdisplaydx8/export.h"
#include "jdisplaydx8/vertex_array.h"
#include "jdraw/simple_dynamic_model.h"
#include "jdraw/simple_model.h"
#include "jutils/object.h"

namespace Draw {

class DX8DisplayDevice;

class JDISPLAYDX8_API DX8Model final : public SimpleModel {
 public:
  // Without vertices, indices or primitives the model holds nothing and draws nothing.
  DX8Model(Utils::Ref<SimpleVertexArray> vertices, const unsigned short* indices, unsigned int type,
           unsigned int count, DX8DisplayDevice* device);

  unsigned int primitiveCount() override { return primitives_ ? primitives_->count() : 0; }
  void prepare() override;
  unsigned int render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                      unsigned int ignored) override;
  unsigned int validate() override;

  uint16_t lowestIndex() const { return lowest_; }
  uint16_t highestIndex() const { return highest_; }

 private:
  void drawSkinned(DX8VertexArray* array, SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights);

  uint16_t lowest_;
  uint16_t highest_;
  uint32_t type_;
  DX8DisplayDevice* device_;
  Utils::Ref<SimpleVertexArray> vertices_;
  std::unique_ptr<DX8PrimitiveArray> primitives_;
  bool prepared_;
};

class JDISPLAYDX8_API DX8DynamicModel final : public SimpleDynamicModel {
 public:
  static constexpr unsigned int kFirstCapacity = 6;

  DX8DynamicModel(unsigned int type, unsigned int format, DX8DisplayDevice* device);

  unsigned int add(const void* vertices, unsigned int count) override;
  void reset() override;
  void render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
              unsigned int ignored) override;

  unsigned int capacity() const { return capacity_; }
  unsigned int primitiveCount() const { return primitives_; }
  unsigned int verticesUsed() const { return used_; }
  uint32_t direct3DType() const { return direct3DType_; }
  // The frame's vertices as they are drawn.
  const unsigned char* frameVertices() const { return frame_.data(); }

 private:
  // The vertices `count` given vertices become, quads split.
  unsigned int outputCount(unsigned int count) const;
  bool growFor(unsigned int outputs);
  void appendVertex(const unsigned char* vertex);
  void copyVertex(unsigned int from);

  uint32_t capacity_;
  uint32_t primitives_;
  uint32_t used_;
  uint32_t perPrimitive_;
  uint32_t direct3DType_;
  uint32_t format_;
  DX8DisplayDevice* device_;
  std::unique_ptr<DX8VertexArray> array_;
  bool quads_;
  uint32_t stride_;
  // Where the current quad stands (0 to 3) and where its first vertex was written.
  uint32_t quadCorner_;
  uint32_t quadStart_;
  std::vector<unsigned char> frame_;
};

class JDISPLAYDX8_API DX8DynamicParticleModel final : public SimpleDynamicModel {
 public:
  static constexpr unsigned int kFirstCapacity = 4;
  // Position, primary colour and one texture pair.
  static constexpr unsigned int kVertexFormat = 0x501;

  // A particle as added: ten 32-bit values.
  struct Particle {
    float x, y, z;
    float size;  // half the edge of the quad
    float angle;  // radians
    uint32_t color;
    float ua, va, ub, vb;
  };
  // As kept: the texture coordinates as 16-bit fractions of 65536.
  struct alignas(32) StoredParticle {
    float x, y, z;
    float size;
    float angle;
    uint32_t color;
    uint16_t ua, va, ub, vb;
  };
  static_assert(sizeof(StoredParticle) == 32, "a stored particle is 32 bytes");

  // The fraction of a coordinate: value x 65536 rounded to even, modulo 65536, except that values from 0 to 1
  // which round to 65536 keep 65535 (so a full-width particle reaches its last column).
  static uint16_t fraction(float value);

  explicit DX8DynamicParticleModel(DX8DisplayDevice* device);

  unsigned int add(const void* particles, unsigned int count) override;
  void reset() override { used_ = 0; }
  void render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
              unsigned int ignored) override;

  unsigned int capacity() const { return capacity_; }
  unsigned int particlesUsed() const { return used_; }
  const StoredParticle* particles() const { return store_.data(); }
  DX8VertexArray* vertexArray() const { return array_.get(); }

 private:
  uint32_t capacity_;
  std::vector<StoredParticle> store_;
  uint32_t used_;
  DX8DisplayDevice* device_;
  std::unique_ptr<DX8VertexArray> array_;
};

}  // namespace Draw
