// The largest image the readers take, in pixels, so that a small file claiming enormous sides is refused
// before anything is allocated for it: the setting "JImage.MaxPixels" when it is above 0, else 64 Mi pixels
// (8192 x 8192, 256 MB at four bytes a pixel; the display driver holds textures of at most 4096 x 4096).
#pragma once

#include <cstdint>

namespace Image {

constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 26;

// True when width · height is within the limit, which is read from the configuration at each call; otherwise
// logs the refusal as an error in the category "image", naming the codec and the sides, and gives false.
bool withinPixelLimit(const char* codec, uint64_t width, uint64_t height);

}  // namespace Image
