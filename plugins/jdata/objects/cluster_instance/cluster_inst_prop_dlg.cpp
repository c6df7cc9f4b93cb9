/*
 * Extends the instance properties dialog with pages for a cluster's transforms and animations. The
 * constructor first reads the cluster and whether it is animated, then adds the tabs according to
 * the answer. Later changes arrive through onObjectChanged(), which filters them, lets the base
 * class react and then refreshes the transforms page.
 */
#include "cluster_instance/cluster_inst_prop_dlg.h"

#include "cluster/cluster_transform_pp_impl.h"
#include "common/anim2_pp_impl.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/cluster_instance.h"

namespace JEditor {

ClusterInstPropDlg::ClusterInstPropDlg(const J::Object& instance,
                                       const Utils::Vector<JObjectItemBuilder*>& geomBuilders, unsigned int options,
                                       bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                                       const char* name, bool modal, Qt::WindowFlags flags)
    : InstancePropDlg(instance, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      clusterInstance_(instance) {
  setHelpPage("J_Data/clusterinstance.html");
  const J::ClusterInstance clusterInstance = J::ClusterInstance::cast(instance);
  J::Cluster cluster;
  bool animated = false;
  {
    // The busy mark covers just these reads and ends before the pages are built.
    BusyMark busy;
    cluster = J::Cluster::cast(clusterInstance.geom());
    animated = JAnimHelpers2::animatedCluster(clusterInstance);
  }
  transforms_ = new ClusterTransformPPImpl(cluster, clusterInstance_, readOnly, nullptr, "ClusterTransformPPImpl",
                                           Qt::WindowFlags());
  addTab(transforms_, QStringLiteral("&Transforms"));
  // The transforms tab is already in place here, so a cluster without animation gets that one
  // alone and animations_ stays null.
  if (!animated) return;
  animations_ = new Anim2PPImpl(clusterInstance_, readOnly, nullptr, "CIAnimPPImpl", Qt::WindowFlags());
  addTab(animations_, QStringLiteral("&Animations"));
}

ClusterInstPropDlg::~ClusterInstPropDlg() = default;

void ClusterInstPropDlg::onObjectChanged(const J::Object& object) {
  // The test comes before the base call, so a change that does not pass it refreshes nothing. The
  // transforms page is refreshed here because this class added it.
  if (!isOwnChange(object)) return;
  InstancePropDlg::onObjectChanged(object);
  transforms_->onObjectChanged();
}

}  // namespace JEditor
