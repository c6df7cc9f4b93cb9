// The tree of the project dock: the open project, its file types with their files and the files it could not
// settle, with the context menus that add, create, save under a new name, reorder and remove them. The file
// manager's createFileInProject and addFileToProject run its New and Add.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidget>

#include <memory>

#include "jemanager/export.h"
#include "jemanager/file_handler.h"

class QMenu;

namespace JEditor {

class FileManagerImpl;
class FileTypeNode;
class ProjectViewNode;

class JEMANAGER_API ProjectView : public QTreeWidget {
  Q_OBJECT

 public:
  enum class Icon { Project, FileType, File, MissingFile };

  ProjectView(FileManagerImpl& files, QWidget* parent);
  ~ProjectView() override;

  // Empty without a project; the handlers' branches even when they have no files.
  FileItem::REF createFile(FileHandler* handler, QWidget* parent);
  FileItem::REF addFiles(FileHandler* handler, bool several, QWidget* parent);

  // The context menu of a node as it would run; the node is remembered for its Remove entry.
  std::unique_ptr<QMenu> contextMenu(ProjectViewNode* node);
  const QIcon& icon(Icon kind) const { return icons_[static_cast<int>(kind)]; }

  // Asks for the name of a new file of the handler's type; false when cancelled or refused.
  static bool chooseNewFileName(FileHandler* handler, QWidget* parent, const QString& caption,
                                const QString& startName, QString& name);
  // A question with the buttons "&Yes" and "&No"; true for "&Yes".
  static bool ask(QWidget* parent, const QString& caption, const QString& text, int defaultButton, int escapeButton);
  // "Maps files (*.a *.b)" for a handler described as Maps with the extensions a and b.
  static QString fileFilter(FileHandler* handler);
  // Whether an item of the handler has the file name, compared in lower case.
  static bool holdsFile(FileHandler* handler, const QString& fileName);
  // Whether the name's last extension, in lower case, is one of the handler's.
  static bool acceptsExtension(FileHandler* handler, const QString& fileName);

 public slots:
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void onReturnPressed(QTreeWidgetItem* item);
  void onDoubleClicked(QTreeWidgetItem* item);
  void onContextMenuRequested(QTreeWidgetItem* item, const QPoint& point, int column);
  void onRemoveItem();

 private:
  FileTypeNode* typeNode(FileHandler* handler) const;

  FileManagerImpl& files_;
  QPointer<ProjectViewNode> node_;
  QIcon icons_[4];
};

}  // namespace JEditor
