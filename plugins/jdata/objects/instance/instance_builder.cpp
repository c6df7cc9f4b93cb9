/*
 * Gives the editor its handling of plain instances: their tree rows, property snapshots,
 * visualisers and dialogs, and their creation, copying and deletion. New instances, whether made
 * under a group or at a picked point, end in the shared creation functions, which receive the list
 * of geometry builders on offer and makeInstance as the engine call. A copy is made here instead,
 * because its geometry and group come from the source and only its name and database are asked
 * for.
 */
#include "instance/instance_builder.h"

#include "common/class_icon.h"
#include "instance/instance_creation.h"
#include "instance/instance_data.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_item.h"
#include "instance/instance_prop_dlg.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// An instance: a box standing on its group's node.
const char* const kInstanceXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #EFBF4F",
    "                ",
    "     ......     ",
    "    .++++..     ",
    "   .++++.+.     ",
    "  ......++.     ",
    "  .++++.++.     ",
    "  .++++.+.      ",
    "  .++++..       ",
    "  ......        ",
    "     ..         ",
    "     ..         ",
    "    ....        ",
    "    .++.        ",
    "    .++.        ",
    "    ....        ",
    "                ",
};

ClassIcon theInstanceIcon(kInstanceXpm);

// Matches the MakeInstance signature, so the shared creation functions can call the engine without
// knowing which kind they make.
J::Instance makeInstance(const char* name, const J::Geom& geom, const J::Group& group, const J::Database& database) {
  return J::Instance::create(name, geom, group, database);
}

}  // namespace

// The builder hands itself over while still under construction, so a virtual call made during
// registration reaches this class's versions, not those of a derived class.
InstanceBuilder::InstanceBuilder() { registerWithEditor(this); }
InstanceBuilder::~InstanceBuilder() = default;

// Not the text shown to the user: label() and pluralLabel() return that, and the strings differ,
// so one cannot stand in for the other.
QString InstanceBuilder::name() { return QStringLiteral("JtBody"); }

Utils::Ref<TreeItem> InstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new InstanceItem(concept));
}

Utils::Ref<TreeItem> InstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new InstanceItem(object));
}

QString InstanceBuilder::pluralLabel() { return QStringLiteral("Instances"); }
QString InstanceBuilder::label() { return QStringLiteral("Instance"); }
const QPixmap* InstanceBuilder::pixmap() { return theInstanceIcon.pixmap(); }
bool InstanceBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> InstanceBuilder::createData() { return Utils::Ref<JObjectData>(new InstanceData); }
QString InstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int InstanceBuilder::classType() { return J::Instance::classType(); }

Utils::Ref<Visualiser> InstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

// Of the scene-graph page's option bits only kGroupChangeable is given. With that value
// InstanceHierPPImpl lets the user move the instance to another group, but refuses a null group
// and keeps the geometry widgets disabled.
JPropsDlg* InstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                   bool readOnly) {
  return new InstancePropDlg(J::Instance::cast(object), geomBuildersFor(J::Instance::classType()),
                             InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                             "InstancePropDlg", modal, {});
}

// Without a source this is a plain creation under the parent with every geometry type on offer.
// With one, the copy shares the source's geometry and goes into the source's group; the parent is
// passed only to the prompt. An invalid object means that the user cancelled or the engine
// refused.
J::Object InstanceBuilder::createObject(const J::Object& source, const J::Object& parent) {
  if (!source.valid()) return createInstanceInGroup(J::Group::cast(parent), 0);
  // The prompt starts from the source's name and writes the user's choice back into the same
  // variable.
  QString name = QString::fromUtf8(static_cast<const char*>(source.name()));
  J::Database database;
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  J::Instance made;
  {
    // The inner block ends the busy mark before the tool is told of the change.
    BusyMark busy;
    const J::Instance original = J::Instance::cast(source);
    made = J::Instance::create(name.toUtf8().constData(), original.geom(), original.group(), database);
    // The create call takes only name, geometry, group and database, so the source's other
    // settings are brought over through a temporary snapshot, and only onto a valid copy.
    if (made.valid()) InstanceData().copy(source, made);
  }
  if (!made.valid()) return J::Object();
  // The tool is told of the group, not of the copy, since it is the group that has gained a child.
  if (JData* tool = getJData()) tool->onObjectChanged(made.group());
  return made;
}

bool InstanceBuilder::canCreateUnder(unsigned int parentClassType) { return isGroupClass(parentClassType); }
bool InstanceBuilder::showPropertiesOnCreate() { return false; }

bool InstanceBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

void InstanceBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

J::Object InstanceBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return createGroupAndInstance(pick, group, 0);
}

// Class type 0 stands for no preference and gives every geometry builder registered for instances.
// Another type gives a list of one, or an empty list when no builder handles it.
Utils::Vector<JObjectItemBuilder*> InstanceBuilder::allowedGeomBuilders(unsigned int geomClassType) {
  if (geomClassType == 0) return geomBuildersFor(J::Instance::classType());
  Utils::Vector<JObjectItemBuilder*> one;
  if (JObjectItemBuilder* builder = findObjectItemBuilder(geomClassType)) one.add(builder);
  return one;
}

J::Object InstanceBuilder::createInstanceInGroup(const J::Group& group, unsigned int geomClassType) {
  // The qualification is needed: inside the class the plain name finds this two-argument member
  // first and hides the free function.
  return JEditor::createInstanceInGroup(this, allowedGeomBuilders(geomClassType), group, &makeInstance);
}

J::Object InstanceBuilder::createGroupAndInstance(const J::RayInfo& pick, const J::Group& group,
                                                  unsigned int geomClassType) {
  return JEditor::createGroupAndInstance(this, allowedGeomBuilders(geomClassType), pick, group, &makeInstance,
                                         "Create Instance");
}

}  // namespace JEditor
