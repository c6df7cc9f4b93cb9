// Image layers: one rectangle of the virtual extent painted with a shader, each corner with a colour (one for
// all at the start) and an image coordinate. Corners run 0 (bottom left), 1 (top left), 2 (top right) and 3
// (bottom right); their image coordinates start at (0, 0), (0, 1), (1, 1) and (1, 0).
#pragma once

#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/layer.h"
#include "jserver/shader.h"

namespace J {

class JSERVER_API ImageLayer : public Layer {
 public:
  ImageLayer() = default;
  // A layer whose rectangle starts at `centre` (its bottom left corner in the virtual extent) and measures
  // `extent`, in the shader's material and colour map times `colour`; the third vector and the flag are not
  // read. Invalid without a valid screen.
  static ImageLayer create(const Screen& screen, const Shader& shader, const Maths::Vec2<float>& centre,
                           const Maths::Vec2<float>& extent, const Maths::Vec2<float>& unused,
                           const Maths::Color4b& colour, bool unusedFlag);
  // The layer as an image layer, or an invalid handle for another kind of layer.
  static ImageLayer cast(const Layer& layer);

  // 0; a failure for a corner of 4 or more, or for a handle that is no image layer.
  unsigned int setImageCoordinate(unsigned int corner, const Maths::Vec2<float>& coordinate);

 private:
  explicit ImageLayer(std::shared_ptr<Impl> impl) : Layer(std::move(impl)) {}
};

}  // namespace J
