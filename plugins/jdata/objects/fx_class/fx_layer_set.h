// The texture view of an fx class's image page, a layer set of the 3-D screen: the used region of the class's
// texture over the whole screen, a red grid between the frame cells and an outline of each played frame,
// yellow at the start frame fading to green at the end frame. It is rebuilt by parts, and tells which frame
// cell lies under a point of the texture layer.
#pragma once

#include <vector>

#include "jemanager/je_screen.h"
#include "jeplugcore/layer_set.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXLayerSet : public LayerSet {
 public:
  // The parts of a rebuild.
  static constexpr unsigned int kGrid = 1;
  static constexpr unsigned int kFrames = 2;
  static constexpr unsigned int kAll = kGrid | kFrames;

  FXLayerSet(const HJeImageLayer& imageLayer, const J::FxClass& fxClass);
  ~FXLayerSet() override;

  // None: the screen keeps its cursor.
  const QCursor* cursor() override { return nullptr; }
  // The texture layer, which takes the mouse focus.
  JeLayer* layer() override { return imageLayer_.get(); }
  void setVisible(bool visible) override;
  // "FxClass '<class>' texture '<texture>'".
  QString name() override;

  // Makes the parts again from the class and the screen's size; the texture's corners follow the class's
  // origin and extent whatever the parts. Nothing without the screen tool or its engine screen.
  void rebuild(unsigned int parts);
  void clearLayers(unsigned int parts);
  // The frame of the cell under the point (texture-layer coordinates); a point outside the layer picks the
  // nearest cell, and a layer without extent frame 0.
  unsigned int frameAt(const Maths::Vec2<float>& point) const;

  const HJeImageLayer& imageLayer() const { return imageLayer_; }
  const std::vector<HJeImageLayer>& gridLayers() const { return gridLayers_; }
  const std::vector<HJeImageLayer>& frameLayers() const { return frameLayers_; }

 private:
  void buildGrid(const J::Screen& screen, const Maths::Vec2<float>& cell, const Maths::Vec2<float>& pixel);
  void buildFrames(const J::Screen& screen, const Maths::Vec2<float>& cell, const Maths::Vec2<float>& pixel);

  HJeImageLayer imageLayer_;
  std::vector<HJeImageLayer> gridLayers_;
  std::vector<HJeImageLayer> frameLayers_;
  J::FxClass fxClass_;
};

}  // namespace JEditor
