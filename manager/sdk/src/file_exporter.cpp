/*
 * Defines the out-of-line constructors and destructors of the exporter and importer bases, and the
 * type name each reports from TypeKey.
 */
#include "jemanager/file_exporter.h"

#include "jemanager/service_keys.h"

namespace JEditor {

FileExporter::FileExporter() = default;
FileExporter::~FileExporter() = default;
QString FileExporter::type() { return QString::fromUtf8(TypeKey::kFileExporter); }

FileImporter::FileImporter() = default;
FileImporter::~FileImporter() = default;
QString FileImporter::type() { return QString::fromUtf8(TypeKey::kFileImporter); }

}  // namespace JEditor
