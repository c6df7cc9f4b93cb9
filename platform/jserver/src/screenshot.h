// The frame that was just drawn into the current drawing context, written as a PNG file through jimage.
#pragma once


#include <vector>

namespace J {

// Reads the frame of `width` x `height` pixels before it is presented into `pixels` (4 bytes a pixel, blue,
// green, red and an opaque alpha, rows from the top); false on a read failure.
bool readFrame(unsigned int width, unsigned int height, std::vector<unsigned char>& pixels);
// Reads the frame of `width` x `height` pixels before it is presented; false when the file was not written.
bool writeScreenshot(const char* fileName, unsigned int width, unsigned int height);

}  // namespace J
