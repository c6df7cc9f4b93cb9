/*
 * Gives the editor what it needs to show, make, copy and destroy environments. The users of an
 * environment are found by scanning the zones, whose assignments are read and set through the
 * scene-data tool, so that creation, the check before destruction and the release agree. Creation
 * runs from the user's answer through making and copying to the assignment. For destruction,
 * canDestroy only reports the zones and prepareDestroy changes them.
 */
#include "environment/env_builder.h"

#include <vector>

#include "common/class_icon.h"
#include "environment/env_data.h"
#include "environment/env_item.h"
#include "environment/env_prop_dlg.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jserver/audio_effect.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"
#include "jserver/simple_sound.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// An environment: a sky with its sun above green ground.
const char* const kEnvironmentXpm[] = {
    "16 16 16 1",       "  c #2050C0",      ". c #2858C8",      "+ c #3060D0",      "@ c #FFC020",
    "# c #3868D8",      "$ c #FFE040",      "% c #4070E0",      "& c #4878E8",      "* c #5080F0",
    "= c #6090F0",      "- c #70A0F8",      "; c #80B0FF",      "> c #90C0FF",      ", c #A0D0FF",
    "' c #4F8F2F",      ") c #2F6F0F",      "                ", "................", "++++++++++@@@@++",
    "##########@$$@##", "%%%%%%%%%%@$$@%%", "&&&&&&&&&&@@@@&&", "****************", "================",
    "----------------", ";;;;;;;;;;;;;;;;", ">>>>>>>>>>>>>>>>", ",,,,,,,,,,,,,,,,", "''''''''''''''''",
    "''''''''''''''''", "))))))))))))))))", "))))))))))))))))",
};

ClassIcon theEnvironmentIcon(kEnvironmentXpm);

// Passes over an invalid object, so children can hand in each part without testing whether the
// environment has it.
void addStored(Utils::Vector<J::Concept>& concepts, const J::Object& object) {
  if (object.valid() && object.isPersistent()) concepts.add(J::Concept(object));
}

// The tool answers when there is one, because assignments are also made through it; the zone's own
// value serves only without it.
J::Environment environmentOf(const J::Zone& zone) {
  JData* tool = getJData();
  return tool ? tool->environment(zone) : zone.environment();
}

// Every zone of the open databases whose environment, as the scene-data tool shows it, is this one.
std::vector<J::Zone> zonesUsing(const J::Environment& environment) {
  std::vector<J::Zone> users;
  // Without this an invalid environment could compare equal to that of a zone that has none, and
  // such zones would be listed as users.
  if (!environment.valid()) return users;
  BusyMark busy;
  for (J::ObjectIterator zones = J::ObjectIterator::create(J::Zone::classType()); zones.valid(); zones.next()) {
    const J::Zone zone = J::Zone::cast(zones.current());
    if (zone.valid() && environmentOf(zone) == environment) users.push_back(zone);
  }
  return users;
}

}  // namespace

EnvBuilder::EnvBuilder() { registerWithEditor(this); }
EnvBuilder::~EnvBuilder() = default;

QString EnvBuilder::name() { return QStringLiteral("JtEnvironment"); }

Utils::Ref<TreeItem> EnvBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new EnvItem(concept));
}

Utils::Ref<TreeItem> EnvBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new EnvItem(object));
}

QString EnvBuilder::pluralLabel() { return QStringLiteral("Environments"); }
QString EnvBuilder::label() { return QStringLiteral("Environment"); }
const QPixmap* EnvBuilder::pixmap() { return theEnvironmentIcon.pixmap(); }
bool EnvBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> EnvBuilder::createData() { return Utils::Ref<JObjectData>(new EnvData); }

// An object that is not an environment fails the cast and gives an empty list. The order of the
// three additions is the order of the result.
Utils::Vector<J::Concept> EnvBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Environment environment = J::Environment::cast(object);
  if (!environment.valid()) return concepts;
  addStored(concepts, environment.skyBox());
  addStored(concepts, environment.audioEffect());
  addStored(concepts, environment.ambientSound());
  return concepts;
}

QString EnvBuilder::detailText(const J::Object&) { return QString(); }
unsigned int EnvBuilder::classType() { return J::Environment::classType(); }

J::Object EnvBuilder::createObject(const J::Object& source, const J::Object& parent) {
  QString name;
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
  } else if (JData* tool = getJData()) {
    name = tool->suggestName(classType());
  }
  J::Database database;
  // The suggested name goes in and the confirmed one comes back in the same variable, together
  // with the database. Cancelling returns without a message, unlike a refusal by the engine
  // further down.
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  BusyMark busy;
  const J::Environment made = J::Environment::create(name.toUtf8().constData(), database);
  if (!made.valid()) {
    Prompter::information(nullptr, QStringLiteral("Cannot create object"),
                          QStringLiteral("An error occurred while creating the object"));
    return J::Object();
  }
  // Copied before the assignment below, so that the zone receives an environment that already has
  // its settings.
  if (source.valid()) EnvData().copy(source, made);
  // A parent that is not a zone gives an invalid zone here; the environment is still made and
  // returned, but assigned to nothing.
  const J::Zone zone = J::Zone::cast(parent);
  if (JData* tool = getJData(); tool && zone.valid()) tool->setEnvironment(zone, made);
  return made;
}

// Compares for the exact type, so a class derived from the zone class would not be accepted as a
// parent.
bool EnvBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Zone::classType(); }
bool EnvBuilder::showPropertiesOnCreate() { return true; }

// Changes nothing, so the user can still back out after seeing the affected zones; as it does not
// refuse, the reason is left untouched.
bool EnvBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const std::vector<J::Zone> users = zonesUsing(J::Environment::cast(object));
  for (const J::Zone& zone : users) affected.add(zone);
  return true;
}

// The zones let go of it first, so that none keeps a reference to an environment that is gone.
void EnvBuilder::prepareDestroy(const J::Object& object) {
  JData* tool = getJData();
  if (!tool) return;
  // The scan has finished and its result is a separate list by the time the first zone is changed,
  // so clearing the environments cannot disturb the iteration over the zones or hide a later user.
  for (const J::Zone& zone : zonesUsing(J::Environment::cast(object))) tool->setEnvironment(zone, J::Environment());
}

JPropsDlg* EnvBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  // Caption and icon are the builder's own label and pixmap, so the dialog and the tree describe
  // an environment alike.
  return new EnvPropDlg(J::Environment::cast(object), readOnly, label(), pixmap(), parent, "EnvPropDlg", modal,
                        {});
}

}  // namespace JEditor
