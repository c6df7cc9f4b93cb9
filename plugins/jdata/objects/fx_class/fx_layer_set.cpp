/*
 * Draws an fx class's texture with its frame grid and played frames over it, and maps a point back
 * to a frame. The texture layer is handed in, while the grid and frame overlays are made here from
 * thin one-colour rectangles. rebuild works out the cell and pixel sizes once and passes them to
 * the two build steps, which append to lists that clearLayers has emptied. Frames are numbered row
 * by row from 0, and both drawing and picking rely on that numbering.
 */
#include "fx_class/fx_layer_set.h"

#include <algorithm>
#include <cmath>

#include "jejwidgets/lookups.h"
#include "jeplugcore/screen.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

using Vec2 = Maths::Vec2<float>;

// Full red for the grid, and yellow to green for the run from start frame to end frame.
const Maths::Color4b kGridColour(255, 0, 0);
const Maths::Color4b kStartColour(255, 255, 0);
const Maths::Color4b kEndColour(0, 255, 0);

// A rectangle of one colour at the corner with the size, in the screen's virtual units.
HJeImageLayer rectangle(const J::Screen& screen, const Vec2& corner, const Vec2& size, const Maths::Color4b& colour) {
  HJeImageLayer made;
  JeImageLayer::create(made, screen, J::Shader(), corner, size, Vec2(0.0f, 0.0f), colour, false);
  return made;
}

// The cell, 0 to count - 1, that holds the coordinate of a span of that length.
unsigned int cellOf(float coordinate, float length, unsigned int count) {
  // Also keeps the division below away from a zero length, and count - 1 from wrapping round when
  // count is 0.
  if (!(length > 0.0f) || count == 0) return 0;
  const float share = std::clamp(coordinate / length, 0.0f, 1.0f);
  // With length 200 and 4 cells, 150 gives a share of 0.75 and cell 3. The far edge, 200, gives 4,
  // which the minimum brings back to 3.
  return std::min(static_cast<unsigned int>(share * static_cast<float>(count)), count - 1);
}

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

}  // namespace

FXLayerSet::FXLayerSet(const HJeImageLayer& imageLayer, const J::FxClass& fxClass)
    : imageLayer_(imageLayer), fxClass_(fxClass) {}

FXLayerSet::~FXLayerSet() {
  clearLayers(kAll);
  imageLayer_.setnull();
}

// The overlays follow the texture layer, so the set shows or hides as one.
void FXLayerSet::setVisible(bool visible) {
  if (imageLayer_ && imageLayer_->valid()) imageLayer_->setVisible(visible);
  for (const std::vector<HJeImageLayer>* layers : {&gridLayers_, &frameLayers_}) {
    for (const HJeImageLayer& layer : *layers) layer->setVisible(visible);
  }
}

QString FXLayerSet::name() {
  return QStringLiteral("FxClass '%1' texture '%2'").arg(nameOf(fxClass_), nameOf(fxClass_.texture()));
}

void FXLayerSet::clearLayers(unsigned int parts) {
  if (parts & kGrid) gridLayers_.clear();
  if (parts & kFrames) frameLayers_.clear();
}

void FXLayerSet::rebuild(unsigned int parts) {
  Screen* tool = getScreen();
  const J::Screen screen = tool ? tool->screen() : J::Screen();
  // Leaving before clearLayers keeps the present overlays when there is no screen to draw new ones
  // on.
  if (!screen.valid()) return;
  clearLayers(parts);
  if (!imageLayer_ || !imageLayer_->valid()) return;

  const Vec2 origin = fxClass_.origin();
  const Vec2 extent = fxClass_.extent();
  // The corners run round the rectangle, not row by row. Origin (0.25, 0) with extent (0.5, 1)
  // gives (0.25, 0), (0.25, 1), (0.75, 1), (0.75, 0).
  imageLayer_->setImageCoordinate(0, origin);
  imageLayer_->setImageCoordinate(1, Vec2(origin.x, origin.y + extent.y));
  imageLayer_->setImageCoordinate(2, Vec2(origin.x + extent.x, origin.y + extent.y));
  imageLayer_->setImageCoordinate(3, Vec2(origin.x + extent.x, origin.y));

  // An empty grid has no cells: the divisions below would be by zero, and the last frame number in
  // buildFrames would wrap round.
  if (fxClass_.rows() == 0 || fxClass_.columns() == 0) return;
  const Vec2 view = screen.virtualExtent();
  const Vec2 pixels = screen.physicalExtent();
  const Vec2 cell(view.x / static_cast<float>(fxClass_.columns()), view.y / static_cast<float>(fxClass_.rows()));
  // The size of one physical pixel in virtual units, so that lines come out one pixel thick: 640
  // units over 1280 pixels give 0.5. An unknown physical size falls back to one unit.
  const Vec2 pixel(pixels.x > 0.0f ? view.x / pixels.x : 1.0f, pixels.y > 0.0f ? view.y / pixels.y : 1.0f);
  if (parts & kGrid) buildGrid(screen, cell, pixel);
  if (parts & kFrames) buildFrames(screen, cell, pixel);
  // A set behind another one rebuilds hidden.
  setVisible(imageLayer_->visible());
}

void FXLayerSet::buildGrid(const J::Screen& screen, const Vec2& cell, const Vec2& pixel) {
  const Vec2 view = screen.virtualExtent();
  // Starts at 1 because only inner borders are drawn: 4 columns get 3 vertical lines.
  for (unsigned int i = 1; i < fxClass_.columns(); ++i) {
    gridLayers_.push_back(rectangle(screen, Vec2(i * cell.x, 0.0f), Vec2(pixel.x, view.y), kGridColour));
  }
  for (unsigned int j = 1; j < fxClass_.rows(); ++j) {
    gridLayers_.push_back(rectangle(screen, Vec2(0.0f, j * cell.y), Vec2(view.x, pixel.y), kGridColour));
  }
}

void FXLayerSet::buildFrames(const J::Screen& screen, const Vec2& cell, const Vec2& pixel) {
  const unsigned int columns = fxClass_.columns();
  // A stored frame past the grid is drawn on its last cell.
  const unsigned int last = fxClass_.rows() * columns - 1;
  const unsigned int start = std::min(fxClass_.startFrame(), last);
  const unsigned int end = std::min(fxClass_.endFrame(), last);
  // The run may go backwards. Start 5 and end 2 give 3 steps and the frames 5, 4, 3, 2, with the
  // colour still going from yellow at the start to green at the end.
  const unsigned int steps = start > end ? start - end : end - start;
  for (unsigned int k = 0; k <= steps; ++k) {
    const unsigned int frame = start > end ? start - k : start + k;
    const Maths::Color4b colour =
        steps == 0 ? kStartColour
                   : Maths::interpolate(static_cast<float>(k) / static_cast<float>(steps), kStartColour, kEndColour);
    // Frame 5 in a grid of 4 columns lies in column 1, row 1.
    const Vec2 corner((frame % columns) * cell.x, (frame / columns) * cell.y);
    frameLayers_.push_back(rectangle(screen, corner, Vec2(cell.x, pixel.y), colour));
    frameLayers_.push_back(rectangle(screen, corner, Vec2(pixel.x, cell.y), colour));
    // The bottom and right edges are pulled in by one pixel, so the outline stays inside its cell.
    frameLayers_.push_back(rectangle(screen, Vec2(corner.x, corner.y + cell.y - pixel.y), Vec2(cell.x, pixel.y), colour));
    frameLayers_.push_back(rectangle(screen, Vec2(corner.x + cell.x - pixel.x, corner.y), Vec2(pixel.x, cell.y), colour));
  }
}

// The reverse of the numbering used for drawing: row times columns plus column. It measures
// against the texture layer's own extent, as the point is given in that layer's coordinates.
unsigned int FXLayerSet::frameAt(const Vec2& point) const {
  if (!imageLayer_ || !imageLayer_->valid()) return 0;
  const Vec2 extent = imageLayer_->extent();
  const unsigned int columns = fxClass_.columns();
  const unsigned int rows = fxClass_.rows();
  return cellOf(point.y, extent.y, rows) * columns + cellOf(point.x, extent.x, columns);
}

}  // namespace JEditor
