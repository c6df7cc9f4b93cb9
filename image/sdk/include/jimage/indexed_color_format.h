// A palette format: pixels are indices into a palette of colours that belongs to the format object, so
// pixmaps that share one such object share its palette.
#pragma once

#include "jimage/format.h"

namespace Image {

class JIMAGE_API IndexedColorFormat : public Format {
 public:
  // A new 8-bit (type 12) or 4-bit (type 13) palette format with every entry the zero colour and no alpha;
  // null for any other code. The caller takes the first reference.
  static IndexedColorFormat* create(Type type);

  ~IndexedColorFormat() override;

  virtual unsigned int paletteSize() const = 0;
  // An entry whose alpha is not 255 makes hasAlpha true for good. The index must be below paletteSize.
  virtual void setPaletteEntry(unsigned int index, const Maths::Color4b& color) = 0;
  virtual Maths::Color4b paletteEntry(unsigned int index) const = 0;
  virtual unsigned int getIndex(unsigned int x, unsigned int y, const Pixmap* pixmap) const = 0;
  virtual void setIndex(unsigned int x, unsigned int y, unsigned int index, Pixmap* pixmap) = 0;
};

}  // namespace Image
