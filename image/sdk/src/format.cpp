#include "jimage/format.h"

#include <mutex>
#include <new>

#include "jimage/indexed_color_format.h"
#include "true_formats.h"

namespace Image {

namespace {

Format* makeTrueFormat(Format::Type type) {
  const bool swapped = type >= Format::Bgr565 && type <= Format::Bgra8888;
  switch (type) {
    case Format::Rgb565:
    case Format::Bgr565:
      return new Format565(type, swapped);
    case Format::Rgba5551:
    case Format::Bgra5551:
      return new Format5551(type, swapped);
    case Format::Rgba4444:
    case Format::Bgra4444:
      return new Format4444(type, swapped);
    case Format::Rgb888:
    case Format::Bgr888:
      return new Format888(type, swapped);
    case Format::Rgba8888:
    case Format::Bgra8888:
      return new Format8888(type, swapped);
    case Format::Grey:
      return new FormatGrey(type, false);
    default:
      return nullptr;
  }
}

// The shared objects of types 1 to 11, indexed by type code (entry 0 stays empty): filled on first use, each
// holding one reference, released from the last entry to the first when the library unloads.
class SharedFormats {
 public:
  SharedFormats() = default;
  SharedFormats(const SharedFormats&) = delete;
  SharedFormats& operator=(const SharedFormats&) = delete;
  ~SharedFormats() {
    for (unsigned int type = kEntries; type-- > 0;) entries_[type] = nullptr;
  }

  Format* get(Format::Type type) {
    std::call_once(filled_, [this] { fill(); });
    return entries_[type].get();
  }

 private:
  static constexpr unsigned int kEntries = Format::Grey + 1;

  // An entry whose object cannot be allocated stays null.
  void fill() {
    for (unsigned int type = Format::Rgb565; type < kEntries; ++type) {
      try {
        entries_[type] = makeTrueFormat(static_cast<Format::Type>(type));
      } catch (const std::bad_alloc&) {
      }
    }
  }

  std::once_flag filled_;
  Utils::Ref<Format> entries_[kEntries];
};

SharedFormats theSharedFormats;

}  // namespace

Format* Format::create(Type type) {
  if (type >= Rgb565 && type <= Grey) return theSharedFormats.get(type);
  if (type == Pal8 || type == Pal4) return IndexedColorFormat::create(type);
  return nullptr;
}

Format::~Format() = default;

}  // namespace Image
