// Rescaling through the formats' getPixel and setPixel, pixel by pixel, in single precision with rounding to
// nearest: the box filter for whole-number reductions and area resampling for any other sizes.
#pragma once

namespace Image {

class Pixmap;

// Each destination pixel is the mean of its kx · ky block, with kx and ky the whole-number ratios of the sizes.
void boxFilter(const Pixmap* source, Pixmap* destination);
// Each destination pixel is the area-weighted mean of the source pixels its footprint covers.
void areaResample(const Pixmap* source, Pixmap* destination);

}  // namespace Image
