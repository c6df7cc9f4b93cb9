// The file component: one object that opens a file and then serves it as the stream of its mode. Files go
// through the kit's file layer, so names may use either separator and fall back to a case-insensitive match.
#include <strings.h>

#include <climits>

#include "content_type.h"
#include "media_properties.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "jsys/file.h"

namespace Net {

namespace {

constexpr int kCreateOrEmpty = 2;

// "file://path" and "file:path" name the path; anything else is a path already.
const char* pathOf(const char* name) {
  if (strncasecmp(name, "file://", 7) == 0) return name + 7;
  if (strncasecmp(name, "file:", 5) == 0) return name + 5;
  return name;
}

class FileStream : public FileComponent, public ReadStream, public WriteStream, private Com::ComObjectBase {
 public:
  ~FileStream() override { close(); }

  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override {
    *out = nullptr;
    if (interfaceId == FileComponent::iid || interfaceId == Com::Unknown::iid) {
      *out = static_cast<FileComponent*>(this);
    } else if (interfaceId == ReadStream::iid && mode_ == Read) {
      *out = static_cast<ReadStream*>(this);
    } else if (interfaceId == WriteStream::iid && mode_ == Write) {
      *out = static_cast<WriteStream*>(this);
    } else {
      return Com::kNoInterface;
    }
    addRef();
    return Com::kOk;
  }
  uint32_t addRef() override { return internalAddRef_(); }
  uint32_t release() override { return internalRelease_(); }

  int open(const char* name, int mode) override {
    close();
    if (!name || (mode != Read && mode != Write)) return -1;
    file_ = JIF_Open(pathOf(name), mode == Write ? kCreateOrEmpty : 0);
    if (file_ == JIF_INVALID_FILE) return -1;
    mode_ = mode;
    contentType_ = contentTypeOf(name);
    return 0;
  }

  // The open file's one media object, so that what a caller sets on it travels with the stream.
  Com::Result getMedia(MediaObject** media) override {
    *media = nullptr;
    if (file_ == JIF_INVALID_FILE) return Com::kNoInterface;
    if (!media_) {
      media_ = new MediaProperties;
      if (contentType_) media_->setTextProperty("Content-Type", contentType_);
    }
    media_->addRef();
    *media = media_;
    return Com::kOk;
  }

  bool read(void* buffer, unsigned int size, unsigned int& got, bool) override {
    got = 0;
    if (file_ == JIF_INVALID_FILE || mode_ != Read) return false;
    const int32_t count = JIF_Read(file_, buffer, static_cast<int32_t>(size > INT_MAX ? INT_MAX : size));
    if (count < 0) return false;
    got = static_cast<unsigned int>(count);
    return true;
  }

  bool write(const void* buffer, unsigned int size, unsigned int& done, bool) override {
    done = 0;
    if (file_ == JIF_INVALID_FILE || mode_ != Write) return false;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < size) {
      const unsigned int left = size - done;
      const int32_t count = JIF_Write(file_, bytes + done, static_cast<int32_t>(left > INT_MAX ? INT_MAX : left));
      if (count <= 0) return false;
      done += static_cast<unsigned int>(count);
    }
    return true;
  }

 private:
  static constexpr int kClosed = -1;

  void close() {
    if (file_ != JIF_INVALID_FILE) JIF_Close(file_);
    file_ = JIF_INVALID_FILE;
    mode_ = kClosed;
    if (media_) media_->release();
    media_ = nullptr;
  }

  JIF_FileHandle* file_ = JIF_INVALID_FILE;
  int mode_ = kClosed;
  const char* contentType_ = nullptr;
  MediaProperties* media_ = nullptr;
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<FileStream>> registrar(kFileComponentClassId);

}  // namespace

}  // namespace Net
