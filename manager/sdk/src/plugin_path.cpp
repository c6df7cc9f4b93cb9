/*
 * Splits the plug-ins path into folders and tells plug-in libraries from other listed files by
 * name alone.
 */
#include "plugin_path.h"

namespace JEditor {

namespace {

bool standsAlone(const QString& folder) {
  return folder.startsWith(QLatin1Char('/')) || folder.startsWith(QLatin1Char('\\')) ||
         folder.startsWith(QLatin1String("$ROOT$"));
}

}  // namespace

QStringList pluginFolders(const QString& path, const QString& programFolder) {
  QStringList folders;
  for (const QString& piece : path.split(QLatin1Char(';'))) {
    if (piece.isEmpty()) continue;
    // With program folder "/opt/je", the path "plug;;/usr/p" gives "/opt/je/plug" and "/usr/p".
    folders.append(standsAlone(piece) ? piece : programFolder + QLatin1Char('/') + piece);
  }
  return folders;
}

bool isPluginName(const QString& fullName) {
  QString name = fullName.toLower();
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const qsizetype start = name.lastIndexOf(QLatin1Char('/')) + 1;
  // dot - start is the length of the base name: 0 for "/a/.so", and negative when the last dot
  // lies in a folder name, as in "/a.b/c" (2 - 5).
  if (dot < 0 || dot == name.size() - 1 || dot - start < 1) return false;
  return name.mid(start, dot - start).startsWith(QLatin1String("libjeplug")) &&
         name.mid(dot + 1) == QLatin1String("so");
}

}  // namespace JEditor
