/*
 * Makes bitmaps over clips and reads their properties back. A bitmap comes either straight from an
 * existing clip or from a pixmap, which is first encoded into a new clip of the same name and then
 * goes the first way. The readers pin the kernel object for the length of the call and give false,
 * an empty text or 0 when the handle has no bitmap behind it.
 */
#include "jserver/bitmap.h"

#include "jimage/destination.h"
#include "jimage/pixmap.h"
#include "jkworld/bitmap.h"
#include "jkworld/clip_stream.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

// Bitmaps made from a pixmap keep it in this format.
constexpr char kPixmapType[] = "image/png";
// Levels 0 to 11: sides up to 2048.
constexpr unsigned int kMostLevels = 12;

JtProtector<JtBitmap> bitmapOf(const ObjectBase& bitmap) {
  return kernelObject<JtBitmap>(bitmap, Bitmap::classType());
}

// Encodes the whole pixmap into the clip; false when no image was stored.
bool encode(const Clip& clip, Image::Pixmap* pixmap) {
  JtClipStream* stream = new JtClipStream(JtOIDRef<JtClip>(clip.impl()->reference));
  const Utils::Ref<Image::Destination> writer(Image::Destination::create(stream, pixmap));
  if (writer) writer->write();
  stream->release();
  return writer && writer->stored();
}

}  // namespace

Bitmap Bitmap::create(const char* name, const Clip& clip, const Database& database) {
  const JtOIDRef<JtClip> image = referenceOf<JtClip>(clip, Clip::classType());
  if (!image.valid()) return Bitmap();
  return Bitmap(recordOfNew(new JtBitmap(image), name, database));
}

Bitmap Bitmap::create(const char* name, Image::Pixmap* pixmap, const Database& database) {
  // The null major type lets a clip of any type block the name, so the clip destroyed below on
  // failure is the one made here.
  if (!pixmap || Clip::find(name, nullptr, database).valid()) return Bitmap();
  Clip clip = Clip::create(name, kPixmapType, database);
  if (!clip.valid()) return Bitmap();
  Bitmap bitmap = encode(clip, pixmap) ? create(name, clip, database) : Bitmap();
  // Covers both a failed encoding and a bitmap that could not be made, so that neither leaves a
  // clip holding the name.
  if (!bitmap.valid()) clip.destroy();
  return bitmap;
}

bool Bitmap::isMip(unsigned int& level) const {
  const JtProtector<JtBitmap> pin = bitmapOf(*this);
  unsigned int found = 0;
  if (!pin.valid() || !pin->isMip(found) || found >= kMostLevels) return false;
  // The caller's level changes only on success: 11 is passed on, 12 is refused.
  level = found;
  return true;
}

Text Bitmap::clipName() const {
  const JtProtector<JtBitmap> pin = bitmapOf(*this);
  return pin.valid() ? Text(pin->clipName()) : Text();
}

unsigned int Bitmap::depth() const {
  const JtProtector<JtBitmap> pin = bitmapOf(*this);
  return pin.valid() ? pin->depth() : 0;
}

}  // namespace J
