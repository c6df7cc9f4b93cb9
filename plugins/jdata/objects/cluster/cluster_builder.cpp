/*
 * Connects the cluster class to the editor by creating its rows, snapshot data and properties
 * dialog, and by answering the editor's questions about the class. Constructing the builder
 * registers it, after which it can be found by its name. It keeps no state of its own, so each
 * request gets a newly made object or a fixed answer.
 */
#include "cluster/cluster_builder.h"

#include "cluster/cluster_data.h"
#include "cluster/cluster_icons.h"
#include "cluster/cluster_item.h"
#include "cluster/cluster_prop_dlg.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/cluster_instance.h"

namespace JEditor {

ClusterBuilder::ClusterBuilder() { registerWithEditor(this); }
ClusterBuilder::~ClusterBuilder() = default;

// The key of the class among the builders, not a text for the user; label and pluralLabel supply
// those.
QString ClusterBuilder::name() { return QStringLiteral("JtCluster"); }

Utils::Ref<TreeItem> ClusterBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new ClusterItem(concept));
}

Utils::Ref<TreeItem> ClusterBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new ClusterItem(object));
}

QString ClusterBuilder::pluralLabel() { return QStringLiteral("Clusters"); }
QString ClusterBuilder::label() { return QStringLiteral("Cluster"); }
const QPixmap* ClusterBuilder::pixmap() { return clusterIcon(); }
bool ClusterBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> ClusterBuilder::createData() { return Utils::Ref<JObjectData>(new ClusterData); }
// Stays empty so that the transforms are not listed twice, since ClusterItem makes their rows
// itself.
Utils::Vector<J::Concept> ClusterBuilder::children(const J::Object&) { return Utils::Vector<J::Concept>(); }
unsigned int ClusterBuilder::classType() { return J::Cluster::classType(); }

// An empty reference means there is nothing to draw for the cluster as a whole, whatever the type
// asked for.
Utils::Ref<Visualiser> ClusterBuilder::createVisualiser(VisType, Visualisee&) { return Utils::Ref<Visualiser>(); }

// The class types are compared for equality, so a class derived from one of these two is not
// accepted by itself.
bool ClusterBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  return instanceClassType == J::ClusterInstance::classType() || instanceClassType == J::Instance::classType();
}

JPropsDlg* ClusterBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                  bool readOnly) {
  return new ClusterPropDlg(J::Cluster::cast(object), readOnly, label(), pixmap(), parent, "ClusterPropDlg", modal,
                            {});
}

}  // namespace JEditor
