// The importers filed when the library loads: raw files through jnet's file component, and sounds, which
// come as streams of the sound importer's own described by a jnet media object.
#pragma once

#include "jserverhelpers/import.h"

namespace JServerHelpers {

// "txt", "jam", "jgs", "jgp", "jsc", "png", "jpg", "jpeg", "tga", "bmp".
class RawImporter : public Importer {
 public:
  // Files itself under its extensions.
  RawImporter();
  // kImportFileUnreadable when jnet cannot be loaded or the file opened.
  unsigned int openStream(const char* path, Net::ReadStream** stream) override;
};

// "wav", "vag", "wma".
class SoundImporter : public Importer {
 public:
  SoundImporter();
  // kImportNoImporter when jaudiodata knows no file type for the extension, kImportFileUnreadable when the
  // file does not open.
  unsigned int openStream(const char* path, Net::ReadStream** stream) override;
};

// The jnet file component opened on the path for reading, as its read stream; null when any step fails.
Net::ReadStream* openFileStream(const char* path);

}  // namespace JServerHelpers
