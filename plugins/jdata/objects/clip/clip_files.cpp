/*
 * Helps import files as clips. readCodecTypes asks the audio-data manager for its file types, and
 * the extensions it collects can be passed to clipFileFilter to widen the chooser. clipNameOf
 * turns a path into a clip name, and StreamHold keeps one stream reference and gives it back.
 */
#include "clip/clip_files.h"

#include <QtCore/QFileInfo>

#include "jaudiodata/component_ref.h"
#include "jaudiodata/manager.h"
#include "jnet/stream.h"

namespace JEditor {

namespace {

QString textOf(const Utils::String& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// The extension and subtype of the manager's index-th file type; false when it has none there.
bool fileTypeAt(AudioData::Manager& manager, unsigned int index, QString& extension, QString& subtype) {
  AudioData::ComponentRef<AudioData::Format> format;
  // A call that succeeds but hands over no format counts as a failure too.
  if (Com::failed(manager.fileTypeFormat(index, format.out())) || !format) return false;
  const unsigned int id = format->fileType();
  Utils::String name;
  Utils::String suffix;
  manager.fileTypeName(id, name);
  manager.fileTypeExtension(id, suffix);
  subtype = textOf(name);
  // Lower-cased because it becomes a map key: a lookup has to lower-case a file's extension first.
  extension = textOf(suffix).toLower();
  return true;
}

}  // namespace

CodecTypes readCodecTypes() {
  CodecTypes types;
  AudioData::ComponentRef<AudioData::Manager> manager;
  if (Com::failed(AudioData::createComponent(AudioData::kManagerClassId, "jaudiodata", manager)) || !manager) {
    return types;
  }
  const unsigned int count = manager->fileTypeCount();
  for (unsigned int index = 0; index < count; ++index) {
    QString extension;
    QString subtype;
    // A type that cannot be read is skipped and the later ones are still taken.
    if (!fileTypeAt(*manager.get(), index, extension, subtype)) continue;
    types.mimeOfExtension[extension] = QStringLiteral("audio/%1").arg(subtype);
    types.extensions.append(extension);
  }
  return types;
}

QString clipFileFilter(const QStringList& codecExtensions) {
  // Every entry before the last ends in ";;", so the codec entry can be put in or left out without
  // mending separators. Extensions ogg and mp3 add "Audio Codec Files (*.ogg *.mp3);;".
  QString filter = QStringLiteral(
      "All Standard Types (*.tga *.jpg *.jpeg *.bmp *.png *.wav *.vag *.wma *.txt *.jam);;"
      "Image Files (*.tga *.jpg *.jpeg *.bmp *.png);;"
      "Sound Files (*.wav *.vag *.wma);;"
      "Text Files (*.txt *.jam);;");
  if (!codecExtensions.isEmpty()) {
    QStringList patterns;
    for (const QString& extension : codecExtensions) patterns.append(QStringLiteral("*.%1").arg(extension));
    filter += QStringLiteral("Audio Codec Files (%1);;").arg(patterns.join(QLatin1Char(' ')));
  }
  return filter + QStringLiteral("User-defined Types (*.*)");
}

QString clipNameOf(const QString& path) {
  const QFileInfo file(path);
  // The underscore is added even without a suffix: "readme" gives "README_".
  return (file.baseName() + QLatin1Char('_') + file.completeSuffix()).toUpper();
}

StreamHold::~StreamHold() {
  if (stream_) stream_->release();
}

// Gives the slot for a new stream, after releasing the one held, so a hold can be reused. The hold
// later releases whatever is written there, so the stream must arrive with a reference for it to
// give up.
Net::ReadStream** StreamHold::out() {
  if (stream_) stream_->release();
  stream_ = nullptr;
  return &stream_;
}

}  // namespace JEditor
