// The scene-data file handler ("vesk/core/filehandler", "vesk/core/jdata"): the engine databases (".j") and
// JML files (".jml") of the project, databases loading before JML files.
#pragma once

#include "jejwidgets/export.h"
#include "jejwidgets/j_file_item.h"
#include "jemanager/file_handler.h"
#include "jserver/database.h"
#include "jutils/vector.h"

namespace JEditor {

class JEJWIDGETS_API JFileHandler : public FileHandler {
  Q_OBJECT

 public:
  static constexpr const char kHandlerName[] = "vesk/core/jdata";

  // The scene-data file handler of the running editor, or null when it is not registered.
  static JFileHandler* find();

  JFileHandler();
  ~JFileHandler() override;

  // The items that are not read-only, in the handler's order.
  virtual Utils::Vector<Utils::Ref<JFileItem>> writableFiles() = 0;
  Utils::Vector<Utils::Ref<JFileItem>> writableItems() { return writableFiles(); }
  Utils::Vector<Utils::Ref<JFileItem>> writableFileItems() { return writableFiles(); }
  // The item that holds the database, or none.
  virtual Utils::Ref<JFileItem> itemForDatabase(const J::Database& database) = 0;
  // Marks every open file of the database changed.
  virtual void markDatabaseChanged(const J::Database& database);
};

}  // namespace JEditor
