// A file of the scene-data file handler: an engine database, opened through a working copy in the temporary
// folder, or a JML file, read into a working database of its own.
#pragma once

#include "jejwidgets/export.h"
#include "jemanager/file_handler.h"
#include "jserver/database.h"

namespace JEditor {

class JEJWIDGETS_API JFileItem : public FileItem {
  Q_OBJECT

 public:
  enum Kind { DatabaseFile = 0, JmlFile = 1 };

  JFileItem();
  ~JFileItem() override;

  // The item's database; an invalid handle while the file is not open.
  virtual J::Database database() = 0;
  // DatabaseFile or JmlFile.
  virtual int kind() = 0;
  int fileKind() { return kind(); }
};

}  // namespace JEditor
