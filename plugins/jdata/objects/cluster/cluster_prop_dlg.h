// The properties dialog of a cluster: the geometry tabs (Object, Capabilities, Instances, Box) and
// "Transforms", the cluster's transforms relative to their parents or to the cluster.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/cluster.h"

namespace JEditor {

class ClusterTransformPPImpl;

class ClusterPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  ClusterPropDlg(const J::Cluster& cluster, bool readOnly, const QString& caption, const QPixmap* icon,
                 QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~ClusterPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Cluster cluster_;
  ClusterTransformPPImpl* transforms_;
};

}  // namespace JEditor
