/*
 * Searches the file handler's items for a database with exactly the given file name and returns
 * the first match; an empty name, a missing handler or no match gives an invalid handle.
 */
#include "props/mounted_database.h"

#include <cstring>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"

namespace JEditor {

J::Database mountedDatabase(const J::Text& fileName) {
  JFileHandler* handler = JFileHandler::find();
  if (!handler || fileName.size() == 0) return J::Database();
  for (unsigned int index = 0; index < handler->itemCount(); ++index) {
    auto* item = dynamic_cast<JFileItem*>(handler->item(index).get());
    const J::Database database = item ? item->database() : J::Database();
    if (database.valid() && std::strcmp(database.name(), fileName) == 0) return database;
  }
  return J::Database();
}

}  // namespace JEditor
