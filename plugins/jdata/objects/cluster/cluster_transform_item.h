// The tree row of one transform of a cluster, addressed by its index: its text names the transform's design
// name and the animation markups on it; it lists its sub-transforms and attached geometries. Below a cluster
// instance's row its menu marks or unmarks the transform (or its sub-tree) of that cluster instance.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tree_item.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"

namespace JEditor {

class ClusterTransformItem : public QObject, public TreeItem {
  Q_OBJECT

 public:
  ClusterTransformItem(const J::Cluster& cluster, unsigned int index);
  ~ClusterTransformItem() override;

  QString text() override;
  QString typeText() override;
  QString columnText(int index) override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  void populate() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  // Empty without a cluster instance above the row.
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

  unsigned int index() const { return index_; }
  const J::Cluster& cluster() const { return cluster_; }
  // The cluster instance of the nearest cluster instance row above; an empty handle when there is none.
  J::ClusterInstance clusterInstance();

 public slots:
  void onVisualise();
  void onVisualiseHierarchy();
  void onUnvisualise();
  void onUnvisualiseHierarchy();

 private:
  void setMarked(bool on, bool tree);

  QTreeWidgetItem* node_ = nullptr;
  J::Cluster cluster_;
  unsigned int index_;
  QString name_;
  QString markup_;
};

// Marks or unmarks the transform of the cluster instance: its marker, and a box and the own marks of each of
// its geometries; with `tree`, the same for every transform below it.
void markTransform(bool on, const J::ClusterInstance& instance, unsigned int index, bool tree);

}  // namespace JEditor
