// What importing files as clips shares between the import of new clips and the reimport of one: the audio
// file types of the audio-data library (their extensions and the MIME type each stands for), the chooser's
// filter list, the name a file's clip is given, and a hold on the stream a file is read through.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>

namespace Net {
class ReadStream;
}

namespace JEditor {

// The audio file types that the audio-data library registers, in its order; empty when the library's
// manager cannot be made.
struct CodecTypes {
  QStringList extensions;
  // Lower-case extension to "audio/<subtype>".
  std::map<QString, QString> mimeOfExtension;
};
CodecTypes readCodecTypes();

// The chooser's filter: the standard types, then the codec types when there are any, then every file.
QString clipFileFilter(const QStringList& codecExtensions);

// The file's name up to its first dot, "_" and the rest after that dot, upper-cased: a.b.png gives A_B.PNG.
QString clipNameOf(const QString& path);

// The stream a file is read through, released when the hold ends.
class StreamHold {
 public:
  StreamHold() = default;
  StreamHold(const StreamHold&) = delete;
  StreamHold& operator=(const StreamHold&) = delete;
  ~StreamHold();

  Net::ReadStream** out();
  Net::ReadStream* get() const { return stream_; }

 private:
  Net::ReadStream* stream_ = nullptr;
};

}  // namespace JEditor
