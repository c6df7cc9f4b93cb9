#include "fx_particle/fxcp_builder.h"

#include "common/class_icon.h"
#include "fx_class/can_destroy_fx_class.h"
#include "fx_particle/fxcp_data.h"
#include "fx_particle/fxcp_item.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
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

}  // namespace

FXCPBuilder::FXCPBuilder() { registerWithEditor(this); }
FXCPBuilder::~FXCPBuilder() = default;

QString FXCPBuilder::name() { return QStringLiteral("JtFxClassParticle"); }

Utils::Ref<TreeItem> FXCPBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FXCPItem(concept));
}

Utils::Ref<TreeItem> FXCPBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FXCPItem(object));
}

QString FXCPBuilder::pluralLabel() { return QStringLiteral("FxClassParticles"); }
QString FXCPBuilder::label() { return QStringLiteral("FxClassParticle"); }
const QPixmap* FXCPBuilder::pixmap() { return theParticleIcon.pixmap(); }
bool FXCPBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> FXCPBuilder::createData() { return Utils::Ref<JObjectData>(new FXCPData); }

Utils::Vector<J::Concept> FXCPBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Texture texture = J::FxClass::cast(object).texture();
  if (heavyObject(texture)) concepts.add(J::Concept(texture));
  return concepts;
}

QString FXCPBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FXCPBuilder::classType() { return J::FxClassParticle::classType(); }

J::Object FXCPBuilder::createObject(const J::Object& source, const J::Object& parent) {
  QString name;
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
  } else if (JData* tool = getJData()) {
    name = tool->suggestName(classType());
  }
  J::Database database;
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  BusyMark busy;
  const J::FxClassParticle made = J::FxClassParticle::create(name.toUtf8().constData(), database);
  if (made.valid() && source.valid()) FXCPData().copy(source, made);
  return made;
}

bool FXCPBuilder::canCreateUnder(unsigned int) { return false; }
bool FXCPBuilder::showPropertiesOnCreate() { return true; }

bool FXCPBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyFxClass(object, affected, reason);
}

JPropsDlg* FXCPBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  return new JPropsDlg(J::FxClassParticle::cast(object), readOnly, label(), pixmap(), parent, "FXCPPropDlg", modal, {});
}

}  // namespace JEditor
