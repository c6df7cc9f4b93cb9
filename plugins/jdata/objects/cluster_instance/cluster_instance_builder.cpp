/*
 * Provides the editor with what it needs for cluster instances: tree items, icon, properties
 * dialog, visualiser, creation, copying and preparation for destruction. Much of the work goes to
 * helpers shared by instances, with makeClusterInstance() passed in as the step that makes the
 * object. Destruction has an extra step here, because marks can be set on single transforms of an
 * instance and on the geometries attached to them, and these are switched off one by one.
 */
#include "cluster_instance/cluster_instance_builder.h"

#include "cluster_instance/cluster_inst_prop_dlg.h"
#include "cluster_instance/cluster_instance_data.h"
#include "cluster_instance/cluster_instance_item.h"
#include "common/class_icon.h"
#include "instance/instance_creation.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// A cluster instance: a small tree of boxes on its group's node.
const char* const kClusterInstanceXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #4FBFEF",
    "      ....      ",
    "      .++.      ",
    "      ....      ",
    "       ..       ",
    "   ..........   ",
    "   .        .   ",
    " .....    ..... ",
    " .+++.    .+++. ",
    " .....    ..... ",
    "       ..       ",
    "       ..       ",
    "      ....      ",
    "      .++.      ",
    "      .++.      ",
    "      ....      ",
    "                ",
};

ClassIcon theClusterInstanceIcon(kClusterInstanceXpm);

// Takes a general J::Geom so that the shared creation helpers can call it through a function
// pointer; the cast to a cluster happens here.
J::Instance makeClusterInstance(const char* name, const J::Geom& geom, const J::Group& group,
                                const J::Database& database) {
  return J::ClusterInstance::create(name, J::Cluster::cast(geom), group, database);
}

// Switches marks off without asking whether they are on. For each of the two types it clears the
// transform's own mark, then the box and the mark of each attached geometry. A transform with
// three valid geometries takes 2 * (1 + 3 * 2) = 14 calls.
void unmarkTransform(VisManager& marks, const J::ClusterInstance& instance, J::TransformIterator& at) {
  // The marks are addressed by instance and transform index together, so other instances of the
  // same cluster keep theirs.
  const unsigned int index = at.index();
  const J::List geoms = at.geoms();
  for (VisType type : {0, 1}) {
    marks.visualise(false, type, instance, index);
    for (unsigned int entry = 0; entry < geoms.size(); ++entry) {
      const J::Geom geom = J::Geom::cast(geoms.at(entry));
      // Only invalid entries are skipped. Geometries that are not persistent are unmarked too,
      // although attachedGeoms() leaves them out of the tree rows.
      if (!geom.valid()) continue;
      marks.visualiseGeomBox(false, type, geom, instance, index);
      marks.visualise(false, type, geom, instance, index);
    }
  }
}

}  // namespace

void unmarkClusterTransforms(const J::ClusterInstance& instance) {
  VisManager* marks = getVisManager();
  const J::Cluster cluster = J::Cluster::cast(instance.geom());
  // Without a visualisation manager or a valid cluster there is nothing to unmark, and the busy
  // mark is not shown.
  if (!marks || !cluster.valid()) return;
  BusyMark busy;
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next()) unmarkTransform(*marks, instance, at);
}

ClusterInstanceBuilder::ClusterInstanceBuilder() { registerWithEditor(this); }
ClusterInstanceBuilder::~ClusterInstanceBuilder() = default;

QString ClusterInstanceBuilder::name() { return QStringLiteral("JtClusterInstance"); }

Utils::Ref<TreeItem> ClusterInstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new ClusterInstanceItem(concept));
}

Utils::Ref<TreeItem> ClusterInstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new ClusterInstanceItem(object));
}

QString ClusterInstanceBuilder::pluralLabel() { return QStringLiteral("ClusterInstances"); }
QString ClusterInstanceBuilder::label() { return QStringLiteral("ClusterInstance"); }
const QPixmap* ClusterInstanceBuilder::pixmap() { return theClusterInstanceIcon.pixmap(); }
bool ClusterInstanceBuilder::isAsset() { return false; }

Utils::Ref<JObjectData> ClusterInstanceBuilder::createData() {
  return Utils::Ref<JObjectData>(new ClusterInstanceData);
}

QString ClusterInstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int ClusterInstanceBuilder::classType() { return J::ClusterInstance::classType(); }

// The same visualiser class serves each type; the type is simply passed on to it.
Utils::Ref<Visualiser> ClusterInstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

JPropsDlg* ClusterInstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                          bool readOnly) {
  // The dialog is offered all geometry builders that suit a cluster instance, and the option lets
  // the user change the group.
  return new ClusterInstPropDlg(J::ClusterInstance::cast(object), geomBuildersFor(J::ClusterInstance::classType()),
                                InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                                "ClusterInstancePropDlg", modal, {});
}

// Works in two ways. Without a valid source it creates a new instance under the parent, with 0
// meaning that no single geometry class is asked for. With a source it makes a copy. An invalid
// object is returned when the prerequisites are not met or creation fails.
J::Object ClusterInstanceBuilder::createObject(const J::Object& source, const J::Object& parent) {
  if (!source.valid()) return createClusterInstanceInGroup(J::Group::cast(parent), 0);
  QString name = QString::fromUtf8(static_cast<const char*>(source.name()));
  J::Database database;
  // The name starts as the source's, and the database starts empty; both are passed by reference
  // and used for the creation below. On false, nothing has been created yet.
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  J::ClusterInstance made;
  {
    BusyMark busy;
    const J::ClusterInstance original = J::ClusterInstance::cast(source);
    // The new instance refers to the same cluster as the source, so the geometry is not
    // duplicated. It goes into the source's own group; the parent is used only for the
    // prerequisites above.
    made = J::ClusterInstance::create(name.toUtf8().constData(), J::Cluster::cast(original.geom()),
                                      original.group(), database);
    // The remaining data is copied before the change is announced below, so whoever reacts finds a
    // finished instance.
    if (made.valid()) ClusterInstanceData().copy(source, made);
  }
  if (!made.valid()) return J::Object();
  // The group is reported as changed, since it is the group that gained a member. Without the tool
  // the copy is still returned.
  if (JData* tool = getJData()) tool->onObjectChanged(made.group());
  return made;
}

bool ClusterInstanceBuilder::canCreateUnder(unsigned int parentClassType) { return isGroupClass(parentClassType); }
bool ClusterInstanceBuilder::showPropertiesOnCreate() { return false; }

bool ClusterInstanceBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected,
                                        QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

// Must run while the instance is still valid, because its transforms are reached through its
// cluster. The shared preparation comes first, then the marks of the transforms, which are cleared
// only if the object really is a cluster instance.
void ClusterInstanceBuilder::prepareDestroy(const J::Object& object) {
  prepareDestroyInstance(object);
  const J::ClusterInstance instance = J::ClusterInstance::cast(object);
  if (instance.valid()) unmarkClusterTransforms(instance);
}

// The 0 again leaves the choice of geometry class open.
J::Object ClusterInstanceBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return createClusterGroupAndInstance(pick, group, 0);
}

// Zero stands for every geometry builder that suits a cluster instance. Any other class type gives
// a list of one, or an empty list when no builder is found for it.
Utils::Vector<JObjectItemBuilder*> ClusterInstanceBuilder::allowedGeomBuilders(unsigned int geomClassType) {
  if (geomClassType == 0) return geomBuildersFor(J::ClusterInstance::classType());
  Utils::Vector<JObjectItemBuilder*> one;
  if (JObjectItemBuilder* builder = findObjectItemBuilder(geomClassType)) one.add(builder);
  return one;
}

J::Object ClusterInstanceBuilder::createClusterInstanceInGroup(const J::Group& group, unsigned int geomClassType) {
  return createInstanceInGroup(this, allowedGeomBuilders(geomClassType), group, &makeClusterInstance);
}

// Differs from createClusterInstanceInGroup() in that the helper also makes a group and takes the
// pick. The builders allowed and the function that makes the instance are chosen in the same way
// for both.
J::Object ClusterInstanceBuilder::createClusterGroupAndInstance(const J::RayInfo& pick, const J::Group& group,
                                                                unsigned int geomClassType) {
  return createGroupAndInstance(this, allowedGeomBuilders(geomClassType), pick, group, &makeClusterInstance,
                                "Create ClusterInstance");
}

}  // namespace JEditor
