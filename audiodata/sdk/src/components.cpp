/*
 * Builds the helper objects the other components start from: a blank or copied format, a detached
 * copy of a location, and the manager.
 */
#include "components.h"

#include "jaudiodata/results.h"

namespace AudioData {

ComponentRef<Format> newFormat(Format* from) {
  ComponentRef<Format> format;
  createComponent(kFormatClassId, kLibraryName, format);
  // The fresh format has no valid bits, so this merge cannot conflict; it takes the valid fields
  // and the extra bytes.
  if (format && from) format->merge(from);
  return format;
}

ComponentRef<AudioDataLocation> copyLocation(AudioDataLocation* location) {
  ComponentRef<AudioDataLocation> copy;
  createComponent(kLocationClassId, kLibraryName, copy);
  if (!copy) return copy;
  switch (location->kind()) {
    case AudioDataLocation::File: {
      Utils::String path;
      location->getFile(path);
      copy->setFile(path);
      break;
    }
    case AudioDataLocation::FileSection: {
      JIF_FileHandle* file = JIF_INVALID_FILE;
      unsigned offset = 0, size = 0;
      location->getFileSection(&file, &offset, &size);
      // The copy refers to the same open file, so the caller must keep it open for both.
      copy->setFileSection(file, offset, size);
      break;
    }
    case AudioDataLocation::Memory: {
      void* data = nullptr;
      unsigned size = 0;
      location->getMemory(&data, &size);
      copy->setMemory(data, size);
      break;
    }
    default:
      break;
  }
  return copy;
}

ComponentRef<JtManager> theManager() {
  ComponentRef<JtManager> manager;
  createComponent(kManagerClassId, nullptr, manager);
  return manager;
}

}  // namespace AudioData
