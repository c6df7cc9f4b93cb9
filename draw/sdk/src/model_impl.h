// The renderer's static model: a counted vertex array, the primitive array it owns until it is optimised,
// the bounds, and the device model, made again at the first draw after any change (flag 0x1).
#pragma once

#include <cstdint>
#include <memory>

#include "jdraw/export.h"
#include "jdraw/model.h"
#include "jdraw/primitive_array.h"
#include "jdraw/renderable.h"
#include "jdraw/simple_model.h"
#include "vertex_array_impl.h"

namespace Draw {

class RendererImpl;

class JDRAW_API ModelImpl final : public Model, public Renderable {
 public:
  enum Flag : uint8_t {
    kRebuild = 0x1,
    kBoundsSet = 0x2,
    kUsesPalette = 0x4,
    kCastsShadows = 0x8,
    kReceivesShadows = 0x10,
  };

  // The kind is one of points to quadrilateral strips and the vertex array is given: the renderer checks.
  ModelImpl(RendererImpl* renderer, VertexArrayImpl* vertices, unsigned int kind, unsigned int count);
  ~ModelImpl() override;

  Renderer* renderer() override;
  unsigned int primitiveCount() override;
  unsigned int primitiveType() override;
  bool indexed() override { return true; }
  unsigned int resize(unsigned int count) override;
  unsigned short* primitive(unsigned int index) override;
  unsigned int setPrimitive(unsigned int index, const unsigned short* indices) override;
  unsigned int add(unsigned short i0, unsigned short i1, unsigned short i2, unsigned short i3) override;
  unsigned int add(unsigned short i0, unsigned short i1, unsigned short i2) override;
  unsigned int add(unsigned short i0, unsigned short i1) override;
  unsigned int add(unsigned short i0) override;
  bool rayIntersect(const Maths::Rayf& ray, unsigned int& index, float& distance, unsigned int hitFormat,
                    void* hitVertex) override;
  unsigned short* lock(unsigned int mode, unsigned int ignored) override;
  void unlock() override;
  void optimize() override;
  VertexArray* vertexArray() override;
  void setBounds(const Maths::Box3f& bounds) override;
  void invalidateBounds() override;
  Maths::Box3f bounds() override;
  void setCastsShadows(bool casts) override;
  bool castsShadows() override;
  void setReceivesShadows(bool receives) override;
  bool receivesShadows() override;

  unsigned int render(Shader* shader, Material* material, SimpleLightList* lights, void* user) override;
  bool hasBounds() override { return flags_ & kBoundsSet; }
  bool usesPalette() override { return flags_ & kUsesPalette; }
  const Maths::Box3f* renderBounds() override { return &bounds_; }

  // Uploads a dirty vertex array and makes the device model when it must be made again.
  void prepare();
  // prepare, then the device model's answer whether its buffers are still there, recovered from as a draw
  // recovers; 0x80000000 without a device model.
  unsigned int checkDevice();
  bool optimized() const { return !primitives_; }
  uint8_t flags() const { return flags_; }
  SimpleModel* deviceModel() const { return device_.get(); }

 private:
  // The rebuild mark: the device model goes and is made at the next draw.
  void markRebuild();
  // Logs "Model is optimized" and raises its code when the model is optimised.
  bool refuseOptimized();
  // Takes the device's answer of a draw or check: what a device reset took is made again, the device model
  // from the primitive array for lost indices, then the device copy of the vertices for lost vertices, and
  // the device model's ready answer is given; the answer itself when nothing could be made again.
  unsigned int recover(unsigned int result);
  unsigned int added(unsigned int result);

  RendererImpl* renderer_;
  Utils::Ref<VertexArrayImpl> vertices_;
  std::unique_ptr<PrimitiveArray> primitives_;
  Maths::Box3f bounds_;
  std::unique_ptr<SimpleModel> device_;
  uint8_t flags_;
};

}  // namespace Draw
