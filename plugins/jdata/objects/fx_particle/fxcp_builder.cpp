/*
 * Connects particle classes to the editor: it hands out their tree rows, snapshots, icon and
 * properties dialog, and creates new classes. Constructing the builder registers it. Creation,
 * copying and the check before destruction are delegated to shared helpers, with the
 * particle-specific steps supplied here.
 */
#include "fx_particle/fxcp_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "fx_class/can_destroy_fx_class.h"
#include "fx_particle/fxcp_data.h"
#include "fx_particle/fxc_particle_prop_dlg.h"
#include "fx_particle/fxcp_item.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"
#include "jserver/fx_class.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// A particle: a bright spark with four rays.
const char* const kParticleXpm[] = {
    "16 16 4 1",        "  c None",         ". c #C06010",      "+ c #FFA030",      "@ c #FFF0A0",
    "                ", "       ..       ", "       ++       ", "       ++       ", "      .++.      ",
    "     .+@@+.     ", " .+++@@@@@@+++. ", " .+++@@@@@@+++. ", "     .+@@+.     ", "      .++.      ",
    "       ++       ", "       ++       ", "       ..       ", "                ", "                ",
    "                ",
};

ClassIcon theParticleIcon(kParticleXpm);

// The two steps createAsset needs for this kind: making a class by name in a database, and copying
// the properties. The copy goes through a temporary FXCPData, so a property the snapshot does not
// carry is not copied either.
const AssetKind kFxClassParticleKind = {
    [](const char* name, const J::Database& database) -> J::Object {
      return J::FxClassParticle::create(name, database);
    },
    [](const J::Object& source, const J::Object& made) { FXCPData().copy(source, made); }};

}  // namespace

FXCPBuilder::FXCPBuilder() { registerWithEditor(this); }
FXCPBuilder::~FXCPBuilder() = default;

QString FXCPBuilder::name() { return QStringLiteral("JtFxClassParticle"); }

Utils::Ref<TreeItem> FXCPBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FXCPItem(concept));
}

// Builds the same kind of row as createItem, starting from an object instead of a concept.
Utils::Ref<TreeItem> FXCPBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FXCPItem(object));
}

QString FXCPBuilder::pluralLabel() { return QStringLiteral("FxClassParticles"); }
QString FXCPBuilder::label() { return QStringLiteral("FxClassParticle"); }
const QPixmap* FXCPBuilder::pixmap() { return theParticleIcon.pixmap(); }
bool FXCPBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> FXCPBuilder::createData() { return Utils::Ref<JObjectData>(new FXCPData); }

// Returns one concept or none. The cast goes to the general fx class because the texture is read
// from there; a texture that heavyObject turns down gives an empty list and so no child row.
Utils::Vector<J::Concept> FXCPBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Texture texture = J::FxClass::cast(object).texture();
  if (heavyObject(texture)) concepts.add(J::Concept(texture));
  return concepts;
}

QString FXCPBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FXCPBuilder::classType() { return J::FxClassParticle::classType(); }

// The builder passes itself along with the kind, so the shared routine can handle creation without
// knowing about particles.
J::Object FXCPBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createAsset(this, kFxClassParticleKind, source, parent);
}

// False for every parent type, so no other object's class offers itself as a place to create a
// particle class.
bool FXCPBuilder::canCreateUnder(unsigned int) { return false; }
bool FXCPBuilder::showPropertiesOnCreate() { return true; }

// Both outputs, the affected objects and the reason, are filled by the check shared by the fx
// classes.
bool FXCPBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyFxClass(object, affected, reason);
}

// The cast gives the dialog a particle class handle, and the type label serves as its caption.
JPropsDlg* FXCPBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  return new FXCParticlePropDlg(J::FxClassParticle::cast(object), readOnly, label(), pixmap(), parent, "FXCPPropDlg",
                                modal, {});
}

}  // namespace JEditor
