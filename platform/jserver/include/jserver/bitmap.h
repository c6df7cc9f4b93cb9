// A bitmap: one stored image, lying over the image clip whose bytes are the image file (PNG, JPEG, BMP or
// TGA, told apart by the clip's MIME type). It is what a texture level holds.
#pragma once

#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"

namespace Image {
class Pixmap;
}

namespace J {

class JSERVER_API Bitmap : public Object {
  J_KIND_MEMBERS(Bitmap, Object)
  // A new bitmap over the clip; invalid for an invalid clip or when it cannot be made.
  static Bitmap create(const char* name, const Clip& clip, const Database& database = Database());
  // Stores the pixmap as the PNG clip of the bitmap's name (which must be free) and a new bitmap over it;
  // invalid, leaving neither, when the name is taken, the image cannot be encoded or it cannot be made.
  static Bitmap create(const char* name, Image::Pixmap* pixmap, const Database& database = Database());

  // Whether the clip decodes to a square image whose side is 2 to the power k, k below 12; then k.
  bool isMip(unsigned int& level) const;
  // The name of the clip it lies over; empty for an invalid handle.
  Text clipName() const;
  // The bits per pixel of the image, read from the clip's header; 0 for an invalid handle or a clip that no
  // image reader takes.
  unsigned int depth() const;
};

}  // namespace J
