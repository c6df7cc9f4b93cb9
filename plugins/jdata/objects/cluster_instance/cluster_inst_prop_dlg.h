// The properties dialog of a cluster instance: the instance tabs (Object, Scene Graph, Capabilities, Box),
// "Transforms" (the cluster's transforms, also relative to the world) and, when the cluster is animated,
// "Animations". It re-reads only for changes of its own cluster instance made elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"

namespace JEditor {

class Anim2PPImpl;
class ClusterTransformPPImpl;

class ClusterInstPropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  ClusterInstPropDlg(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                     unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                     QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~ClusterInstPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object clusterInstance_;
  ClusterTransformPPImpl* transforms_;
  // Null when the cluster is not animated.
  Anim2PPImpl* animations_ = nullptr;
};

}  // namespace JEditor
