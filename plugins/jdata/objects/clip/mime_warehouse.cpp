/*
 * Presents one MIME type as a tree node whose rows are set from outside. ClipWarehouse creates it,
 * adds it to the tree and then calls showClips with the clips of that type, again on each later
 * rebuild. The node has no list of its own and keeps only its type, the builder and its tree
 * position.
 */
#include "clip/mime_warehouse.h"

#include <QtGui/QColor>
#include <QtWidgets/QTreeWidgetItem>

#include "clip/clip_builder.h"
#include "common/warehouse_rows.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"

namespace JEditor {

MimeWarehouse::MimeWarehouse(ClipBuilder& builder, const QString& mimeType)
    : builder_(&builder), mimeType_(mimeType) {}
MimeWarehouse::~MimeWarehouse() = default;

void MimeWarehouse::showClips(const std::vector<J::Concept>& clips) {
  // A null node_ makes the cast give null as well, so a call before the node is in the tree has no
  // effect.
  if (auto* shown = dynamic_cast<TreeNode*>(node_)) syncWarehouseRows(*shown, *builder_, clips);
}

QString MimeWarehouse::text() { return mimeType_; }
QString MimeWarehouse::typeText() { return QString(); }
QString MimeWarehouse::columnText(int) { return QString(); }

QString MimeWarehouse::toolTip() {
  return QStringLiteral("Clips of mime type %1. Expand to see individual objects.").arg(mimeType_);
}

QPixmap* MimeWarehouse::pixmap() { return const_cast<QPixmap*>(builder_->pixmap()); }
QColor MimeWarehouse::textColour() { return QColor(0, 0, 0); }
// Empty because the parent's populate has already supplied the rows; for the same reason
// rebuildOnOpen below answers false.
void MimeWarehouse::populate() {}
bool MimeWarehouse::allowOpen(bool) { return true; }
bool MimeWarehouse::rebuildOnOpen() { return false; }
bool MimeWarehouse::expandable() { return true; }
void MimeWarehouse::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* MimeWarehouse::node() { return node_; }
void MimeWarehouse::returnPressed() {}
Utils::Ref<RefHolder> MimeWarehouse::contextMenu(QMenu*) { return RefHolder::create(this); }
bool MimeWarehouse::readOnly() { return false; }

}  // namespace JEditor
