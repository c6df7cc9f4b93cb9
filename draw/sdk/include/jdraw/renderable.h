// The drawing face of what the renderer draws, culls and sorts: static and dynamic models. A renderable draws
// itself with a shader, a material and the pipeline's light list, and tells whether it has bounds, uses the
// skinning palette and casts or receives shadows.
#pragma once

#include "jdraw/export.h"
#include "jmaths/box.h"

namespace Draw {

class Material;
class Shader;
class SimpleLightList;

class JDRAW_API Renderable {
 public:
  virtual ~Renderable() = default;

  // A result code; the caller's value is handed on unread.
  virtual unsigned int render(Shader* shader, Material* material, SimpleLightList* lights, void* user) = 0;
  virtual bool hasBounds() { return false; }
  virtual bool usesPalette() { return false; }
  virtual bool castsShadows() { return false; }
  virtual bool receivesShadows() { return false; }
  // The box to cull by; a model's own bounds() gives a copy of it.
  virtual const Maths::Box3f* renderBounds() { return &kNoBounds; }

 private:
  static const Maths::Box3f kNoBounds;
};

}  // namespace Draw
