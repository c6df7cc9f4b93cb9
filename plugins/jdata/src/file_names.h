// The names of the handler's files as the project gives them: "\" or "/" between the parts, the extension
// compared lower-cased.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace JEditor {

// The name with "/" between its parts, as the operating system takes it.
QString localFileName(const QString& fileName);
// The local name in the 8-bit form the engine's file calls take.
QByteArray localName(const QString& fileName);
// The text after the last dot of the last part, lower-cased; empty when there is none.
QString extensionOf(const QString& fileName);
// Whether the name is a database's (".j"); every other name the handler takes is a JML file's.
bool isDatabaseName(const QString& fileName);
// Whether both name the same file, from the current folder.
bool sameFile(const QString& a, const QString& b);

}  // namespace JEditor
