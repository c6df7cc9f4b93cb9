/*
 * Adapts the allocator and the log to libpng's callback signatures; pngError logs first and then
 * jumps, because libpng requires that its error handler does not return.
 */
#include "png_callbacks.h"

#include "codec_log.h"
#include "jutils/allocator.h"

namespace Image {

png_voidp pngAllocate(png_structp, png_alloc_size_t size) { return Utils::Allocator::theAllocator()->alloc(size); }

void pngFree(png_structp, png_voidp block) { Utils::Allocator::theAllocator()->free(block); }

void pngError(png_structp png, png_const_charp message) {
  logCodecError(__FILE__, __LINE__, "PNG: %s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message) { logCodecWarning(__FILE__, __LINE__, message); }

}  // namespace Image
