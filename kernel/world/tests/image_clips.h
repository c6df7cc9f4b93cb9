// What the clip-stream, bitmap and texture tests share: pixmaps of a recognisable pattern, images encoded
// into stored clips through a clip stream, bitmaps over them, the comparison of two pixmaps, and a volume
// in a temporary folder that a test attaches and detaches.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jimage/destination.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jkkb/kb.h"
#include "jkstore/store_state.h"
#include "jkworld/bitmap.h"
#include "jkworld/clip_stream.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace ImageClips {

// Each pixel a colour of its own position, so that rows and halvings can be told apart.
inline Utils::Ref<Image::Pixmap> patternPixmap(unsigned int width, unsigned int height,
                                               Image::Format::Type type = Image::Format::Rgb888) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(width, height, Image::Format::create(type)));
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      pixmap->format()->setPixel(x, y, Maths::Color4b((x * 7 + y) & 0xFF, (y * 5 + 3) & 0xFF, (x ^ y) & 0xFF,
                                                       type == Image::Format::Rgba8888 ? (x + y) & 0xFF : 255),
                                 pixmap.get());
    }
  }
  return pixmap;
}

// The pixels row by row as bytes, with the size and format type in front.
inline std::string pixelsOf(const Image::Pixmap* pixmap) {
  if (!pixmap) return "(none)";
  std::string bytes = std::to_string(pixmap->width()) + "x" + std::to_string(pixmap->height()) + " type " +
                      std::to_string(pixmap->format()->type()) + ":";
  const unsigned int rowBytes = (pixmap->depth() * pixmap->width() + 7) / 8;
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    bytes.append(static_cast<const char*>(pixmap->format()->row(y, pixmap)), rowBytes);
  }
  return bytes;
}

// A new clip of the type holding the pixmap encoded by the image library, written through a clip stream in
// packets of at most `packetSize` bytes, named `name` when one is given.
inline JtOIDRef<JtClip> imageClip(Image::Pixmap* pixmap, const char* type, unsigned int packetSize = 4096,
                                  const char* name = nullptr) {
  JtClip* clip = new JtClip;
  JtOIDRef<JtClip> ref(clip->self());
  clip->type(String(type));
  clip->idealPacketSize(packetSize);
  if (name) {
    EXPECT_TRUE(clip->name(name));
  }
  JtClipStream* stream = new JtClipStream(ref);
  Utils::Ref<Image::Destination> writer(Image::Destination::create(stream, pixmap));
  EXPECT_TRUE(writer) << type;
  if (writer) writer->write();
  EXPECT_TRUE(writer && writer->stored()) << type;
  stream->release();
  return ref;
}

inline JtOIDRef<JtBitmap> bitmapOf(const JtOIDRef<JtClip>& clip) {
  return JtOIDRef<JtBitmap>((new JtBitmap(clip))->JtStorableBase::self());
}

// A volume file in a folder of its own, attached for writing on demand and detached at the end.
class VolumeFixture : public ::testing::Test {
 protected:
  VolumeFixture() : state_(JtStoreState::theStoreState()) {}
  ~VolumeFixture() override {
    while (state_.nVols() > 0) detach(state_.findVolume(1));
  }

  // The names given in the volume leave the knowledge base with it.
  bool detach(JtVolume* volume) {
    JtKB::theKB().removeScope(volume);
    return state_.detatchVol(volume);
  }

  JtVolume* attach(unsigned int access = 4) {
    JtVolume* volume = nullptr;
    EXPECT_EQ(state_.attachVol(path().c_str(), access, 1, access, &volume), 0u);
    return volume;
  }
  std::string path() const { return folder_.file("media.j"); }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

}  // namespace ImageClips
