/*
 * Shows the open project as a tree and turns clicks, keys and menu choices into calls on its
 * nodes, which do the work on the handlers and the file manager. refresh is the hub: it empties
 * the tree without a project, builds a ProjectNode the first time and afterwards has the existing
 * one update itself. Since that rebuilds the file nodes, node_, the target of the Remove entry, is
 * a QPointer and is cleared there. The static functions hold the name checks and questions that
 * the nodes share.
 */
#include "project/project_view.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

#include "file_manager_impl.h"
#include "jemanager/mgr_utils.h"
#include "jemanager/prompter.h"
#include "project/project_view_node.h"

namespace JEditor {

namespace {

// The view's own icons: a folder-like tab for the project and for file types, a page for a file, a struck-out
// page for a missing one.
QIcon drawIcon(ProjectView::Icon kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(40, 40, 40));
  switch (kind) {
    case ProjectView::Icon::Project:
      painter.setBrush(QColor(32, 64, 128));
      painter.drawRect(1, 3, 13, 10);
      break;
    case ProjectView::Icon::FileType:
      painter.setBrush(QColor(224, 176, 64));
      painter.drawRect(1, 4, 13, 9);
      painter.drawRect(1, 2, 5, 2);
      break;
    case ProjectView::Icon::File:
      painter.setBrush(Qt::white);
      painter.drawRect(3, 1, 9, 13);
      break;
    case ProjectView::Icon::MissingFile:
      painter.setBrush(QColor(232, 232, 232));
      painter.drawRect(3, 1, 9, 13);
      // The pen changes after the page is drawn, so the outline stays thin and dark and just the
      // stroke is thick and red.
      painter.setPen(QPen(QColor(176, 0, 0), 2));
      painter.drawLine(2, 2, 13, 13);
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

bool ProjectView::ask(QWidget* parent, const QString& caption, const QString& text, int defaultButton,
                      int escapeButton) {
  Prompter::Message message;
  message.kind = Prompter::Kind::Question;
  message.parent = parent;
  message.caption = caption;
  message.text = text;
  message.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  message.defaultButton = defaultButton;
  message.escapeButton = escapeButton;
  // The answer is the index of the button, so "&Yes" has to stay first; a default or escape value
  // of 1 means "&No".
  return Prompter::current().message(message) == 0;
}

namespace {

QString lastExtension(const QString& name) { return QFileInfo(name).suffix().toLower(); }

}  // namespace

ProjectView::ProjectView(FileManagerImpl& files, QWidget* parent) : QTreeWidget(parent), files_(files) {
  setObjectName(QStringLiteral("ProjectView"));
  setColumnCount(1);
  setHeaderLabels({QString()});
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  header()->setSortIndicatorShown(false);
  setRootIsDecorated(true);
  setAllColumnsShowFocus(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Each icon is stored at the index of its Icon value; a fifth kind needs a larger icons_, a
  // higher bound here and a case in drawIcon. They must exist before the first node is built, as
  // nodes fetch theirs in the constructor.
  for (int kind = 0; kind < 4; ++kind) icons_[kind] = drawIcon(static_cast<Icon>(kind));
  connect(this, &QTreeWidget::itemDoubleClicked, this, &ProjectView::onDoubleClicked);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    onContextMenuRequested(itemAt(point), viewport()->mapToGlobal(point), columnAt(point.x()));
  });
}

ProjectView::~ProjectView() = default;

void ProjectView::refresh() {
  // The file nodes are deleted below, so a menu's remembered target is dropped first.
  node_ = nullptr;
  if (!files_.project()) {
    clear();
    return;
  }
  if (auto* project = dynamic_cast<ProjectNode*>(topLevelItem(0))) {
    project->refresh();
    return;
  }
  new ProjectNode(this, files_);
}

void ProjectView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    onReturnPressed(currentItem());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void ProjectView::onReturnPressed(QTreeWidgetItem* item) {
  if (auto* node = dynamic_cast<ProjectViewNode*>(item)) node->returnPressed();
}

void ProjectView::onDoubleClicked(QTreeWidgetItem* item) {
  if (auto* node = dynamic_cast<ProjectViewNode*>(item)) node->doubleClicked();
}

std::unique_ptr<QMenu> ProjectView::contextMenu(ProjectViewNode* node) {
  node_ = node;
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("ProjectItemCtxMenu"));
  // Remove goes in first, so the project and type nodes find the menu non-empty and set their own
  // entries off with a separator.
  QAction* remove = menu->addAction(QStringLiteral("Remove from project"), this, &ProjectView::onRemoveItem);
  Project* project = files_.project();
  remove->setEnabled(project && !project->readOnly() && node->canRemove());
  node->addMenuItems(menu.get());
  return menu;
}

void ProjectView::onContextMenuRequested(QTreeWidgetItem* item, const QPoint& point, int) {
  auto* node = dynamic_cast<ProjectViewNode*>(item);
  if (!node) return;
  const std::unique_ptr<QMenu> menu = contextMenu(node);
  menu->exec(point);
}

void ProjectView::onRemoveItem() {
  if (!node_) return;
  // Other events can run while the question is open, and a refresh among them may delete the node,
  // so node_ is tested again after the answer. No is both the default and the escape answer.
  if (!ask(this, QStringLiteral("Remove item ?"), QStringLiteral("Are you sure you want to remove this item?"), 1,
           1) ||
      !node_) {
    node_ = nullptr;
    return;
  }
  // Order matters: the node does its removal while it still exists, then the removal is announced,
  // and refresh comes last because it deletes the file nodes.
  ProjectViewNode* node = node_;
  node_ = nullptr;
  node->remove();
  files_.announceFileRemoved();
  refresh();
}

FileTypeNode* ProjectView::typeNode(FileHandler* handler) const {
  for (int top = 0; top < topLevelItemCount(); ++top) {
    QTreeWidgetItem* project = topLevelItem(top);
    for (int child = 0; child < project->childCount(); ++child) {
      auto* type = dynamic_cast<FileTypeNode*>(project->child(child));
      if (type && type->handler() == handler) return type;
    }
  }
  return nullptr;
}

FileItem::REF ProjectView::createFile(FileHandler* handler, QWidget* parent) {
  // Null without a project, as the tree then has no branches, and the caller gets an empty
  // reference.
  FileTypeNode* type = typeNode(handler);
  return type ? type->createFile(parent) : FileItem::REF();
}

FileItem::REF ProjectView::addFiles(FileHandler* handler, bool several, QWidget* parent) {
  FileTypeNode* type = typeNode(handler);
  return type ? type->addFiles(several, parent) : FileItem::REF();
}

bool ProjectView::chooseNewFileName(FileHandler* handler, QWidget* parent, const QString& caption,
                                    const QString& startName, QString& name) {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::SaveFile;
  chooser.parent = parent;
  chooser.start = startName;
  chooser.filter = fileFilter(handler);
  chooser.name = caption;
  chooser.caption = caption;
  const QStringList chosen = Prompter::current().choose(chooser);
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  QString candidate = chosen.first();
  // A single extension leaves no doubt, so the name goes through makeNameValid instead of being
  // refused. With several, say a and b, "x.B" passes and "x.c" is refused.
  if (handler->extensionCount() == 1) {
    MgrUtils::makeNameValid(candidate, handler->extension(0));
  } else if (!acceptsExtension(handler, candidate)) {
    Prompter::information(parent, QStringLiteral("Illegal file extension"),
                          QStringLiteral("Selected file '%1' has an extension that is not accepted").arg(candidate));
    return false;
  }
  // Tested once the name has its final form, which makeNameValid may have altered. Save As offers
  // the item's present name, and keeping it unchanged counts as a duplicate too.
  if (holdsFile(handler, candidate)) {
    Prompter::information(parent, QStringLiteral("Duplicate filename"),
                          QStringLiteral("A file is already attached with name %1").arg(candidate));
    return false;
  }
  if (QFileInfo::exists(candidate) &&
      !ask(parent, QStringLiteral("Overwrite file ?"),
           QStringLiteral("The file %1 already exists. Do you want to overwrite it ?").arg(candidate), 1, 1)) {
    return false;
  }
  // The caller's string is written on success alone; each refusal above leaves it as it was.
  name = candidate;
  return true;
}

QString ProjectView::fileFilter(FileHandler* handler) {
  QStringList patterns;
  for (unsigned int index = 0; index < handler->extensionCount(); ++index) {
    patterns.append(QStringLiteral("*.") + handler->extension(index));
  }
  return QStringLiteral("%1 files (%2)").arg(handler->description(), patterns.join(QLatin1Char(' ')));
}

bool ProjectView::holdsFile(FileHandler* handler, const QString& fileName) {
  const QString lower = fileName.toLower();
  for (unsigned int index = 0; index < handler->itemCount(); ++index) {
    const FileItem::REF item = handler->item(index);
    // A null item is stepped over. The whole path is compared, so the same file name in another
    // folder is not a duplicate.
    if (item && item->fileName().toLower() == lower) return true;
  }
  return false;
}

bool ProjectView::acceptsExtension(FileHandler* handler, const QString& fileName) {
  const QString extension = lastExtension(fileName);
  for (unsigned int index = 0; index < handler->extensionCount(); ++index) {
    if (handler->extension(index).toLower() == extension) return true;
  }
  return false;
}

}  // namespace JEditor
