/*
 * Finds the file handler among the builders by type key and name, and marks a database's file as
 * changed.
 */
#include "jejwidgets/j_file_handler.h"

#include "jemanager/service_keys.h"
#include "registry.h"

namespace JEditor {

JFileHandler::JFileHandler() = default;
JFileHandler::~JFileHandler() = default;

JFileHandler* JFileHandler::find() {
  return findBuilder<JFileHandler>(TypeKey::kFileHandler, QString::fromUtf8(kHandlerName));
}

// A database without a file item is ignored.
void JFileHandler::markDatabaseChanged(const J::Database& database) {
  const Utils::Ref<JFileItem> item = itemForDatabase(database);
  if (item) item->markChanged();
}

}  // namespace JEditor
