// A model of a display device that is refilled every frame: vertices of one format are added, drawn and the
// model emptied again. Of kind kParticles it draws camera-facing particles. Plain object.
#pragma once

namespace Draw {

class SimpleLightList;
class SimpleMaterial;
class SimpleShader;

class SimpleDynamicModel {
 public:
  virtual ~SimpleDynamicModel() = default;

  // Adds `count` vertices of the model's format; the primitives (particles) held so far.
  virtual unsigned int add(const void* vertices, unsigned int count) = 0;
  // Empties the model.
  virtual void reset() = 0;
  virtual void render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                      unsigned int ignored) = 0;

 protected:
  SimpleDynamicModel() = default;
  SimpleDynamicModel(const SimpleDynamicModel&) = delete;
  SimpleDynamicModel& operator=(const SimpleDynamicModel&) = delete;
};

}  // namespace Draw
