// The transform-and-lighting pipeline of a display device: the matrices (as handles of stored matrices of
// the process's maths manager, read there), viewport, clip box, lights, light lists, materials, ambient light,
// lighting options and fog that apply to the following draws. Plain object that lives as long as its device.
#pragma once

#include "jdraw/driver_types.h"
#include "jmaths/box.h"
#include "jmaths/color.h"

namespace Draw {

class SimpleLight;
class SimpleLightList;
class SimpleMaterial;
class SimplePrimitiveArray;
class SimpleShader;
class SimpleVertexArray;

class TandLPipeline {
 public:
  virtual ~TandLPipeline() = default;

  virtual void setMatrix(unsigned short handle, MatrixType type) = 0;
  // Skinning palette entry 0 to 255.
  virtual void setPaletteMatrix(unsigned char index, unsigned short handle) = 0;
  // In window pixels.
  virtual void setViewport(const Maths::Box2<float>& viewport) = 0;
  virtual void setClip(const Maths::Box2<float>& clip) = 0;
  // New objects owned by the caller.
  virtual void createLight(LightType type, SimpleLight** out) = 0;
  virtual void createLightList(SimpleLightList** out) = 0;
  virtual void createMaterial(SimpleMaterial** out) = 0;
  virtual void setAmbient(const Maths::Color4b& color) = 0;
  // LightingOption bits.
  virtual void setLightingOptions(unsigned int options) = 0;
  virtual void setFogColor(const Maths::Color4b& color) = 0;
  virtual void setFogStart(float distance) = 0;
  virtual void setFogEnd(float distance) = 0;
  virtual unsigned int maxLights() const = 0;
  // Turns the texture matrix on or off.
  virtual void textureTransform(bool enabled) = 0;
  // The software pipeline's draw of vertices first to last (both included); a pipeline that draws models
  // directly leaves it as it is here.
  virtual void drawUntransformedPrimitives(SimplePrimitiveArray* /*primitives*/, SimpleVertexArray* /*vertices*/,
                                           SimpleShader* /*shader*/, SimpleMaterial* /*material*/,
                                           SimpleLightList* /*lights*/, unsigned int /*firstVertex*/,
                                           unsigned int /*lastVertex*/) {}

 protected:
  TandLPipeline() = default;
  TandLPipeline(const TandLPipeline&) = delete;
  TandLPipeline& operator=(const TandLPipeline&) = delete;
};

}  // namespace Draw
