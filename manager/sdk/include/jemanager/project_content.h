// What a project file (".jep") holds, and its writer and reader. The document's root "JEditor" holds one
// "Project" of version "1.1" with the project's "Name" and "Description", a "File" per file with its bag, a
// "Data" per block of plug-in data and a "Prefs" per project preferences page. The file manager fills the
// content in the order it wants written, and applies what the reader gives only once the reader accepted the
// whole file.
#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <vector>

#include "jemanager/export.h"
#include "jemanager/property_bag.h"

namespace JEditor {

// One entry: a file (its name as written), a data block or a preferences page (its type), with its bag; an
// empty bag reference writes as an empty bag.
struct ProjectFileEntry {
  // Counts the files and data blocks of a file together, from 0 in document order; -1 for a page.
  int32_t order = -1;
  QString name;
  Utils::Ref<PropertyBag> data;
};

struct ProjectContent {
  QString name;
  QString description;
  std::vector<ProjectFileEntry> files;
  std::vector<ProjectFileEntry> data;
  std::vector<ProjectFileEntry> prefs;
  // The reader dropped a file entry whose name differs only in case from an earlier one.
  bool duplicatesDropped = false;
};

// The project file's version text, and its major number that a reader accepts at most.
constexpr const char kProjectVersion[] = "1.1";
constexpr unsigned int kProjectMajorVersion = 1;

// Writes the content, indented, in the order of its entries; the file is replaced only once the whole document
// is written. The byte count, or -1 when the file could not be written (the old one is then left whole).
JEMANAGER_API int writeProjectContent(const QString& fileName, const ProjectContent& content);

// Reads the file; on false `error` tells why and `content` is left as it was. File entries whose names are
// equal once lower-cased are kept once, in their first spelling. A "File" without "filename" also logs
// "Project file tag missing 'filename' attribute".
JEMANAGER_API bool readProjectContent(const QString& fileName, ProjectContent& content, QString& error);

// The major number of a version text: the number before the first ".", or the whole text when it has none;
// 0 when that is not an unsigned decimal number.
JEMANAGER_API unsigned int projectMajorVersion(const QString& version);

}  // namespace JEditor
