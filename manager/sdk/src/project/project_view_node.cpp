/*
 * Builds the tree's nodes and carries out their menu commands. A ProjectNode creates one
 * FileTypeNode per handler and one UnknownTypeNode, and these branches stay while it lives; a
 * refresh passes down from it and makes them delete and recreate their file nodes. Commands ask
 * through the prompter where needed, act on the handler or item, tell the file manager or mark the
 * project changed, and the view is refreshed last. A file node is gone after that step, so its
 * commands copy what they need first.
 */
#include "project/project_view_node.h"

#include <QtWidgets/QMenu>

#include "file_manager_impl.h"
#include "jemanager/prompter.h"
#include "project/project_dialogs.h"
#include "project/project_view.h"

namespace JEditor {

namespace {

const QColor kGrey(128, 128, 128);

}  // namespace

ProjectViewNode::ProjectViewNode(QTreeWidget* view, FileManagerImpl& files) : QTreeWidgetItem(view), files_(files) {}

ProjectViewNode::ProjectViewNode(QTreeWidgetItem* parent, FileManagerImpl& files)
    : QTreeWidgetItem(parent), files_(files) {}

ProjectViewNode::~ProjectViewNode() = default;

bool ProjectViewNode::operator<(const QTreeWidgetItem& other) const {
  const auto* node = dynamic_cast<const ProjectViewNode*>(&other);
  return node ? sortKey() < node->sortKey() : QTreeWidgetItem::operator<(other);
}

// Works in the constructors of derived nodes too, because the base constructor has already
// attached the item to the tree. The cast relies on nodes being put into a ProjectView and no
// other tree.
ProjectView* ProjectViewNode::view() const { return static_cast<ProjectView*>(treeWidget()); }

bool ProjectViewNode::projectReadOnly() const { return files_.project() && files_.project()->readOnly(); }

void ProjectViewNode::setGrey(bool grey) { setForeground(0, grey ? QBrush(kGrey) : QBrush()); }

ProjectNode::ProjectNode(QTreeWidget* view, FileManagerImpl& files) : ProjectViewNode(view, files) {
  setIcon(0, this->view()->icon(ProjectView::Icon::Project));
  // No children exist yet, so this sets just the caption and colour; each branch fills itself when
  // it is constructed below.
  refresh();
  for (FileHandler* handler : files.handlers()) {
    auto* type = new FileTypeNode(this, files, handler);
    type->setExpanded(true);
  }
  auto* unknown = new UnknownTypeNode(this, files);
  unknown->setExpanded(true);
  setExpanded(true);
}

void ProjectNode::refresh() {
  Project* project = files_.project();
  if (!project) return;
  const bool readOnly = project->readOnly();
  setText(0, QStringLiteral("Project %1").arg(project->name()) +
                 (readOnly ? QStringLiteral(" (read-only)") : QString()));
  setGrey(readOnly);
  // Branches are updated in place, not added: the handlers are read in the constructor, so a new
  // one shows up when the tree is next built from empty.
  for (int index = 0; index < childCount(); ++index) {
    if (auto* node = dynamic_cast<ProjectViewNode*>(child(index))) node->refresh();
  }
}

void ProjectNode::addMenuItems(QMenu* menu) {
  if (!menu->isEmpty()) menu->addSeparator();
  menu->addAction(QStringLiteral("Properties..."), this, &ProjectNode::onShowProperties);
}

// The view's refresh may replace this node: nothing of it is used after.
void ProjectNode::onShowProperties() {
  ProjectView* tree = view();
  if (Project* project = files_.project()) project->showProperties();
  if (tree) tree->refresh();
}

FileTypeNode::FileTypeNode(QTreeWidgetItem* parent, FileManagerImpl& files, FileHandler* handler)
    : ProjectViewNode(parent, files), handler_(handler) {
  setIcon(0, view()->icon(ProjectView::Icon::FileType));
  setText(0, QStringLiteral("%1 files").arg(handler->description()));
  refresh();
}

void FileTypeNode::refresh() {
  // The nodes are detached before they are deleted. Pointers to the old file nodes are invalid
  // from here on, even when the list of files has not changed.
  qDeleteAll(takeChildren());
  for (unsigned int index = 0; index < handler_->itemCount(); ++index) {
    if (const FileItem::REF item = handler_->item(index)) new FileNode(this, files_, item);
  }
}

void FileTypeNode::addMenuItems(QMenu* menu) {
  if (!menu->isEmpty()) menu->addSeparator();
  const QString description = handler_->description();
  QAction* add =
      menu->addAction(QStringLiteral("Add %1 file(s) to project...").arg(description), this, &FileTypeNode::onAddFiles);
  add->setEnabled(!projectReadOnly());
  menu->addSeparator();
  QAction* create = menu->addAction(QStringLiteral("New %1 file...").arg(description), this, &FileTypeNode::onNewFile);
  create->setEnabled(handler_->canCreate());
}

void FileTypeNode::onAddFiles() { addFiles(true, nullptr); }

void FileTypeNode::onNewFile() { createFile(nullptr); }

FileItem::REF FileTypeNode::createFile(QWidget* parent) {
  if (handler_->extensionCount() == 0) return {};
  ProjectView* tree = view();
  QWidget* owner = parent ? parent : tree;
  QString name;
  if (!ProjectView::chooseNewFileName(handler_, owner, QStringLiteral("Create new file as"), QString(), name)) {
    return {};
  }
  const FileItem::REF item = handler_->addFile(name);
  if (item) {
    Utils::Vector<FileItem*> added;
    added.add(item.get());
    files_.announceFilesAdded(added);
    tree->refresh();
  }
  return item;
}

FileItem::REF FileTypeNode::addFiles(bool several, QWidget* parent) {
  if (handler_->extensionCount() == 0) return {};
  ProjectView* tree = view();
  Prompter::Chooser chooser;
  chooser.kind = several ? Prompter::Kind::OpenFiles : Prompter::Kind::OpenFile;
  chooser.parent = parent ? parent : tree;
  chooser.filter = ProjectView::fileFilter(handler_);
  chooser.name = QStringLiteral("AddFileDialog");
  chooser.caption = several ? QStringLiteral("Add file(s) to project") : QStringLiteral("Add file to project");
  QStringList names = Prompter::current().choose(chooser);
  if (!several && names.size() > 1) names = names.mid(0, 1);
  Utils::Vector<FileItem*> added;
  // added carries bare pointers for the announcement; held keeps a reference to each of those
  // items until the function ends.
  std::vector<FileItem::REF> held;
  for (const QString& name : names) {
    if (!ProjectView::acceptsExtension(handler_, name)) {
      Prompter::information(chooser.parent, QStringLiteral("Illegal file extension"),
                            QStringLiteral("Selected file '%1' has an extension that is not accepted").arg(name));
      continue;
    }
    if (ProjectView::holdsFile(handler_, name)) continue;
    if (const FileItem::REF item = handler_->addReadOnlyFile(name)) {
      held.push_back(item);
      added.add(item.get());
    }
  }
  if (held.empty()) return {};
  files_.announceFilesAdded(added);
  tree->refresh();
  // Exactly one added file is returned: of three names with one refused and one already held, the
  // third comes back, even when several were allowed. Two added files give an empty reference, as
  // does none, so an empty result does not mean that nothing was added.
  return held.size() == 1 ? held.front() : FileItem::REF();
}

FileNode::FileNode(QTreeWidgetItem* parent, FileManagerImpl& files, const FileItem::REF& item)
    : ProjectViewNode(parent, files), item_(item) {
  setIcon(0, view()->icon(ProjectView::Icon::File));
  setText(0, item->displayName());
  setGrey(item->readOnly());
}

void FileNode::remove() {
  // Yes is the default here, unlike in the removal question that comes before. Another answer
  // removes the item without saving it.
  if (item_->shouldSave() &&
      ProjectView::ask(view(), QStringLiteral("Save item ?"),
                       QStringLiteral("Do you want to save %1 before it is removed ?").arg(item_->fileName()), 0, -1)) {
    files_.writeAlone([this] { item_->save(); });
  }
  // item_ still holds a reference, so the item outlives its removal from the handler until the
  // view's refresh deletes this node.
  if (FileHandler* handler = item_->handler()) handler->removeItem(item_);
}

void FileNode::addMenuItems(QMenu* menu) {
  if (item_->canSaveAs()) {
    QAction* saveAs = menu->addAction(QStringLiteral("Save As..."), this, &FileNode::onSaveAs);
    saveAs->setEnabled(!projectReadOnly());
  }
  FileHandler* handler = item_->handler();
  if (handler && handler->isOrdered()) {
    const unsigned int count = handler->itemCount();
    menu->addSeparator();
    QAction* up = menu->addAction(QStringLiteral("Move Up"), this, &FileNode::onMoveUp);
    // The first item cannot go up and the last cannot go down; a single item has both entries
    // disabled. The count test also keeps count - 1 from wrapping round at 0.
    up->setEnabled(count > 0 && handler->item(0).get() != item_.get());
    QAction* down = menu->addAction(QStringLiteral("Move Down"), this, &FileNode::onMoveDown);
    down->setEnabled(count > 0 && handler->item(count - 1).get() != item_.get());
  }
  item_->addMenuItems(menu);
}

// The view's refresh replaces this node: the item and the view are held in locals.
void FileNode::onSaveAs() {
  const FileItem::REF item = item_;
  ProjectView* tree = view();
  QString name;
  if (!ProjectView::chooseNewFileName(item->handler(), tree, QStringLiteral("Save File As"), item->fileName(), name)) {
    return;
  }
  {
    // Text and total come before show, so the first line reported is complete. The inner block
    // closes the dialog before the tree is refreshed.
    ProjectProgressDlgImpl progress;
    progress.setText(QStringLiteral("Saving file "));
    progress.setTotal(1);
    progress.show();
    progress.setCurrent(0);
    progress.setCurrentFileName(name);
    const QMetaObject::Connection connection =
        connect(item.get(), &FileItem::updateProgress, &progress, &ProjectProgressDlgImpl::setCurrentFileProgress);
    // The lambda holds references to locals, so it must have run by the time writeAlone returns.
    // Meanwhile the item's progress signals reach the bar through the connection made above.
    files_.writeAlone([&] { item->saveAs(name); });
    disconnect(connection);
    progress.setCurrentFileProgress(100);
  }
  if (Project* project = files_.project()) project->setChanged(true);
  tree->refresh();
}

// The menu offers the moves just for an item with an ordered handler, so move calls the handler
// without testing for null.
void FileNode::onMoveUp() { move(&FileHandler::moveUp); }

void FileNode::onMoveDown() { move(&FileHandler::moveDown); }

// The view's refresh replaces this node: the item and the view are held in locals.
void FileNode::move(void (FileHandler::*step)(const FileItem::REF&)) {
  const FileItem::REF item = item_;
  ProjectView* tree = view();
  (item->handler()->*step)(item);
  if (Project* project = files_.project()) project->setChanged(true);
  tree->refresh();
}

UnknownTypeNode::UnknownTypeNode(QTreeWidgetItem* parent, FileManagerImpl& files) : ProjectViewNode(parent, files) {
  setText(0, QStringLiteral("Unknown/missing files"));
  setIcon(0, view()->icon(ProjectView::Icon::FileType));
  refresh();
}

void UnknownTypeNode::refresh() {
  qDeleteAll(takeChildren());
  for (const QString& name : files_.unsettledFiles()) new UnknownFileNode(this, files_, name);
}

UnknownFileNode::UnknownFileNode(QTreeWidgetItem* parent, FileManagerImpl& files, const QString& fullName)
    : ProjectViewNode(parent, files), fullName_(fullName) {
  setIcon(0, view()->icon(ProjectView::Icon::MissingFile));
  QString shown = fullName;
  // The label is the last part of the name: "maps\old\a.x" shows as "a.x". Without a separator
  // lastIndexOf gives -1, so mid starts at 0 and keeps the whole name.
  shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
  setText(0, shown.mid(shown.lastIndexOf(QLatin1Char('/')) + 1));
}

// Uses the name as it was listed, backslashes included, because files in different folders can
// share the shortened label.
void UnknownFileNode::remove() { files_.removeUnsettledFile(fullName_); }

}  // namespace JEditor
