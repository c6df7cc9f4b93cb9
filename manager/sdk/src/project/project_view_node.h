// The entries of the project view: the project, one branch per file type with the project's files of that type,
// and the branch of the files the project could not settle. Each kind knows its text, whether it may be
// removed, what Return and a double click do and what its context menu offers.
#pragma once

#include <QtCore/QObject>
#include <QtWidgets/QTreeWidgetItem>

#include "jemanager/export.h"
#include "jemanager/file_handler.h"

class QMenu;

namespace JEditor {

class FileManagerImpl;
class ProjectView;

class JEMANAGER_API ProjectViewNode : public QObject, public QTreeWidgetItem {
  Q_OBJECT

 public:
  ~ProjectViewNode() override;

  virtual bool canRemove() = 0;
  virtual void remove() {}
  virtual void returnPressed() {}
  virtual void doubleClicked() {}
  virtual void addMenuItems(QMenu*) {}
  virtual void refresh() {}

  bool operator<(const QTreeWidgetItem& other) const override;

 protected:
  ProjectViewNode(QTreeWidget* view, FileManagerImpl& files);
  ProjectViewNode(QTreeWidgetItem* parent, FileManagerImpl& files);

  // What the view sorts the node by: its text unless the kind says otherwise.
  virtual QString sortKey() const { return text(0); }
  ProjectView* view() const;
  bool projectReadOnly() const;
  void setGrey(bool grey);

  FileManagerImpl& files_;
};

class JEMANAGER_API ProjectNode : public ProjectViewNode {
  Q_OBJECT

 public:
  // Makes the branches of every file handler and of the unsettled files, all opened.
  ProjectNode(QTreeWidget* view, FileManagerImpl& files);
  bool canRemove() override { return false; }
  void returnPressed() override { onShowProperties(); }
  void addMenuItems(QMenu* menu) override;
  void refresh() override;

 protected slots:
  void onShowProperties();
};

class JEMANAGER_API FileTypeNode : public ProjectViewNode {
  Q_OBJECT

 public:
  FileTypeNode(QTreeWidgetItem* parent, FileManagerImpl& files, FileHandler* handler);
  bool canRemove() override { return false; }
  void addMenuItems(QMenu* menu) override;
  void refresh() override;

  FileHandler* handler() const { return handler_; }
  // The project view's New and Add of a file of this type; a null parent is the view.
  FileItem::REF createFile(QWidget* parent);
  FileItem::REF addFiles(bool several, QWidget* parent);

 protected slots:
  void onAddFiles();
  void onNewFile();

 private:
  FileHandler* handler_;
};

class JEMANAGER_API FileNode : public ProjectViewNode {
  Q_OBJECT

 public:
  FileNode(QTreeWidgetItem* parent, FileManagerImpl& files, const FileItem::REF& item);
  bool canRemove() override { return item_->canRemove(); }
  // Offers to save the item's changes first.
  void remove() override;
  void returnPressed() override { item_->returnPressed(); }
  void doubleClicked() override { item_->doubleClicked(); }
  void addMenuItems(QMenu* menu) override;

  const FileItem::REF& item() const { return item_; }

 protected:
  QString sortKey() const override { return item_->sortText(); }

 private slots:
  void onSaveAs();
  void onMoveUp();
  void onMoveDown();

 private:
  void move(void (FileHandler::*step)(const FileItem::REF&));

  FileItem::REF item_;
};

class JEMANAGER_API UnknownTypeNode : public ProjectViewNode {
  Q_OBJECT

 public:
  UnknownTypeNode(QTreeWidgetItem* parent, FileManagerImpl& files);
  bool canRemove() override { return false; }
  void refresh() override;
};

class JEMANAGER_API UnknownFileNode : public ProjectViewNode {
  Q_OBJECT

 public:
  UnknownFileNode(QTreeWidgetItem* parent, FileManagerImpl& files, const QString& fullName);
  bool canRemove() override { return true; }
  void remove() override;

 private:
  QString fullName_;
};

}  // namespace JEditor
