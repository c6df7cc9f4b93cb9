// Engine databases are never edited in place: plug-ins copy them to working files and back with a copier,
// which reports its progress; new databases start as copies of the configured base database file. The
// statics give the temporary folder, the checked base file and a blank database file.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API FileCopier : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  static Utils::Ref<FileCopier> create();
  // The first of TEMP, TEMPDIR, TMP and TMPDIR that names a writable folder, as it is set; else the system's
  // temporary folder.
  static QString tmpDir();
  // The configured base database file ("JTools.BaseJFilename") once it is known to exist and be readable;
  // otherwise the user is told why and the result is null.
  static QString baseJFile();
  // Copies the base database file over the target; false (the user told) when that fails.
  static bool createBlankJFile(const QString& target);

  FileCopier();
  ~FileCopier() override;

  // Copies the source to the target with progress from 0 to 100. An existing target is replaced only with
  // `overwrite`, and only once the whole copy is written beside it: a failed copy leaves it as it was. On
  // false `error` tells why.
  virtual bool copy(const QString& source, const QString& target, bool overwrite, QString& error) = 0;

 signals:
  void updateProgress(unsigned int percent);
};

}  // namespace JEditor
