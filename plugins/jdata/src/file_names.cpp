/*
 * Turns project file names into local ones and compares them by extension or absolute path.
 */
#include "file_names.h"

#include <QtCore/QFileInfo>

namespace JEditor {

QString localFileName(const QString& fileName) {
  QString local = fileName;
  return local.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QByteArray localName(const QString& fileName) { return localFileName(fileName).toUtf8(); }

QString extensionOf(const QString& fileName) {
  // The folders are cut off first, so "a.b\readme" has no extension, while "a.b\Scene.J" gives
  // "j".
  const QString name = QFileInfo(localFileName(fileName)).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isDatabaseName(const QString& fileName) { return extensionOf(fileName) == QLatin1String("j"); }

bool sameFile(const QString& a, const QString& b) {
  // Absolute paths are compared as text; links are not resolved.
  return QFileInfo(localFileName(a)).absoluteFilePath() == QFileInfo(localFileName(b)).absoluteFilePath();
}

}  // namespace JEditor
