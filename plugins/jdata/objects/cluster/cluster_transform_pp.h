// The form of the transforms page of the cluster and cluster-instance dialogs: the transform chosen in a
// combo box, the frame of reference (world, local or cluster) as radio buttons of the group "bgRelative_"
// with the ids 0, 1 and 2, and the chosen transform's position, orientation as Euler angles and as a
// quaternion, scale and matrix, each number in a label of its own. Widgets and texts only.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_cluster_transform_pp.h"

namespace JEditor {

class ClusterTransformPP : public QWidget, public Ui_ClusterTransformPP {
  Q_OBJECT

 public:
  ClusterTransformPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
