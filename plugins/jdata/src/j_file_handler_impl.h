// The scene-data file handler: engine databases (".j") and JML files (".jml") in the project, databases
// loading first. A file is open at most once, since all its items would share one database; items that
// cannot be opened are refused, which leaves the file unsettled in the project. The handler passes on its
// items' file operations, a close announced while the item's database is still open.
#pragma once

#include <vector>

#include "j_file_item_impl.h"
#include "jejwidgets/j_file_handler.h"

namespace JEditor {

class JFileHandlerImpl : public JFileHandler {
  Q_OBJECT

 public:
  // The plug-in's one handler.
  static JFileHandlerImpl& instance();

  JFileHandlerImpl();
  ~JFileHandlerImpl() override;

  // Whether another item than `except` has the file.
  bool isOpen(const QString& fileName, const FileItem* except = nullptr) const;

  QString name() override;
  QString description() override;
  unsigned int extensionCount() override;
  QString extension(unsigned int i) override;
  FileItem::REF addReadOnlyFile(const QString& fileName) override;
  // The bag's "access" says "read" for a read-only file; a read-write one says "read-modify-create".
  FileItem::REF loadItem(const QString& fileName, const Utils::Ref<PropertyBag>& data) override;
  void closeAll() override;
  void removeItem(const FileItem::REF& item) override;
  unsigned int itemCount() override;
  FileItem::REF item(unsigned int i) override;
  void reserved(void* unused) override;
  bool canCreate() override;
  // A database from the base database file, any other name an empty JML document.
  FileItem::REF addFile(const QString& fileName) override;
  bool isOrdered() override;
  void moveUp(const FileItem::REF& item) override;
  void moveDown(const FileItem::REF& item) override;
  // Databases (extension "j") before the other files.
  int compareFiles(const char* nameA, PropertyBag* dataA, const char* nameB, PropertyBag* dataB) override;
  unsigned int dependencyCount() override;
  QString dependency(unsigned int i) override;

  Utils::Vector<Utils::Ref<JFileItem>> writableFiles() override;
  Utils::Ref<JFileItem> itemForDatabase(const J::Database& database) override;
  void markDatabaseChanged(const J::Database& database) override;

 private:
  // The item of the file, opened and added; none when it is open already or cannot be opened.
  FileItem::REF open(const QString& fileName, bool readOnly);

  std::vector<Utils::Ref<JFileItemImpl>> items_;
};

}  // namespace JEditor
