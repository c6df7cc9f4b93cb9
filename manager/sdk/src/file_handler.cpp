/*
 * Defines the file item and file handler bases out of line, with the handler's type name from
 * TypeKey.
 */
#include "jemanager/file_handler.h"

#include "jemanager/service_keys.h"

namespace JEditor {

FileItem::FileItem() = default;
FileItem::~FileItem() = default;

FileHandler::FileHandler() = default;
FileHandler::~FileHandler() = default;
QString FileHandler::type() { return QString::fromUtf8(TypeKey::kFileHandler); }

}  // namespace JEditor
