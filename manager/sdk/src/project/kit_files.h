// File tests of the project code through the kit's file calls, so that a name from a Windows-made project finds
// its file whatever the case of its letters; "\" separates like "/".
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace JEditor {

// The name as the system takes it: UTF-8 with "/" for "\".
QByteArray systemName(const QString& fileName);
// A file (not a folder) that opens for reading.
bool kitReadable(const QString& fileName);
// The file or folder exists, found as kitReadable finds it.
bool kitExists(const QString& fileName);

}  // namespace JEditor
