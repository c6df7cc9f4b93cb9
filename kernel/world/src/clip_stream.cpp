/*
 * Offers the bytes of a clip as a stream with one position shared by reading and writing. read
 * collects the bytes packet by packet: a resident packet is read through the clip, any other
 * straight from its volume, without making it resident. A media object tells callers the type and
 * length.
 */
#include "jkworld/clip_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "jcom/factory_manager.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jnet/file_component.h"
#include "jnet/media_object.h"
#include "jsys/file.h"

namespace {

// The stream keeps the reference it gets here and releases it in its destructor. Without a valid
// clip the object has no properties.
Net::MediaObject* describe(const JtProtector<JtClip>& clip) {
  Net::MediaObject* media = nullptr;
  if (Com::failed(Com::FactoryManager::createInstance(Net::kMediaObjectClassId, nullptr, Net::MediaObject::iid,
                                                      reinterpret_cast<void**>(&media), Net::kLibraryName))) {
    return nullptr;
  }
  if (clip.valid()) {
    media->setTextProperty("Content-Type", clip->type());
    media->setNumberProperty("Content-Length", clip->size());
  }
  return media;
}

// The record that knows where the packet lies: its own, or the store's when its index has no volume.
OIDInfo* storedRecord(const JtOIDRefBase& packet, JtOIDRefBase& found) {
  OIDInfo* info = packet.info();
  if (!info->mIndex()) return nullptr;
  if (info->mIndex()->vol()) return info;
  // found belongs to the caller, so that the reference behind the returned record outlives this
  // call.
  JtStoreState::theStoreState().queryObject(info->oid(), found, nullptr);
  OIDInfo* stored = found.info();
  return stored && stored->mIndex() && stored->mIndex()->vol() ? stored : nullptr;
}

}  // namespace

JtClipStream::JtClipStream(const JtOIDRef<JtClip>& clip)
    : media_(nullptr), clip_(clip.demand()), position_(0), volumeFile_(nullptr), file_(JIF_INVALID_FILE) {
  media_ = describe(clip_);
}

JtClipStream::~JtClipStream() {
  if (media_) media_->release();
  if (file_ != JIF_INVALID_FILE) JIF_Close(file_);
}

Com::Result JtClipStream::getMedia(Net::MediaObject** media) {
  *media = media_;
  if (!media_) return Com::kFail;
  // The caller gets a reference of its own and must release it.
  media_->addRef();
  return Com::kOk;
}

// A short read counts as success; false means that no byte came, which is also the answer for size
// 0.
bool JtClipStream::read(void* buffer, unsigned int size, unsigned int& got, bool) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < size) {
    const unsigned int count = readPacket(bytes + got, size - got);
    if (count == 0) break;
    got += count;
  }
  return got > 0;
}

bool JtClipStream::write(const void* buffer, unsigned int size, unsigned int& done, bool) {
  done = 0;
  if (!clip_.valid()) return false;
  const bool written = clip_->writeAt(position_, buffer, size, &done);
  // The position follows the bytes written even when writeAt reports failure.
  position_ += done;
  return written;
}

unsigned int JtClipStream::readPacket(unsigned char* buffer, unsigned int size) {
  if (!clip_.valid()) return 0;
  unsigned int start = position_;
  unsigned int length = 0;
  const JtOIDRef<JtPacket> packet = clip_->packetAndSizeAt(start, &length);
  // The sum is made in 64 bits so that it cannot wrap. A position at or past the packet's end
  // reads nothing.
  if (!packet.valid() || uint64_t{start} + length <= position_) return 0;
  // At position 1500 in a packet of 1000 bytes that starts at 1000, skip is 500 and at most 500
  // bytes are taken.
  const unsigned int skip = position_ - start;
  const unsigned int wanted = std::min(size, length - skip);
  unsigned int count = 0;
  if (packet.resident()) {
    clip_->readAt(position_, buffer, wanted, &count);
  } else {
    count = readStored(packet, length, skip, buffer, wanted);
  }
  position_ += count;
  return count;
}

unsigned int JtClipStream::readStored(const JtOIDRefBase& packet, unsigned int length, unsigned int skip,
                                      unsigned char* buffer, unsigned int count) {
  JtOIDRefBase found;
  OIDInfo* record = storedRecord(packet, found);
  // A length beyond the record's size would make the subtraction below wrap.
  if (!record || record->pPos() == 0 || length > record->pSize()) return 0;
  // The packet's bytes are the last ones of its record: with a record of 1040, a length of 1000
  // and a skip of 500, reading starts at 540.
  const unsigned int offset = record->pSize() - length + skip;
  if (record->mIndex()->canWrite()) {
    // A volume that is written to may still hold the element's newest bytes in its buffers: its index reads
    // the element whole.
    DStream image = record->persistentImage();
    if (image.size() != record->pSize()) return 0;
    std::memcpy(buffer, image.data() + offset, count);
    return count;
  }
  JIF_FileHandle* file = fileOf(record->mIndex()->vol()->fileHandle());
  const uint64_t at = uint64_t{record->pPos()} + offset;
  // The seek takes a 32-bit offset, so a place beyond INT_MAX is refused, as is a range that runs
  // past the end of the file.
  if (file == JIF_INVALID_FILE || at + count > JIF_FileSize(file) || at > INT_MAX) return 0;
  if (JIF_LSeek(file, static_cast<int32_t>(at), 0) != static_cast<int32_t>(at)) return 0;
  const int32_t read = JIF_Read(file, buffer, static_cast<int32_t>(std::min<unsigned int>(count, INT_MAX)));
  // A failed read becomes 0, which ends the loop in read; a short one is continued there.
  return read > 0 ? static_cast<unsigned int>(read) : 0;
}

// Reads go through a duplicate of the volume's handle, which the stream may close without closing
// the volume's. It is kept until a packet comes from a different handle.
JIF_FileHandle* JtClipStream::fileOf(JIF_FileHandle* volumeFile) {
  if (!volumeFile || volumeFile == JIF_INVALID_FILE) return JIF_INVALID_FILE;
  if (volumeFile != volumeFile_) {
    if (file_ != JIF_INVALID_FILE) JIF_Close(file_);
    file_ = JIF_Dup(volumeFile);
    volumeFile_ = volumeFile;
  }
  return file_;
}
