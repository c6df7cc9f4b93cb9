// Bringing outside files into an engine database. A file is opened as a read stream by the importer filed
// under its extension (raw files through jnet's file component, sounds read by the sound importer), or through
// jnet with a MIME type that the caller gives. The caller hands the stream to the engine run time (a clip is
// made from it, for one) and releases it. A font file becomes an engine font whose glyphs lie in one square
// image of the font's own.
#pragma once

#include "jserverhelpers/export.h"

namespace Net {
class ReadStream;
}

namespace J {
class Database;
class Font;
}  // namespace J

// The result codes of importing.
constexpr int kImportFileUnreadable = static_cast<int>(0x80040601u);
constexpr int kImportNoImporter = static_cast<int>(0x80040602u);
constexpr int kImportExtensionTaken = static_cast<int>(0x80040700u);
// The result codes of font import, besides kImportFileUnreadable and 0x80000003 for a bad argument.
constexpr unsigned int kFontLibraryFailed = 0x80040603u;
constexpr unsigned int kFontImageTooSmall = 0x80040604u;
constexpr unsigned int kFontNotCreated = 0x80040706u;
// The largest mip level a font image may have: a side of 2048.
constexpr unsigned int kMostFontImageLevel = 11;

// Opens files of the extensions it is filed under.
class JSERVERHELPERS_API Importer {
 public:
  virtual ~Importer() = default;
  // 0 and a new stream with one reference of the caller's, or a failure and no stream.
  virtual unsigned int openStream(const char* path, Net::ReadStream** stream) = 0;
};

class JSERVERHELPERS_API Import {
 public:
  // 0 and a new stream from the importer of the path's extension (the text after its last dot, in any
  // case); kImportFileUnreadable when the file does not exist, before any importer is asked;
  // kImportNoImporter for no extension or none filed; else what the importer answers.
  static int read(const char* path, Net::ReadStream** stream);
  // 0 and a stream of the file through jnet whose media "Content-Type" is the MIME type;
  // kImportFileUnreadable when the file does not exist or jnet cannot open it.
  static int read(const char* path, const char* mimeType, Net::ReadStream** stream);
  // Renders the character codes 0 to 255 of the font file at the largest pixel size whose glyphs all fit
  // into one image of side 2 to the power of the mip level, and makes the font of that name in the database
  // (replacing one there) with its measures, glyphs and kern pairs, and the bitmap, texture and shader
  // "<name>_fontimage" that hold the image. 0, with the font stored through `font` when it is not null, or a
  // failure raised: 0x80000003 for a null path or a level above kMostFontImageLevel, kImportFileUnreadable,
  // kFontLibraryFailed, kFontImageTooSmall when the first size tried does not fit, kFontNotCreated.
  static unsigned int read(const char* path, const char* fontName, unsigned int mipLevel,
                           const J::Database& database, J::Font* font);
  // Files the importer under the extension, looked up in lower case; kImportExtensionTaken, keeping the first,
  // when the extension has one already. The importer must outlive its use.
  static int addImporter(const char* extension, Importer* importer);
};
