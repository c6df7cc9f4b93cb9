#include "resample.h"

#include <algorithm>
#include <cmath>

#include "jimage/pixmap.h"

namespace Image {

namespace {

Maths::Vec4<float> floatColor(const Pixmap* pixmap, unsigned int x, unsigned int y) {
  return pixmap->format()->getPixel(x, y, pixmap);
}

void addWeighted(Maths::Vec4<float>& sum, Maths::Vec4<float> color, float weight) {
  color *= weight;
  sum += color;
}

// One side of a footprint, cut at whole source coordinates: the cells from `from` up to `to`, each with its
// source index and its length.
template <class Visit>
void forEachCell(float from, float to, Visit visit) {
  for (float at = from; at < to; at = std::floor(at) + 1.0f) {
    const float cellEnd = std::min(std::floor(at) + 1.0f, to);
    visit(static_cast<unsigned int>(at), cellEnd - at);
  }
}

Maths::Vec4<float> footprintColor(const Pixmap* source, float left, float right, float first, float last) {
  Maths::Vec4<float> sum(0.0f);
  float total = 0.0f;
  forEachCell(first, last, [&](unsigned int row, float h) {
    forEachCell(left, right, [&](unsigned int column, float w) {
      addWeighted(sum, floatColor(source, column, row), w * h);
      total += w * h;
    });
  });
  sum *= 1.0f / total;
  return sum;
}

}  // namespace

void boxFilter(const Pixmap* source, Pixmap* destination) {
  const unsigned int kx = source->width() / destination->width();
  const unsigned int ky = source->height() / destination->height();
  const float weight = 1.0f / static_cast<float>(kx * ky);
  Format* const format = destination->format();
  for (unsigned int y = 0; y < destination->height(); ++y) {
    for (unsigned int x = 0; x < destination->width(); ++x) {
      Maths::Vec4<float> sum(0.0f);
      for (unsigned int v = y * ky; v < y * ky + ky; ++v) {
        for (unsigned int u = x * kx; u < x * kx + kx; ++u) sum += floatColor(source, u, v);
      }
      sum *= weight;
      format->setPixel(x, y, Maths::Color4b(sum), destination);
    }
  }
}

// The footprint's far edges are held at the source's size: the scale times the destination's size may round
// past it by a step of the last bit, which would reach a column or row beyond the source.
void areaResample(const Pixmap* source, Pixmap* destination) {
  const float sourceWidth = static_cast<float>(source->width());
  const float sourceHeight = static_cast<float>(source->height());
  const float scaleX = sourceWidth / static_cast<float>(destination->width());
  const float scaleY = sourceHeight / static_cast<float>(destination->height());
  Format* const format = destination->format();
  for (unsigned int y = 0; y < destination->height(); ++y) {
    const float first = static_cast<float>(y) * scaleY;
    const float last = std::min(static_cast<float>(y + 1) * scaleY, sourceHeight);
    for (unsigned int x = 0; x < destination->width(); ++x) {
      const float left = static_cast<float>(x) * scaleX;
      const float right = std::min(static_cast<float>(x + 1) * scaleX, sourceWidth);
      format->setPixel(x, y, Maths::Color4b(footprintColor(source, left, right, first, last)), destination);
    }
  }
}

}  // namespace Image
