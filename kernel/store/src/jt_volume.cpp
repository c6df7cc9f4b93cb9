#include "jkstore/jt_volume.h"

namespace {

const char* const kMasterRoot = "masterIndex";
const char* const kClassNameRoot = "classNameIndex";

}  // namespace

JtVolume::JtVolume(const String& name, unsigned int storeAccess, unsigned int storeMode)
    : volume_(name), accessFlags_(0), database_(nullptr) {
  volume_.storeAccess(storeAccess);
  volume_.storeMode(storeMode);
  index_ = P<OIDIndex>(new OIDIndex(volume_, String(kMasterRoot), String(kClassNameRoot)));
}

JtVolume::~JtVolume() {
  scope_.invalidate();
  index_ = P<OIDIndex>();
}

unsigned int JtVolume::open() { return index_->open(); }

unsigned int JtVolume::flush() {
  if (accessFlags_ == kReadOnly) return 0;
  // The objects and nodes of one save mostly go to the end of the file, one after another.
  volume_.bufferWrites(true);
  index_->flush();
  const unsigned int result = volume_.hasUnsavedChanges() ? volume_.flush() : 0;
  volume_.bufferWrites(false);
  return result;
}
