// Where the editor looks for plug-in libraries and which listed files are plug-ins. The plug-ins path holds
// folders separated by ";". Nothing is ever looked for in the current folder: a relative folder lies in the
// program's folder, and an empty piece names no folder.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/export.h"

namespace JEditor {

// The store's key of the plug-ins path.
constexpr const char kPluginsPathKey[] = "JEditor.Manager.PluginsPath";

// The folders of the path in its order. A folder that begins "/", "\" or "$ROOT$" stays as it is.
JEMANAGER_API QStringList pluginFolders(const QString& path, const QString& programFolder);

// Whether the full name of a listed entry is a plug-in library: lower-cased, with "\" read as "/", the text
// between the last "/" and the last "." (at least one character) begins "libjeplug" and the text after the
// "." is exactly "so".
JEMANAGER_API bool isPluginName(const QString& fullName);

}  // namespace JEditor
