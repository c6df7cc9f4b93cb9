// The database file a new engine object goes into: a combo of the scene-data handler's writable files, by
// their display names, with the full name of the chosen one as its tooltip. With one file or none there is
// nothing to choose and the combo is disabled.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>

#include "jejwidgets/export.h"
#include "jejwidgets/j_file_item.h"
#include "jserver/database.h"
#include "jutils/object.h"
#include "jutils/vector.h"

namespace Ui {
class DatabasePRW;
}

class JEJWIDGETS_API DatabasePR : public QWidget {
  Q_OBJECT

 public:
  explicit DatabasePR(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~DatabasePR() override;

  // Lists the writable files, JML files only when asked; the first becomes current.
  void fill(bool includeJml);
  void fillDatabasesOnly() { fill(false); }
  // Makes the file of the database current; with no such file the current one stays.
  void setDatabase(const J::Database& database);
  // The current file's database; a null handle when nothing is listed.
  J::Database database() const;
  bool validate() { return true; }

 protected slots:
  virtual void onDBActivated(int index);

 private:
  std::unique_ptr<Ui::DatabasePRW> form_;
  Utils::Vector<Utils::Ref<JEditor::JFileItem>> items_;
};
