/*
 * Copies files in blocks with progress, and creates new J files by copying a configured template.
 * A copy goes to a uniquely named file in the target's folder and is renamed to the target only
 * after all bytes are written and flushed, so a failure leaves an existing target as it was. The
 * static helpers talk to the user themselves, while copy() only returns an error text for its
 * caller to show. The search for a temporary folder is separate from copying.
 */
#include "file_copier_impl.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QFileInfo>
#include <algorithm>
#include <vector>

#include "jemanager/mgr_utils.h"
#include "jemanager/prompter.h"
#include "jsys/environment.h"
#include "jsys/file.h"
#include "kit_files.h"

namespace JEditor {

namespace {

constexpr int32_t kBlockSize = 8192;
constexpr const char kBaseFileKey[] = "JTools.BaseJFilename";
constexpr const char kConfigureHint[] = "Use Tools...Preferences...Paths...Base J File\nto configure.";

bool writableFolder(const char* path) {
  struct stat info;
  // Creating files in a folder takes both write and search permission, hence the two access bits.
  return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

// Whole percent of the bytes done, never outside 0 to 100 (a source may grow, or report no size).
unsigned int percentOf(uint64_t done, uint64_t size) {
  if (size == 0) return 100;
  // The cast cuts the fraction off: 8192 of 20000 bytes is 40.96 and reports 40.
  return static_cast<unsigned int>(std::min(100.0, static_cast<double>(done) / static_cast<double>(size) * 100.0));
}

// Closes the handle when it goes.
class OpenFile {
 public:
  explicit OpenFile(JIF_FileHandle* handle) : handle_(handle) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool valid() const { return handle_ != JIF_INVALID_FILE; }
  JIF_FileHandle* get() const { return handle_; }
  // May be called more than once: after the first call the handle is invalid, and later calls, the
  // destructor's included, do nothing. The result tells whether the flush succeeded, which the
  // destructor cannot pass on.
  bool close() {
    if (!valid()) return true;
    const bool flushed = JIF_Flush(handle_) == 0;
    JIF_Close(handle_);
    handle_ = JIF_INVALID_FILE;
    return flushed;
  }

 private:
  JIF_FileHandle* handle_;
};

// A new file beside the target, with the target's permission bits when it exists (else the usual ones); its
// name, or empty on failure.
QByteArray createBeside(const QByteArray& target) {
  QByteArray name = target + ".copy-XXXXXX";
  // mkstemp replaces the X characters in place, so name holds the real file name afterwards.
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return QByteArray();
  struct stat info;
  mode_t mode;
  if (stat(target.constData(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file with mode 0600; without this step the renamed copy would be readable
  // by its owner alone.
  fchmod(descriptor, mode);
  close(descriptor);
  return name;
}

void tell(const char* caption, const QString& text) {
  Prompter::information(nullptr, QString::fromUtf8(caption), text);
}

}  // namespace

Utils::Ref<FileCopier> FileCopier::create() { return Utils::Ref<FileCopier>(new FileCopierImpl); }

FileCopier::FileCopier() = default;
FileCopier::~FileCopier() = default;

QString FileCopier::tmpDir() {
  // The first variable in this order that names a writable folder wins; unset, empty or unusable
  // ones are passed over.
  for (const char* variable : {"TEMP", "TEMPDIR", "TMP", "TMPDIR"}) {
    const char* value = nullptr;
    JIF_GetEnvironment(variable, &value);
    if (writableFolder(value)) return QString::fromUtf8(value);
  }
  return QStringLiteral(P_tmpdir);
}

// An empty result means that the user has already been told why, so callers need no message of
// their own for it.
QString FileCopier::baseJFile() {
  const QString name = MgrUtils::readConfigString(kBaseFileKey);
  if (name.isEmpty()) {
    tell("Base J File unconfigured",
         QStringLiteral("Can't create blank J file, there is no\nbase template file configured. "
                        "Use\nTools...Preferences...Paths...Base J File\nto configure."));
    return QString();
  }
  if (!kitExists(name)) {
    tell("Can't find configured file",
         QStringLiteral("The configured base J file '%1' does not exist.\n").arg(name) + kConfigureHint);
    return QString();
  }
  if (!kitReadable(name)) {
    tell("Can't read configured file",
         QStringLiteral("The configured base J file '%1' is not readable.\n").arg(name) + kConfigureHint);
    return QString();
  }
  return name;
}

bool FileCopier::createBlankJFile(const QString& target) {
  const QString base = baseJFile();
  if (base.isEmpty()) return false;
  QString error;
  // Overwriting is allowed here, so a caller that wants to protect an existing target has to ask
  // before calling.
  if (create()->copy(base, target, true, error)) return true;
  tell("Can't create new file",
       QStringLiteral("Couldn't copy template J file %1 to chosen file %2: %3").arg(base, target, error));
  return false;
}

bool FileCopierImpl::copy(const QString& source, const QString& target, bool overwrite, QString& error) {
  const auto fail = [&error](const char* text) {
    error = QString::fromUtf8(text);
    return false;
  };
  emit updateProgress(0);
  OpenFile from(JIF_Open(systemName(source).constData(), 0));
  if (!from.valid()) return fail("Couldn't open source file.");
  const QByteArray targetName = systemName(target);
  // Tested before the part file is created, so a refusal leaves nothing to clean up.
  if (!overwrite && QFileInfo::exists(QString::fromUtf8(targetName))) return fail("Target file exists");
  const QByteArray partName = createBeside(targetName);
  if (partName.isEmpty()) return fail("Couldn't open destination file.");
  bool copied = false;
  {
    // The inner scope ends the life of the output handle before the rename or the unlink below.
    OpenFile to(JIF_Open(partName.constData(), 2));
    if (!to.valid()) {
      unlink(partName.constData());
      return fail("Couldn't open destination file.");
    }
    const uint64_t size = JIF_FileSize(from.get());
    uint64_t done = 0;
    std::vector<char> block(kBlockSize);
    for (;;) {
      const int32_t read = JIF_Read(from.get(), block.data(), kBlockSize);
      if (read < 0) {
        error = QStringLiteral("Couldn't read from source file.");
        break;
      }
      if (read == 0) {
        copied = true;
        break;
      }
      // A short write counts as a failure, as when the disk fills up halfway through a block.
      if (JIF_Write(to.get(), block.data(), read) != read) {
        error = QStringLiteral("Couldn't write to destination file.");
        break;
      }
      done += static_cast<uint64_t>(read);
      emit updateProgress(percentOf(done, size));
    }
    // Buffered data may fail to reach the file only at the flush, so success is settled here. The
    // test of copied keeps an earlier read or write error from being replaced.
    if (!to.close() && copied) {
      copied = false;
      error = QStringLiteral("Couldn't write to destination file.");
    }
  }
  // Both names lie in the same folder, so the rename replaces the target in one step and others
  // see either the old or the new file.
  if (copied && rename(partName.constData(), targetName.constData()) != 0) {
    copied = false;
    error = QStringLiteral("Couldn't write to destination file.");
  }
  if (!copied) {
    unlink(partName.constData());
    return false;
  }
  // Reports the end explicitly, since the block loop sends nothing for an empty file and may stop
  // below 100 when the source shrank.
  emit updateProgress(100);
  return true;
}

}  // namespace JEditor
