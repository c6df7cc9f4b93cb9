// What the PNG reader and writer give libpng: memory from the process allocator, and errors and warnings
// that go to the log; an error leaves through the structure's jump target.
#pragma once

#include <png.h>

namespace Image {

png_voidp pngAllocate(png_structp png, png_alloc_size_t size);
void pngFree(png_structp png, png_voidp block);
[[noreturn]] void pngError(png_structp png, png_const_charp message);
void pngWarning(png_structp png, png_const_charp message);

}  // namespace Image
