// The "Transforms" page of the cluster and cluster-instance dialogs, which only displays: the cluster's
// transforms, each listed with its design name and the animation markups on it, and the chosen transform's
// position, orientation, scale and matrix relative to its parent transform ("Local"), to the cluster
// ("Cluster") or, for a cluster instance, to the world ("World"). The scale is always the transform's own.
#pragma once

#include "cluster/cluster_transform_pp.h"
#include "jserver/cluster.h"

namespace JEditor {

class ClusterTransformPPImpl : public ClusterTransformPP {
  Q_OBJECT

 public:
  // `instance` is the cluster instance, or an empty handle in the cluster's own dialog. The page edits
  // nothing, so the read-only flag changes nothing.
  ClusterTransformPPImpl(const J::Cluster& cluster, const J::Object& instance, bool readOnly, QWidget* parent,
                         const char* name, Qt::WindowFlags flags);
  ~ClusterTransformPPImpl() override;

 public slots:
  // Rebuilds the list, makes the first transform current and shows it in the chosen frame of reference.
  virtual void onObjectChanged();

 protected slots:
  void onTransformActivated(int index);
  void onRBChanged(int id);

 private:
  void fillTransformList();
  void showCurrentTransform();
  void clearValues();

  J::Cluster cluster_;
  J::Object instance_;
  // Set while the list is rebuilt: the change slots do nothing meanwhile.
  bool filling_ = false;
};

}  // namespace JEditor
