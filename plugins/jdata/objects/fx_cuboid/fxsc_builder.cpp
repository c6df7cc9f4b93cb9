/*
 * Answers the editor's questions about cuboid fx sources and decides what a creation request
 * produces. Requests that place a cuboid in the scene are passed on to the fx instance builder
 * together with this class type, and the others go to createAsset with the two functions of the
 * cuboid's asset kind. Rows, snapshots and visualisers are made anew on each call and handed over
 * in counted references.
 */
#include "fx_cuboid/fxsc_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "fx_cuboid/fxsc_data.h"
#include "fx_cuboid/fxsc_item.h"
#include "fx_cuboid/fxsc_prop_dlg.h"
#include "fx_cuboid/fxsc_visualiser.h"
#include "fx_instance/fx_instance_builder.h"
#include "geom/can_destroy_geom.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"
#include "jserver/fx_instance.h"
#include "jserver/fx_source.h"

namespace JEditor {

namespace {

// A cuboid: a dotted box with a spark above it.
const char* const kCuboidXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #FF8000",
    "       ++       ",
    "      ++++      ",
    "       ++       ",
    "                ",
    "   . . . . . .  ",
    "  .         ..  ",
    " . . . . . . .  ",
    " .          ..  ",
    "               .",
    " .          ..  ",
    "               .",
    " .          ..  ",
    "               .",
    " .          .   ",
    "  . . . . . .   ",
    "                ",
};

ClassIcon theCuboidIcon(kCuboidXpm);

// What createAsset needs to know of this class: how to make a bare cuboid of a given name in a
// database, and how to carry the properties of one over to another, which goes through a temporary
// snapshot.
const AssetKind kFxSourceCuboidKind = {
    [](const char* name, const J::Database& database) -> J::Object {
      return J::FxSourceCuboid::create(name, database);
    },
    [](const J::Object& source, const J::Object& made) { FXSCData().copy(source, made); }};

}  // namespace

// Registering passes a pointer to this object, so the builder has to live as long as the editor
// may call it.
FXSCBuilder::FXSCBuilder() { registerWithEditor(this); }
FXSCBuilder::~FXSCBuilder() = default;

QString FXSCBuilder::name() { return QStringLiteral("JtFxSourceCuboid"); }

Utils::Ref<TreeItem> FXSCBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FXSCItem(concept));
}

Utils::Ref<TreeItem> FXSCBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FXSCItem(object));
}

QString FXSCBuilder::pluralLabel() { return QStringLiteral("FxSourceCuboids"); }
QString FXSCBuilder::label() { return QStringLiteral("FxSourceCuboid"); }
const QPixmap* FXSCBuilder::pixmap() { return theCuboidIcon.pixmap(); }
bool FXSCBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> FXSCBuilder::createData() { return Utils::Ref<JObjectData>(new FXSCData); }

// The list has one entry at most, because a cuboid refers to a single sequence.
Utils::Vector<J::Concept> FXSCBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::FxClassSequence sequence = J::FxSourceCuboid::cast(object).fxClassSequence();
  if (heavyObject(sequence)) concepts.add(J::Concept(sequence));
  return concepts;
}

QString FXSCBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FXSCBuilder::classType() { return J::FxSourceCuboid::classType(); }

Utils::Ref<Visualiser> FXSCBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  return Utils::Ref<Visualiser>(new FXSCVisualiser(type, &visualisee));
}

// The creation entry under a group hands back an fx instance, whose properties are not a cuboid's.
JPropsDlg* FXSCBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  const J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(object);
  if (!cuboid.valid()) return nullptr;
  return new FXSCuboidPropDlg(cuboid, readOnly, label(), pixmap(), parent, "FXSCPropDlg", modal, {});
}

J::Object FXSCBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // A valid source outweighs the parent: with one, even a request under a group goes on to
  // createAsset. Without one, a group gets an fx instance, and another parent or none leads to a
  // new cuboid. The parent's type is asked only after its validity is known.
  if (!source.valid() && parent.valid() && parent.type() == J::Group::classType()) {
    return FXInstanceBuilder::instance().createFxInstanceInGroup(J::Group::cast(parent), classType());
  }
  return createAsset(this, kFxSourceCuboidKind, source, parent);
}

// A group is the one parent accepted, which is why createPrefix can ignore its argument: what is
// made there is an instance.
bool FXSCBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Group::classType(); }
QString FXSCBuilder::createPrefix(unsigned int) { return QStringLiteral("instance of "); }
bool FXSCBuilder::showPropertiesOnCreate() { return true; }

bool FXSCBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyGeom(object, affected, reason);
}

void FXSCBuilder::prepareDestroy(const J::Object&) {}

// Wider than what creation makes: createObject and createAtPickPoint ask for an fx instance, yet a
// plain instance may refer to a cuboid too.
bool FXSCBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  return instanceClassType == J::FxInstance::classType() || instanceClassType == J::Instance::classType();
}

// The class type tells the shared builder which kind of source the new instance is for.
J::Object FXSCBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return FXInstanceBuilder::instance().createFxGroupAndInstance(pick, group, classType());
}

QString FXSCBuilder::pickPointPrefix() { return QStringLiteral("instance of "); }

}  // namespace JEditor
