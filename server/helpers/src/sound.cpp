// The sound importer and its streams: a sound file read as it lies on disk, described by a jnet media object
// whose "Content-Type" is "audio/" and jaudiodata's name of the file's type, and whose "Content-Length" is
// the file's size.
#include <cstring>

#include "importers.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/format.h"
#include "jaudiodata/manager.h"
#include "jcom/com_object.h"
#include "jnet/media_object.h"
#include "jnet/stream.h"
#include "jsys/file.h"
#include "jutils/log.h"
#include "jutils/string.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/sound";
constexpr Com::UUID kStreamBaseIid{0xF79DF80C, 0x2E51, 0x4066, {0x96, 0x5D, 0xF9, 0x66, 0xA2, 0x35, 0x4D, 0x45}};

int importLogCategory() {
  static const int category = Utils::Log::theLog()->getCategory("Import");
  return category;
}

// Registers the category while the library loads.
[[maybe_unused]] const int registered = importLogCategory();

#define JSH_IMPORT_ERROR(...)                                                                                \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, importLogCategory(), -3, kSourceFile, __LINE__, \
                              __VA_ARGS__)

template <class Interface>
using ComponentRef = AudioData::ComponentRef<Interface>;

Utils::String lowerCaseExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  Utils::String extension(dot ? dot + 1 : "");
  extension.toLower();
  return extension;
}

// jaudiodata's name of the file type ("x-wav"); empty when no format has it.
Utils::String fileTypeName(AudioData::Manager& manager, unsigned int fileType) {
  Utils::String name;
  const unsigned int count = manager.fileTypeCount();
  for (unsigned int index = 0; index < count; ++index) {
    ComponentRef<AudioData::Format> format;
    if (Com::failed(manager.fileTypeFormat(index, format.out())) || !format) continue;
    if (format->fileType() == fileType) {
      format->fileTypeName(name);
      break;
    }
  }
  return name;
}

}  // namespace

// A sound file as a read stream. It answers the unknown interface, the stream base and the read stream.
class SoundStreamImpl : public Net::ReadStream, public Com::ComObjectBase {
 public:
  SoundStreamImpl(SoundImporter* importer, const char* path);
  ~SoundStreamImpl() override;

  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override;
  uint32_t addRef() override { return internalAddRef_(); }
  uint32_t release() override { return internalRelease_(); }
  Com::Result getMedia(Net::MediaObject** media) override;
  // Reads synchronously whatever `wait` asks; past the end, a count of 0 and true.
  bool read(void* buffer, unsigned int size, unsigned int& got, bool wait) override;
  // Ignored: the stream reads synchronously only.
  Com::Result setReadListener(Net::ReadListener*) override { return Com::kOk; }

  // What kept the stream from its file: kImportNoImporter for an extension of no sound type,
  // kImportFileUnreadable for a file that did not open; 0 when it is open.
  int failure() const { return failure_; }

 private:
  void describe(AudioData::Manager& manager);

  ComponentRef<Net::MediaObject> media_;
  SoundImporter* importer_;
  JIF_FileHandle* file_ = JIF_INVALID_FILE;
  unsigned int position_ = 0;
  unsigned int fileType_ = 0;
  unsigned int fileSize_ = 0;
  int failure_ = 0;
};

SoundStreamImpl::SoundStreamImpl(SoundImporter* importer, const char* path) : importer_(importer) {
  AudioData::createComponent(Net::kMediaObjectClassId, "jnet", media_);
  ComponentRef<AudioData::Manager> manager;
  AudioData::createComponent(AudioData::kManagerClassId, "jaudiodata", manager);
  fileType_ = manager ? manager->fileTypeByExtension(lowerCaseExtension(path)) : 0;
  if (fileType_ == 0) {
    JSH_IMPORT_ERROR("File %s : unknown extension", path);
    failure_ = kImportNoImporter;
  } else {
    file_ = JIF_Open(path, 0);
    if (file_ != JIF_INVALID_FILE) {
      fileSize_ = JIF_FileSize(file_);
    } else {
      JSH_IMPORT_ERROR("File %s : error opening", path);
      failure_ = kImportFileUnreadable;
    }
  }
  if (file_ != JIF_INVALID_FILE) {
    describe(*manager.get());
  } else {
    JSH_IMPORT_ERROR("Failed to open SoundStream '%s'", path);
  }
}

SoundStreamImpl::~SoundStreamImpl() {
  if (file_ != JIF_INVALID_FILE) JIF_Close(file_);
}

void SoundStreamImpl::describe(AudioData::Manager& manager) {
  if (!media_) return;
  Utils::String contentType("audio/");
  contentType += fileTypeName(manager, fileType_);
  media_->setTextProperty("Content-Type", contentType);
  media_->setNumberProperty("Content-Length", fileSize_);
}

Com::Result SoundStreamImpl::queryInterface(const Com::UUID& interfaceId, void** out) {
  if (interfaceId == Com::Unknown::iid || interfaceId == kStreamBaseIid || interfaceId == Net::ReadStream::iid) {
    *out = static_cast<Net::ReadStream*>(this);
    addRef();
    return Com::kOk;
  }
  *out = nullptr;
  return Com::kNoInterface;
}

Com::Result SoundStreamImpl::getMedia(Net::MediaObject** media) {
  *media = media_.share();
  return *media ? Com::kOk : Com::kFail;
}

bool SoundStreamImpl::read(void* buffer, unsigned int size, unsigned int& got, bool) {
  got = 0;
  if (file_ == JIF_INVALID_FILE) return false;
  const unsigned int wanted = size < fileSize_ - position_ ? size : fileSize_ - position_;
  if (wanted != 0) {
    const int32_t read = JIF_Read(file_, buffer, static_cast<int32_t>(wanted));
    got = read > 0 ? static_cast<unsigned int>(read) : 0;
  }
  position_ += got;
  return true;
}

SoundImporter::SoundImporter() {
  for (const char* extension : {"wav", "vag", "wma"}) Import::addImporter(extension, this);
}

unsigned int SoundImporter::openStream(const char* path, Net::ReadStream** stream) {
  SoundStreamImpl* sound = new SoundStreamImpl(this, path);
  const int failure = sound->failure();
  if (failure != 0) {
    sound->release();
    *stream = nullptr;
    return static_cast<unsigned int>(failure);
  }
  *stream = sound;
  return 0;
}

}  // namespace JServerHelpers
