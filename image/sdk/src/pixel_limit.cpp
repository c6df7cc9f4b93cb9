/*
 * Compares an image's pixel count with a configurable limit, fetched by maxPixels, and logs what
 * it turns down.
 */
#include "pixel_limit.h"

#include <cinttypes>
#include <cstdio>

#include "codec_log.h"
#include "jsys/config.h"

namespace Image {

namespace {

constexpr const char kSetting[] = "JImage.MaxPixels";

uint64_t maxPixels() {
  int32_t limit = 0;
  // The sign is tested before the cast to unsigned: a setting of -1 would otherwise become 2^64 -
  // 1 and let every size through.
  if (JIF_GetConfigNumber(kSetting, &limit) != 0 || limit <= 0) return kDefaultMaxPixels;
  return static_cast<uint64_t>(limit);
}

}  // namespace

// Sides are below 2^32, so their product fits in 64 bits.
bool withinPixelLimit(const char* codec, uint64_t width, uint64_t height) {
  const uint64_t limit = maxPixels();
  if (width * height <= limit) return true;
  char message[160];
  std::snprintf(message, sizeof message,
                "a %s image of %" PRIu64 " x %" PRIu64 " pixels is larger than the %" PRIu64 " pixels of \"%s\"",
                codec, width, height, limit, kSetting);
  logCodecError(__FILE__, __LINE__, "Image refused: %s", message);
  return false;
}

}  // namespace Image
