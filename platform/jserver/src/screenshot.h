// The frame that was just drawn into the current drawing context, written as a PNG file through jimage.
#pragma once

namespace J {

// Reads the frame of `width` x `height` pixels before it is presented; false when the file was not written.
bool writeScreenshot(const char* fileName, unsigned int width, unsigned int height);

}  // namespace J
