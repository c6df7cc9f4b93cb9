/*
 * Opens files as read streams through importers registered by file extension. Importers add
 * themselves from static constructors while the library loads, and the two-argument read() looks
 * one up by the path's lower-cased extension. The read() that takes a MIME type goes round the
 * registry, opens the file through jnet directly and labels the stream's media object. Both set
 * the stream to null first and test that the file opens, so an unreadable file is told apart from
 * an unknown extension.
 */
#include <cstring>

#include <string>

#include "importers.h"
#include "jcom/factory_manager.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "jsys/file.h"
#include "jutils/avl_tree.h"
#include "jutils/string.h"
#include "system_path.h"

namespace {

using Registry = Utils::AVLTree<Utils::String, Importer*>;

// Made on first use, never freed: importers file themselves while the library loads.
Registry& registry() {
  // A local static exists by the first call, so it does not matter which source file's static
  // importers are constructed first.
  static Registry* importers = new Registry;
  return *importers;
}

Utils::String lowerCase(const char* text) {
  Utils::String lowered(text);
  lowered.toLower();
  return lowered;
}

bool fileExists(const char* path) {
  JIF_FileHandle* file = JIF_Open(path, 0);
  if (file == JIF_INVALID_FILE) return false;
  JIF_Close(file);
  return true;
}

// What follows the last dot of the path; empty without a dot.
Utils::String extensionOf(const char* path) {
  // "Maps/Wall.TGA" gives "tga", the form in which addImporter files its keys.
  const char* dot = std::strrchr(path, '.');
  return lowerCase(dot ? dot + 1 : "");
}

}  // namespace

int Import::read(const char* path, Net::ReadStream** stream) {
  *stream = nullptr;
  if (!path || !fileExists(path)) return kImportFileUnreadable;
  Importer* const* importer = registry().find(extensionOf(path));
  if (!importer) return kImportNoImporter;
  return static_cast<int>((*importer)->openStream(path, stream));
}

int Import::read(const char* path, const char* mimeType, Net::ReadStream** stream) {
  *stream = nullptr;
  if (!path || !fileExists(path)) return kImportFileUnreadable;
  *stream = JServerHelpers::openFileStream(path);
  if (!*stream) return kImportFileUnreadable;
  Net::MediaObject* media = nullptr;
  // The label is optional: when no media object is had, the stream is still returned with 0.
  if (!Com::failed((*stream)->getMedia(&media)) && media) {
    media->setTextProperty("Content-Type", mimeType ? mimeType : "");
    media->release();
  }
  return 0;
}

int Import::addImporter(const char* extension, Importer* importer) {
  // The key is lowered here as in the lookup, so "PNG" and "png" are one extension; a refused
  // insert is reported as taken.
  return registry().insert(lowerCase(extension), importer) ? 0 : kImportExtensionTaken;
}

namespace JServerHelpers {

Net::ReadStream* openFileStream(const char* path) {
  Net::FileComponent* file = nullptr;
  if (Com::failed(Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                                      reinterpret_cast<void**>(&file), Net::kLibraryName)) ||
      !file) {
    return nullptr;
  }
  Net::ReadStream* stream = nullptr;
  if (file->open(systemPath(path).c_str(), Net::FileComponent::Read) >= 0) {
    file->queryInterface(Net::ReadStream::iid, reinterpret_cast<void**>(&stream));
  }
  // Drops the reference from createInstance on both paths. A stream got from queryInterface holds
  // a reference of its own, which passes to the caller.
  file->release();
  return stream;
}

RawImporter::RawImporter() {
  for (const char* extension : {"txt", "jam", "jgs", "jgp", "jsc", "png", "jpg", "jpeg", "tga", "bmp"}) {
    Import::addImporter(extension, this);
  }
}

unsigned int RawImporter::openStream(const char* path, Net::ReadStream** stream) {
  *stream = openFileStream(path);
  // The code goes out as unsigned and Import::read casts it back to int, so callers can compare it
  // with kImportFileUnreadable.
  return *stream ? 0 : static_cast<unsigned int>(kImportFileUnreadable);
}

namespace {

// The raw importer is filed first.
RawImporter rawImporter;
SoundImporter soundImporter;

}  // namespace

}  // namespace JServerHelpers
