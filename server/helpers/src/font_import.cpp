// Font import: the font file is read through FreeType, whose memory comes from the process allocator and whose
// file is read through the system's file functions. The glyphs of the codes 0 to 255 are packed, widest
// first, into one square 4-bit palette image at the largest pixel size that lets all of them fit; the font's
// measures, glyphs and kern pairs are scaled to units of that size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "free_rectangles.h"
#include "jimage/indexed_color_format.h"
#include "jimage/pixmap.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/font.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/import.h"
#include "jsys/file.h"
#include "jutils/allocator.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

using JServerHelpers::FreeRectangles;

const char kSourceFile[] = "server/helpers/import";
constexpr unsigned int kInvalidArgument = 0x80000003u;
constexpr unsigned int kCodes = 256;
// FreeType takes pixel sizes up to this.
constexpr unsigned int kLargestPixelSize = 0xFFFF;

int fontLogCategory() {
  static const int category = Utils::Log::theLog()->getCategory("import");
  return category;
}

// Registers the category while the library loads.
[[maybe_unused]] const int registered = fontLogCategory();

#define JSH_FONT_ERROR(...)                                                                                   \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, fontLogCategory(), -3, kSourceFile, __LINE__, \
                              __VA_ARGS__)

// FreeType's blocks from the process allocator, each with its size in front of it for reallocation.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

void* allocateBlock(FT_Memory, long size) {
  void* raw = Utils::Allocator::theAllocator()->alloc(sizeof(BlockHeader) + static_cast<std::size_t>(size));
  if (!raw) return nullptr;
  static_cast<BlockHeader*>(raw)->size = static_cast<std::size_t>(size);
  return static_cast<BlockHeader*>(raw) + 1;
}

void freeBlock(FT_Memory, void* block) {
  if (block) Utils::Allocator::theAllocator()->free(static_cast<BlockHeader*>(block) - 1);
}

void* reallocateBlock(FT_Memory memory, long, long newSize, void* block) {
  void* grown = allocateBlock(memory, newSize);
  if (!grown || !block) return grown;
  const std::size_t oldSize = (static_cast<BlockHeader*>(block) - 1)->size;
  std::memcpy(grown, block, oldSize < static_cast<std::size_t>(newSize) ? oldSize : newSize);
  freeBlock(memory, block);
  return grown;
}

// A FreeType library with the default modules, over the process allocator; done when it goes.
class FontLibrary {
 public:
  FontLibrary() {
    memory_.user = nullptr;
    memory_.alloc = allocateBlock;
    memory_.free = freeBlock;
    memory_.realloc = reallocateBlock;
    if (FT_New_Library(&memory_, &library_) != 0) {
      library_ = nullptr;
      return;
    }
    FT_Add_Default_Modules(library_);
  }
  ~FontLibrary() {
    if (library_) FT_Done_Library(library_);
  }
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  FT_Library get() const { return library_; }

 private:
  FT_MemoryRec_ memory_;
  FT_Library library_ = nullptr;
};

// A file read by FreeType through the system's file functions. It must outlive the library that reads it:
// FreeType closes it when it is done with the face.
class FontFile {
 public:
  FontFile() = default;
  ~FontFile() { closeFile(&stream_); }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  bool open(const char* path) {
    JIF_FileHandle* file = JIF_Open(path, 0);
    if (file == JIF_INVALID_FILE) return false;
    std::memset(&stream_, 0, sizeof stream_);
    stream_.descriptor.pointer = file;
    stream_.size = JIF_FileSize(file);
    stream_.read = readFile;
    stream_.close = closeFile;
    return true;
  }

  FT_Open_Args arguments() {
    FT_Open_Args args;
    std::memset(&args, 0, sizeof args);
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream_;
    return args;
  }

 private:
  static JIF_FileHandle* fileOf(FT_Stream stream) { return static_cast<JIF_FileHandle*>(stream->descriptor.pointer); }

  // A count of 0 only seeks, answering 0 on success.
  static unsigned long readFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const bool seekable = offset <= stream->size && JIF_LSeek(fileOf(stream), static_cast<int32_t>(offset), 0) >= 0;
    if (count == 0) return seekable ? 0 : 1;
    if (!seekable) return 0;
    const int32_t read = JIF_Read(fileOf(stream), buffer, static_cast<int32_t>(count));
    return read > 0 ? static_cast<unsigned long>(read) : 0;
  }

  static void closeFile(FT_Stream stream) {
    if (!stream->descriptor.pointer) return;
    JIF_Close(fileOf(stream));
    stream->descriptor.pointer = nullptr;
  }

  FT_StreamRec stream_{};
};

// The path with its extension (from the last dot) replaced.
std::string withExtension(const char* path, const char* extension) {
  std::string changed(path);
  const std::size_t dot = changed.rfind('.');
  return changed.substr(0, dot) + extension;
}

bool isType1File(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot && (std::strcmp(dot, ".pfa") == 0 || std::strcmp(dot, ".pfb") == 0);
}

// A glyph's box in the image: its bitmap and one pixel of space to the right and below.
struct BoxSize {
  int32_t w, h;
};

// A glyph rendered at the face's size: its bitmap, or none when it could not be loaded or rendered or was
// too large for the image (an outline wider or taller than its side is never rendered: a size far too
// large would take a bitmap of that size).
struct RenderedGlyph {
  const FT_Bitmap* bitmap = nullptr;
  bool oversized = false;

  bool inked() const { return bitmap && bitmap->width != 0 && bitmap->rows != 0; }
  BoxSize box() const { return {static_cast<int32_t>(bitmap->width) + 1, static_cast<int32_t>(bitmap->rows) + 1}; }
};

RenderedGlyph renderGlyph(FT_Face face, FT_UInt index, unsigned int side) {
  RenderedGlyph glyph;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return glyph;
  const FT_Glyph_Metrics& metrics = face->glyph->metrics;
  const FT_Pos most = static_cast<FT_Pos>(side);
  glyph.oversized = metrics.width / 64 > most || metrics.height / 64 > most;
  if (!glyph.oversized && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) glyph.bitmap = &face->glyph->bitmap;
  return glyph;
}

class FontImport {
 public:
  FontImport(FT_Face face, unsigned int level) : face_(face), level_(level), side_(1u << level) {
    for (unsigned int code = 0; code < kCodes; ++code) indices_[code] = FT_Get_Char_Index(face, code);
  }

  unsigned int run(const char* fontName, const J::Database& database, J::Font* out);

 private:
  unsigned int firstPixelSize() const;
  void orderGlyphs();
  bool fits(unsigned int pixelSize);
  unsigned int largestFittingSize(unsigned int first);
  void setMeasures(J::Font& font, float scale);
  Utils::Ref<Image::Pixmap> drawGlyphs(J::Font& font, float scale);
  void addKernPairs(J::Font& font, float scale);
  void makeImageObjects(J::Font& font, const char* fontName, Image::Pixmap* pixmap, const J::Database& database);

  FT_Face face_;
  unsigned int level_;
  unsigned int side_;
  FT_UInt indices_[kCodes];
  // The codes that have a glyph, widest first, then tallest.
  std::vector<unsigned char> order_;
};

// The size at which 16 lines of the face's full height fill the image, rounded; 1 when the face gives no
// height or the size rounds to 0.
unsigned int FontImport::firstPixelSize() const {
  if (face_->units_per_EM == 0 || face_->bbox.yMax == face_->bbox.yMin) return 1;
  double height = static_cast<double>(face_->bbox.yMax - face_->bbox.yMin) / face_->units_per_EM;
  if (!FT_IS_SFNT(face_)) height /= 65536.0;
  const double size = static_cast<double>(side_) / (16.0 * height) + 0.5;
  if (size < 1.0) return 1;
  return size > kLargestPixelSize ? kLargestPixelSize : static_cast<unsigned int>(size);
}

void FontImport::orderGlyphs() {
  std::vector<BoxSize> boxes;
  const int32_t tooLarge = static_cast<int32_t>(side_) + 2;
  for (unsigned int code = 0; code < kCodes; ++code) {
    if (!indices_[code]) continue;
    const RenderedGlyph glyph = renderGlyph(face_, indices_[code], side_);
    const BoxSize box = glyph.bitmap ? glyph.box() : glyph.oversized ? BoxSize{tooLarge, tooLarge} : BoxSize{1, 1};
    std::size_t at = 0;
    while (at < boxes.size() && !(boxes[at].w < box.w || (boxes[at].w == box.w && boxes[at].h <= box.h))) ++at;
    boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(at), box);
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<unsigned char>(code));
  }
}

bool FontImport::fits(unsigned int pixelSize) {
  if (FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) return false;
  FreeRectangles space(static_cast<int32_t>(side_));
  for (unsigned char code : order_) {
    const RenderedGlyph glyph = renderGlyph(face_, indices_[code], side_);
    if (glyph.oversized) return false;
    FreeRectangles::Corner corner;
    if (glyph.inked() && !space.place(glyph.box().w, glyph.box().h, corner)) return false;
  }
  return true;
}

// Doubles the fitting size while the double fits, then halves the gap to the first size that does not.
unsigned int FontImport::largestFittingSize(unsigned int first) {
  unsigned int fitting = first;
  unsigned int failing = fitting * 2;
  while (failing <= kLargestPixelSize && fits(failing)) {
    fitting = failing;
    failing *= 2;
  }
  while (failing - fitting > 1) {
    const unsigned int middle = (fitting + failing) / 2;
    (fits(middle) ? fitting : failing) = middle;
  }
  return fitting;
}

// In units of the pixel size; from the face's box when the size gives no line height.
void FontImport::setMeasures(J::Font& font, float scale) {
  const FT_Size_Metrics& size = face_->size->metrics;
  float ascender = 0.0f, descender = 0.0f, height = 0.0f;
  if (size.height < 1) {
    if (face_->units_per_EM != 0) {
      ascender = static_cast<float>(face_->bbox.yMax) / face_->units_per_EM;
      descender = static_cast<float>(face_->bbox.yMin) / face_->units_per_EM;
      height = ascender - descender;
    }
  } else {
    ascender = size.ascender * scale;
    descender = size.descender * scale;
    height = size.height * scale;
  }
  font.setAscender(ascender);
  font.setDescender(descender);
  font.setHeight(height);
}

// The coverage of the bitmap's pixel (column, row from the top), 0 to 255.
unsigned int coverage(const FT_Bitmap& bitmap, unsigned int column, unsigned int row) {
  const int pitch = bitmap.pitch;
  const unsigned char* line =
      bitmap.buffer + (pitch >= 0 ? row * pitch : (bitmap.rows - 1 - row) * static_cast<unsigned int>(-pitch));
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] >> (7 - column % 8)) & 1 ? 255 : 0;
  return line[column];
}

void drawGlyph(const FT_Bitmap& bitmap, FreeRectangles::Corner at, Image::Pixmap* pixmap) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
  Image::Format* format = pixmap->format();
  for (unsigned int row = 0; row < bitmap.rows; ++row) {
    for (unsigned int column = 0; column < bitmap.width; ++column) {
      const unsigned int x = static_cast<unsigned int>(at.x) + column;
      const unsigned int y = static_cast<unsigned int>(at.y) + row;
      // A pixel that the glyph does not cover stays entry 0, transparent: the nearest entry to transparent
      // white would be entry 1, which text layers draw, since they pass every texel whose alpha is above 0.
      const unsigned int covered = coverage(bitmap, column, row);
      if (x >= pixmap->width() || y >= pixmap->height() || covered == 0) continue;
      format->setPixel(x, y, Maths::Color4b(covered * 0x1000000u + 0xFFFFFFu), pixmap);
    }
  }
}

// The image in the 4-bit palette of white at 16 alphas, entry 0 transparent black, and every glyph in it.
Utils::Ref<Image::Pixmap> FontImport::drawGlyphs(J::Font& font, float scale) {
  Utils::Ref<Image::IndexedColorFormat> format(Image::IndexedColorFormat::create(Image::Format::Pal4));
  format->setPaletteEntry(0, Maths::Color4b(0u));
  for (unsigned int i = 1; i < 16; ++i) format->setPaletteEntry(i, Maths::Color4b(0x11u * i * 0x1000000u + 0xFFFFFFu));
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side_, side_, format.get()));
  if (pixmap->data()) std::memset(pixmap->data(), 0, static_cast<std::size_t>(pixmap->stride()) * pixmap->height());
  FreeRectangles space(static_cast<int32_t>(side_));
  const float side = static_cast<float>(side_);
  for (unsigned char code : order_) {
    const RenderedGlyph glyph = renderGlyph(face_, indices_[code], side_);
    if (!glyph.bitmap) continue;
    const FT_Bitmap& bitmap = *glyph.bitmap;
    FreeRectangles::Corner at{0, 0};
    if (glyph.inked()) {
      space.place(glyph.box().w, glyph.box().h, at);
      drawGlyph(bitmap, at, pixmap.get());
    }
    const FT_Glyph_Metrics& m = face_->glyph->metrics;
    J::TextMetrics metrics;
    metrics.left = m.horiBearingX * scale;
    metrics.bottom = (m.horiBearingY - m.height) * scale;
    metrics.right = (m.horiBearingX + m.width) * scale;
    metrics.top = m.horiBearingY * scale;
    metrics.advance = m.horiAdvance * scale;
    metrics.height = font.height();
    const Maths::Box2<float> box(at.x / side, at.y / side, (at.x + static_cast<float>(bitmap.width)) / side,
                                 (at.y + static_cast<float>(bitmap.rows)) / side);
    font.addGlyph(code, metrics, box);
  }
  return pixmap;
}

void FontImport::addKernPairs(J::Font& font, float scale) {
  if (!FT_HAS_KERNING(face_)) return;
  for (unsigned int left = 0; left < kCodes; ++left) {
    for (unsigned int right = 0; right < kCodes; ++right) {
      FT_Vector kern;
      if (FT_Get_Kerning(face_, indices_[left], indices_[right], FT_KERNING_DEFAULT, &kern) != 0) continue;
      if (kern.x != 0 || kern.y != 0) font.addKernPair(left, right, Maths::Vec2<float>(kern.x * scale, kern.y * scale));
    }
  }
}

// Replaces the shader, texture, bitmap and clip "<font>_fontimage" with new ones over the pixmap.
void FontImport::makeImageObjects(J::Font& font, const char* fontName, Image::Pixmap* pixmap,
                                  const J::Database& database) {
  const std::string name = std::string(fontName ? fontName : "") + "_fontimage";
  J::Shader::find(name.c_str(), database).destroy();
  J::Texture::find(name.c_str(), database).destroy();
  J::Bitmap::find(name.c_str(), database).destroy();
  J::Clip::find(name.c_str(), nullptr, database).destroy();
  const J::Bitmap bitmap = J::Bitmap::create(name.c_str(), pixmap, database);
  J::Texture texture = J::Texture::create(name.c_str(), level_ + 1, database);
  texture.setLevel(level_, bitmap);
  font.setShader(J::Shader::create(name.c_str(), texture, database));
}

unsigned int FontImport::run(const char* fontName, const J::Database& database, J::Font* out) {
  const unsigned int first = firstPixelSize();
  FT_Set_Pixel_Sizes(face_, 0, first);
  orderGlyphs();
  if (!fits(first)) {
    JSH_FONT_ERROR("the specified mip level for the texture is too low to allow it to contain the font image");
    return Utils::raiseError(kFontImageTooSmall);
  }
  const unsigned int pixelSize = largestFittingSize(first);
  FT_Set_Pixel_Sizes(face_, 0, pixelSize);

  J::Font::find(fontName, database).destroy();
  J::Font font = J::Font::create(fontName, database);
  if (!font.valid()) {
    JSH_FONT_ERROR("cannot create font \"%s\"", fontName ? fontName : "");
    return Utils::raiseError(kFontNotCreated);
  }
  font.setFamilyName(face_->family_name);
  font.setStyleName(face_->style_name);
  const float scale = pixelSize ? 1.0f / (pixelSize * 64.0f) : 0.0f;
  setMeasures(font, scale);
  const Utils::Ref<Image::Pixmap> pixmap = drawGlyphs(font, scale);
  addKernPairs(font, scale);
  makeImageObjects(font, fontName, pixmap.get(), database);
  if (out) *out = font;
  return 0;
}

}  // namespace

unsigned int Import::read(const char* path, const char* fontName, unsigned int mipLevel, const J::Database& database,
                          J::Font* font) {
  if (!path) {
    JSH_FONT_ERROR("Invalid filename");
    return Utils::raiseError(kInvalidArgument);
  }
  if (mipLevel > kMostFontImageLevel) {
    JSH_FONT_ERROR("Mip level %u is beyond the largest font image, of level %u", mipLevel, kMostFontImageLevel);
    return Utils::raiseError(kInvalidArgument);
  }
  // The files outlive the library, which closes them with the face.
  FontFile fontFile, afmFile, pfmFile;
  FontLibrary library;
  if (!library.get()) {
    JSH_FONT_ERROR("Cannot initialise FreeType library");
    return Utils::raiseError(kFontLibraryFailed);
  }
  if (!fontFile.open(path)) {
    JSH_FONT_ERROR("Cannot find file \"%s\"", path);
    return Utils::raiseError(static_cast<unsigned int>(kImportFileUnreadable));
  }
  FT_Open_Args args = fontFile.arguments();
  FT_Face face = nullptr;
  if (FT_Open_Face(library.get(), &args, 0, &face) != 0) {
    JSH_FONT_ERROR("Cannot open font file \"%s\"", path);
    return Utils::raiseError(static_cast<unsigned int>(kImportFileUnreadable));
  }
  if (isType1File(path)) {
    for (FontFile* metrics : {&afmFile, &pfmFile}) {
      if (!metrics->open(withExtension(path, metrics == &afmFile ? ".afm" : ".pfm").c_str())) continue;
      FT_Open_Args metricsArgs = metrics->arguments();
      FT_Attach_Stream(face, &metricsArgs);
    }
  }
  return FontImport(face, mipLevel).run(fontName, database, font);
}
