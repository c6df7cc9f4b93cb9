/*
 * Adds the transforms page to the geometry dialog and forwards changes of the cluster to it.
 */
#include "cluster/cluster_prop_dlg.h"

#include "cluster/cluster_transform_pp_impl.h"

namespace JEditor {

ClusterPropDlg::ClusterPropDlg(const J::Cluster& cluster, bool readOnly, const QString& caption, const QPixmap* icon,
                               QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(cluster, readOnly, caption, icon, parent, name, modal, flags), cluster_(cluster) {
  setHelpPage("J_Data/cluster.html");
  // The empty object handle means there is no cluster instance, so the page disables its "World"
  // button.
  transforms_ = new ClusterTransformPPImpl(cluster_, J::Object(), readOnly, nullptr, "ClusterTransformPPImpl",
                                           Qt::WindowFlags());
  addTab(transforms_, QStringLiteral("&Transforms"));
}

ClusterPropDlg::~ClusterPropDlg() = default;

void ClusterPropDlg::onObjectChanged(const J::Object& object) {
  // Other objects' changes stop here; otherwise they would refill the page and throw the user back
  // to the first transform.
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  transforms_->onObjectChanged();
}

}  // namespace JEditor
