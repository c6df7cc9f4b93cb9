// The text files the scene exporters write: UTF-8 with line feeds, into a save file that takes the target's
// place only when the whole text was written. Appending copies the old contents into the save file first, so a
// failed write keeps the old file as it was.
#pragma once

#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtCore/QTextStream>

namespace JEditor {

class ExportFile {
 public:
  enum class Mode { Replace, Append };

  explicit ExportFile(const QString& fileName);

  // False when the save file cannot be made beside the target, or the old contents cannot be read.
  bool open(Mode mode);
  QTextStream& stream() { return stream_; }
  // Puts the text in the target's place; false when a write failed or the target could not be replaced, which
  // then stays as it was.
  bool commit();

 private:
  QString fileName_;
  QSaveFile file_;
  QTextStream stream_;
};

}  // namespace JEditor
