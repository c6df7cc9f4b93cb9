/*
 * Puts a project's file name into system form once, in systemName, so that Qt's file queries and
 * the kit's open call test the same name.
 */
#include "kit_files.h"

#include <QtCore/QFileInfo>

#include "jsys/file.h"

namespace JEditor {

QByteArray systemName(const QString& fileName) {
  QByteArray name = fileName.toUtf8();
  name.replace('\\', '/');
  return name;
}

bool kitReadable(const QString& fileName) {
  const QByteArray name = systemName(fileName);
  if (name.isEmpty() || QFileInfo(QString::fromUtf8(name)).isDir()) return false;
  JIF_FileHandle* handle = JIF_Open(name.constData(), 0);
  if (handle == JIF_INVALID_FILE) return false;
  JIF_Close(handle);
  return true;
}

bool kitExists(const QString& fileName) {
  // The kit's open is the second try: it can find a file that QFileInfo misses because the letter
  // case differs.
  return QFileInfo::exists(QString::fromUtf8(systemName(fileName))) || kitReadable(fileName);
}

}  // namespace JEditor
