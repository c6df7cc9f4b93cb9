/*
 * Connects fx instances to the editor: rows, snapshots, visualisers, dialogs, creation and
 * deletion. Most of the work goes to helpers shared with other instances, which receive this
 * builder, the source builders to choose from and a callback that makes the engine object. Copying
 * is done here instead: prerequisites first, then creation, then the snapshot copy, and last the
 * announcement of the group.
 */
#include "fx_instance/fx_instance_builder.h"

#include "common/class_icon.h"
#include "fx_instance/fx_instance_data.h"
#include "fx_instance/fx_instance_item.h"
#include "fx_instance/fx_instance_prop_dlg.h"
#include "instance/instance_creation.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// An fx instance: sparks rising from a node.
const char* const kFxInstanceXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #FF8000",
    "                ",
    "   +    +   +   ",
    "     +    +     ",
    "  +    ++    +  ",
    "    +  ++  +    ",
    "      ++++      ",
    "   +  ++++  +   ",
    "      ++++      ",
    "       ..       ",
    "       ..       ",
    "       ..       ",
    "     ......     ",
    "     .    .     ",
    "     .    .     ",
    "     ......     ",
    "                ",
};

ClassIcon theFxInstanceIcon(kFxInstanceXpm);

void showGroupChanged(const J::Group& group) {
  // Without the JData tool the change simply goes unannounced.
  if (JData* tool = getJData()) tool->onObjectChanged(group);
}

// The engine's fx instance of the chosen source.
J::Instance makeFxInstance(const char* name, const J::Geom& geom, const J::Group& group, const J::Database& database) {
  // The shared creation helpers call this back with a plain geom; the cast to an fx source happens
  // here, so the helpers need not know the class.
  return J::FxInstance::create(name, J::FxSource::cast(geom), group, database);
}

}  // namespace

FXInstanceBuilder::FXInstanceBuilder() { registerWithEditor(this); }
FXInstanceBuilder::~FXInstanceBuilder() = default;

QString FXInstanceBuilder::name() { return QStringLiteral("JtFxInstance"); }

Utils::Ref<TreeItem> FXInstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FXInstanceItem(concept));
}

// Despite the name this takes an object, while createItem takes the concept; each picks the
// matching row constructor.
Utils::Ref<TreeItem> FXInstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FXInstanceItem(object));
}

QString FXInstanceBuilder::pluralLabel() { return QStringLiteral("FxInstances"); }
QString FXInstanceBuilder::label() { return QStringLiteral("FxInstance"); }
const QPixmap* FXInstanceBuilder::pixmap() { return theFxInstanceIcon.pixmap(); }
bool FXInstanceBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> FXInstanceBuilder::createData() { return Utils::Ref<JObjectData>(new FXInstanceData); }
QString FXInstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FXInstanceBuilder::classType() { return J::FxInstance::classType(); }

Utils::Ref<Visualiser> FXInstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  // Fx instances have no visualiser class of their own and use the general instance one.
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

JPropsDlg* FXInstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                     bool readOnly) {
  // The 0 offers the builders of each class an fx instance can show, not just that of the present
  // source.
  return new FXInstancePropDlg(J::FxInstance::cast(object), allowedGeomBuilders(0),
                               InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                               "FXInstancePropDlg", modal, {});
}

J::Object FXInstanceBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // An invalid source means a new instance, not a copy; parent must then be a group, and 0 leaves
  // the class of source open.
  if (!source.valid()) return createFxInstanceInGroup(J::Group::cast(parent), 0);
  // The source's name is the starting value for the prerequisites step, which also gets the
  // database to fill; when it returns false, nothing is created.
  QString name = QString::fromUtf8(static_cast<const char*>(source.name()));
  J::Database database;
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  J::FxInstance made;
  {
    // The mark lasts only for this block, so it is gone before the group change is announced
    // below.
    BusyMark busy;
    const J::FxInstance original = J::FxInstance::cast(source);
    // The group is the source's own; parent serves only the prerequisites step above.
    made = J::FxInstance::create(name.toUtf8().constData(), original.fxSource(), original.group(), database);
    // Creation takes just name, fx source, group and database; the snapshot then carries over the
    // remaining properties, such as the rate override.
    if (made.valid()) FXInstanceData().copy(source, made);
  }
  if (!made.valid()) return J::Object();
  // The group is announced rather than the new instance, since it is the group's contents that
  // changed.
  showGroupChanged(made.group());
  return made;
}

bool FXInstanceBuilder::canCreateUnder(unsigned int) { return false; }
bool FXInstanceBuilder::showPropertiesOnCreate() { return false; }

bool FXInstanceBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  // The answer, the affected objects and the reason all come from the shared instance helper, so
  // fx instances add no conditions of their own.
  return canDestroyInstance(object, affected, reason);
}

void FXInstanceBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

Utils::Vector<JObjectItemBuilder*> FXInstanceBuilder::allowedGeomBuilders(unsigned int geomClassType) {
  // 0 stands for no particular class and gives the builders of all classes that fx instances show.
  if (geomClassType == 0) return geomBuildersFor(J::FxInstance::classType());
  Utils::Vector<JObjectItemBuilder*> one;
  // A class without a registered builder gives an empty list, otherwise the list holds exactly one
  // builder.
  if (JObjectItemBuilder* builder = findObjectItemBuilder(geomClassType)) one.add(builder);
  return one;
}

J::Object FXInstanceBuilder::createFxInstanceInGroup(const J::Group& group, unsigned int geomClassType) {
  // The list decides which sources are offered: one builder for a given class, or all of them for
  // 0.
  return createInstanceInGroup(this, allowedGeomBuilders(geomClassType), group, makeFxInstance);
}

J::Object FXInstanceBuilder::createFxGroupAndInstance(const J::RayInfo& pick, const J::Group& group,
                                                      unsigned int geomClassType) {
  // Unlike creation in an existing group, this also passes the pick and a label for the operation.
  return createGroupAndInstance(this, allowedGeomBuilders(geomClassType), pick, group, makeFxInstance,
                                "Create FxInstance");
}

}  // namespace JEditor
