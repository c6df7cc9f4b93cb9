// The base of a family's marker preferences that share two marker models: a size step, the colours of a marked
// and of the active object, and the two models in those colours, made on first use in the transient database,
// made again on a change of size, colour or scene scale, and let go with the application.
#pragma once

#include "common/vis_prefs.h"
#include "jserver/mesh.h"

namespace J {
class Shader;
}

namespace JEditor {

class MarkerModelPrefs : public VisPrefs {
 public:
  static constexpr int kColourCount = 2;

  ~MarkerModelPrefs() override;

  Utils::Ref<PropertyBag> write() override;

  int markerSize() const { return markerSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // The marker's size in scene units at the scene scale of now.
  float markerScale() const { return scaledSize(sizeBase_, markerSize_); }

 protected:
  // The colour keys of the stored bag, inactive first; the base size of a marker; the default colours.
  MarkerModelPrefs(const char* const (&colourKeys)[kColourCount], float sizeBase,
                   const unsigned int (&defaultColours)[kColourCount]);

  // The shared model of the active or of a marked object, made when missing.
  J::Mesh sharedModel(bool active);
  bool hasModels() const { return active_.valid(); }

  void setMarkerStep(int step);
  void setColourAt(int index, Maths::Color4b colour);

  // One model at scale s in the shader's colour.
  virtual void buildModel(J::Mesh& mesh, float s, const J::Shader& shader) = 0;
  virtual void announceColour(int index) = 0;
  virtual void announceMarkerSize() = 0;

  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  static void releaseAllModels();
  void holdUntilApplicationEnds();
  void makeModels();
  void destroyModels();
  // Both models made again, when they were made before.
  void rebuildModels();

  const char* const* colourKeys_;
  const float sizeBase_;
  const unsigned int* defaultColours_;
  bool heldUntilApplicationEnds_ = false;
  int markerSize_ = 0;
  Maths::Color4b colours_[kColourCount];
  J::Mesh active_;
  J::Mesh inactive_;
};

}  // namespace JEditor
