// The renderer's dynamic model over the display device's: no system copy of its vertices, only the kind, the
// format and the bounds. A particle model of another format than 2313 has no device model and does nothing.
#pragma once

#include <memory>

#include "jdraw/dynamic_model.h"
#include "jdraw/export.h"
#include "jdraw/renderable.h"
#include "jdraw/simple_dynamic_model.h"

namespace Draw {

class RendererImpl;

class JDRAW_API DynamicModelImpl final : public DynamicModel, public Renderable {
 public:
  DynamicModelImpl(RendererImpl* renderer, unsigned int kind, unsigned int format);
  ~DynamicModelImpl() override;

  Renderer* renderer() override;
  unsigned int primitiveCount() override { return 0; }
  unsigned int primitiveType() override { return kind_; }
  bool indexed() override { return indexed_; }
  unsigned int format() override { return format_; }
  void resizeIndices(unsigned int /*count*/) override {}
  unsigned short* indices(unsigned int /*index*/) override { return nullptr; }
  void setIndices(unsigned int /*index*/, const unsigned short* /*indices*/) override {}
  unsigned int add(const void* vertices, unsigned int count) override;
  void clear() override;
  void reserveIndices(unsigned int /*count*/) override {}
  unsigned short* lockIndices(unsigned int /*index*/) override { return nullptr; }
  void unlockIndices() override {}
  void setBounds(const Maths::Box3f& bounds) override;
  void invalidateBounds() override;
  Maths::Box3f bounds() override;

  // Gives 0 whatever the device answers.
  unsigned int render(Shader* shader, Material* material, SimpleLightList* lights, void* user) override;
  bool hasBounds() override { return boundsSet_; }
  const Maths::Box3f* renderBounds() override { return &bounds_; }

  SimpleDynamicModel* deviceModel() const { return device_.get(); }

 private:
  RendererImpl* renderer_;
  Maths::Box3f bounds_;
  std::unique_ptr<SimpleDynamicModel> device_;
  unsigned int kind_;
  unsigned int format_;
  bool boundsSet_;
  bool indexed_;
};

}  // namespace Draw
