// A bitmap: one stored image, in practice one mip level of a texture. It holds only the name of the clip
// whose bytes are the image file as it was imported (BMP, TGA, PNG or JPEG, told apart by the clip's type
// text), and decodes it on demand through the image library, reading the clip as a stream. A process-wide
// map from each bitmap in memory to its clip spares the lookup by name.
#pragma once

#include "jimage/source.h"
#include "jkfs/clip.h"
#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jutils/kernel_string.h"

class JtSimpleLoadObject;

class JKWORLD_API JtBitmap : public JtKnowable<JtBitmap> {
  JT_WORLD_PACKED_MEMBERS(JtBitmap, 305)

 public:
  // A new stored bitmap of no clip.
  JtBitmap();
  // A new stored bitmap of the clip, which must exist.
  explicit JtBitmap(const JtOIDRef<JtClip>& clip);
  // The blank prototype: no record, and nothing owned.
  explicit JtBitmap(JtRegBlank* blank);
  JtBitmap(const JtBitmap& other) = default;
  JtBitmap& operator=(const JtBitmap& other) = default;
  // Takes the bitmap out of the map.
  ~JtBitmap() override;

  // The clip's name becomes the bitmap's clip name, and the map holds the clip for this bitmap. The bitmap
  // is not marked modified.
  void clip(const JtOIDRef<JtClip>& clip);
  const char* clipName() const { return clipName_; }
  // The clip can be found.
  bool dataValid() const { return clip().valid(); }
  // Asks the load request for the clip, when it is found.
  void preLoad(JtSimpleLoadObject* loader);

  // The image reader of the clip; null without a clip, and null with an error line under "render" when no
  // reader takes the clip's type.
  Utils::Ref<Image::Source> source() const;
  // The whole image in a pixmap of its own; null when there is no reader or decoding fails.
  Utils::Ref<Image::Pixmap> unpack() const;
  // The reader's size and bits per pixel; 0 without a reader.
  unsigned int width() const;
  unsigned int height() const;
  unsigned int depth() const;
  // A square image of side 2^level: true and the level.
  bool isMip(unsigned int& level) const;

  JtOIDRef<JtBitmap> self() const { return JtOIDRef<JtBitmap>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  // The mapped clip, else the clip of the name (which then enters the map); null when none has the name.
  JtOIDRef<JtClip> clip() const;

  String clipName_;
};
