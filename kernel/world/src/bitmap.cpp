/*
 * Links a bitmap to a clip of image data and reads the image through it. Only the clip's name is
 * packed; clip() turns it into a clip and remembers the result in a map shared by the process.
 * Size, depth and pixels all come from source(), which opens a new reader on each call, so callers
 * that need several values pay for several readers.
 */
#include "jkworld/bitmap.h"

#include <map>

#include "jkworld/clip_stream.h"
#include "jkworld/load_object.h"
#include "jutils/log.h"

namespace {

// The bitmaps in memory, by their records, and the clips they found. Never freed: bitmaps may be destroyed
// while the process exits.
std::map<const OIDInfo*, JtOIDRef<JtClip>>& bitmapClipMap() {
  static auto* map = new std::map<const OIDInfo*, JtOIDRef<JtClip>>;
  return *map;
}

void logUnknownFormat(const char* clipName, const String& format) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "render", -3, "kernel/world/bitmap", __LINE__,
                              "Could not unpack texture %s, unknown texture format %s", clipName,
                              static_cast<const char*>(format));
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtBitmap)

JtBitmap::JtBitmap() {}

JtBitmap::JtBitmap(const JtOIDRef<JtClip>& clip) { this->clip(clip); }

JtBitmap::JtBitmap(JtRegBlank* blank) : JtKnowable<JtBitmap>(blank) {}

JtBitmap::~JtBitmap() {
  // The map's keys are plain pointers, so an entry left behind could be found by a later record at
  // the same address.
  if (JtStorableBase::self().valid()) bitmapClipMap().erase(JtStorableBase::self().info());
}

// A null clip, or one that cannot be pinned, leaves the present name and mapping as they are.
void JtBitmap::clip(const JtOIDRef<JtClip>& clip) {
  if (!clip.valid()) return;
  JtProtector<JtClip> pinned(clip.demand());
  if (!pinned.valid()) return;
  clipName_ = pinned->name();
  if (JtStorableBase::self().valid()) bitmapClipMap()[JtStorableBase::self().info()] = clip;
}

// Tries the map first, then the name. A clip found by name is remembered, but a failed search is
// not, so it is repeated on the next call and can succeed once the clip exists.
JtOIDRef<JtClip> JtBitmap::clip() const {
  const OIDInfo* key = JtStorableBase::self().info();
  if (key) {
    const auto mapped = bitmapClipMap().find(key);
    if (mapped != bitmapClipMap().end() && mapped->second.valid()) return mapped->second;
  }
  JtOIDRef<JtClip> found;
  if (clipName_.size() > 0) JtKnowable<JtClip>::findByName(clipName_, found);
  if (found.valid() && key) bitmapClipMap()[key] = found;
  return found;
}

Utils::Ref<Image::Source> JtBitmap::source() const {
  const JtOIDRef<JtClip> clip = this->clip();
  if (!clip.valid()) return nullptr;
  JtClipStream* stream = new JtClipStream(clip);
  Utils::Ref<Image::Source> reader(Image::Source::create(stream));
  // Given up whether or not a reader was made, so the reader must hold the stream by itself.
  stream->release();
  if (!reader) {
    const JtProtector<JtClip> pinned(clip.demand());
    logUnknownFormat(clipName_, pinned.valid() ? pinned->typePart(1) : String());
  }
  return reader;
}

Utils::Ref<Image::Pixmap> JtBitmap::unpack() const {
  const Utils::Ref<Image::Source> reader = source();
  if (!reader) return nullptr;
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(reader->width(), reader->height(), reader->format()));
  reader->read(pixmap.get(), 0);
  // Asked after the read, so a failure while reading gives null and not a partly filled pixmap.
  return reader->valid() ? pixmap : nullptr;
}

unsigned int JtBitmap::width() const {
  const Utils::Ref<Image::Source> reader = source();
  return reader ? reader->width() : 0;
}

unsigned int JtBitmap::height() const {
  const Utils::Ref<Image::Source> reader = source();
  return reader ? reader->height() : 0;
}

unsigned int JtBitmap::depth() const {
  const Utils::Ref<Image::Source> reader = source();
  return reader ? reader->format()->depth() : 0;
}

void JtBitmap::preLoad(JtSimpleLoadObject* loader) {
  const JtOIDRef<JtClip> found = clip();
  if (found.valid()) loader->loadDependency(found);
}

bool JtBitmap::isMip(unsigned int& level) const {
  const Utils::Ref<Image::Source> reader = source();
  if (!reader) return false;
  const unsigned int side = reader->width();
  // Needs a square whose side is a power of two, which has a single bit set: 64 & 63 is 0, but 96
  // & 95 is 64. `level` is left alone on failure.
  if (side == 0 || side != reader->height() || (side & (side - 1)) != 0) return false;
  // Counts up to the base 2 logarithm of the side: 256 gives 8 and 1 gives 0.
  unsigned int n = 0;
  while ((1u << n) < side) ++n;
  level = n;
  return true;
}

unsigned int JtBitmap::pack(DStream& stream) const { return stream.put(clipName_); }

unsigned int JtBitmap::unpack(DStream& stream) {
  // Read into a local, so a failed read keeps the old name.
  String name;
  const unsigned int result = stream.get(name);
  if (result == 0) clipName_ = name;
  return result;
}
