/*
 * Writes text through a save file in three steps: open() prepares it, the caller fills stream(),
 * and commit() puts it in place.
 */
#include "export/export_file.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>

namespace JEditor {

ExportFile::ExportFile(const QString& fileName) : fileName_(fileName), file_(fileName) {}

bool ExportFile::open(Mode mode) {
  QByteArray old;
  if (mode == Mode::Append) {
    QFile existing(fileName_);
    // Appending needs an existing target; a missing one makes open() fail.
    if (!existing.open(QIODevice::ReadOnly)) return false;
    old = existing.readAll();
    if (existing.error() != QFileDevice::NoError) return false;
  }
  if (!file_.open(QIODevice::WriteOnly)) return false;
  if (!old.isEmpty() && file_.write(old) != old.size()) {
    file_.cancelWriting();
    return false;
  }
  stream_.setDevice(&file_);
  stream_.setEncoding(QStringConverter::Utf8);
  return true;
}

bool ExportFile::commit() {
  // Flushed first, so an error in writing the buffered text shows in the status tested next.
  stream_.flush();
  // After cancelWriting() the commit below returns false.
  if (stream_.status() != QTextStream::Ok) file_.cancelWriting();
  return file_.commit();
}

}  // namespace JEditor
