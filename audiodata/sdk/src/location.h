// The location component: a kind and the values of that kind.
#pragma once

#include "jaudiodata/location.h"
#include "jcom/com_object.h"

namespace AudioData {

// The fields of the kinds lie side by side, and `kind_` says which of them count. A new location
// is of kind None, for which all three getters fail.
class AudioDataLocationImpl : public Com::ComObject<AudioDataLocation> {
 public:
  Com::Result placeholderA(void* first, void* second) override;
  Com::Result setMemory(void* data, unsigned size) override;
  Com::Result setFileSection(JIF_FileHandle* file, unsigned offset, unsigned size) override;
  Com::Result setFile(const char* path) override;
  unsigned kind() override;
  Com::Result placeholderB(void* first, void* second) override;
  Com::Result getMemory(void** data, unsigned* size) override;
  Com::Result getFileSection(JIF_FileHandle** file, unsigned* offset, unsigned* size) override;
  Com::Result getFile(Utils::String& path) override;
  Com::Result placeholderC(void* argument) override;

 private:
  unsigned kind_ = None;
  Utils::String path_;
  // Borrowed from the caller of setFileSection; this class does not close it.
  JIF_FileHandle* file_ = JIF_INVALID_FILE;
  void* memory_ = nullptr;
  unsigned offset_ = 0;
  // Shared by memory and file sections, so setting one overwrites the size of the other.
  unsigned size_ = 0;
};

}  // namespace AudioData
