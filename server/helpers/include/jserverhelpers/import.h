// Bringing outside files into an engine database. A file is opened as a read stream by the importer filed
// under its extension (raw files through jnet's file component, sounds read by the sound importer), or through
// jnet with a MIME type that the caller gives. The caller hands the stream to the engine run time (a clip is
// made from it, for one) and releases it.
#pragma once

#include "jserverhelpers/export.h"

namespace Net {
class ReadStream;
}

// The result codes of importing.
constexpr int kImportFileUnreadable = static_cast<int>(0x80040601u);
constexpr int kImportNoImporter = static_cast<int>(0x80040602u);
constexpr int kImportExtensionTaken = static_cast<int>(0x80040700u);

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
  // Files the importer under the extension, looked up in lower case; kImportExtensionTaken, keeping the first,
  // when the extension has one already. The importer must outlive its use.
  static int addImporter(const char* extension, Importer* importer);
};
