// A static model of a display device: indexed primitives over a device vertex array. After a device reset
// render and validate report lost data (kVertexDataLost, kIndexDataLost) and the renderer refills the model.
// Plain object: its creator deletes it.
#pragma once

namespace Draw {

class SimpleLightList;
class SimpleMaterial;
class SimpleShader;

class SimpleModel {
 public:
  virtual ~SimpleModel() = default;

  virtual unsigned int primitiveCount() = 0;
  // Once, after the vertex array is filled (the renderer's optimise calls it).
  virtual void prepare() = 0;
  // Draws the model; the last error raised while drawing.
  virtual unsigned int render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                              unsigned int ignored) = 0;
  // 0, or the code of the lost data.
  virtual unsigned int validate() = 0;

 protected:
  SimpleModel() = default;
  SimpleModel(const SimpleModel&) = delete;
  SimpleModel& operator=(const SimpleModel&) = delete;
};

}  // namespace Draw
