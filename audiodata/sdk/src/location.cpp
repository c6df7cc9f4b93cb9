/*
 * Holds one description of where audio data lies, tagged with its kind. Each setter switches the
 * kind and stores the values of that kind, leaving the rest in place. Each getter checks the kind
 * first, so stale values from an earlier setter are not handed out, and on a mismatch the caller's
 * out parameters stay untouched.
 */
#include "location.h"

#include "jaudiodata/results.h"

namespace AudioData {

Com::Result AudioDataLocationImpl::placeholderA(void*, void*) { return kNotImplemented; }

// Keeps the pointer, not the bytes, so the memory must outlive the use of this location.
Com::Result AudioDataLocationImpl::setMemory(void* data, unsigned size) {
  kind_ = Memory;
  memory_ = data;
  size_ = size;
  return Com::kOk;
}

Com::Result AudioDataLocationImpl::setFileSection(JIF_FileHandle* file, unsigned offset, unsigned size) {
  kind_ = FileSection;
  file_ = file;
  offset_ = offset;
  size_ = size;
  return Com::kOk;
}

Com::Result AudioDataLocationImpl::setFile(const char* path) {
  kind_ = File;
  path_ = path;
  return Com::kOk;
}

unsigned AudioDataLocationImpl::kind() { return kind_; }

Com::Result AudioDataLocationImpl::placeholderB(void*, void*) { return kNotImplemented; }

Com::Result AudioDataLocationImpl::getMemory(void** data, unsigned* size) {
  if (kind_ != Memory) return kOtherLocationKind;
  *data = memory_;
  *size = size_;
  return Com::kOk;
}

Com::Result AudioDataLocationImpl::getFileSection(JIF_FileHandle** file, unsigned* offset, unsigned* size) {
  if (kind_ != FileSection) return kOtherLocationKind;
  *file = file_;
  *offset = offset_;
  *size = size_;
  return Com::kOk;
}

Com::Result AudioDataLocationImpl::getFile(Utils::String& path) {
  if (kind_ != File) return kOtherLocationKind;
  path = path_;
  return Com::kOk;
}

Com::Result AudioDataLocationImpl::placeholderC(void*) { return kNotImplemented; }

}  // namespace AudioData
