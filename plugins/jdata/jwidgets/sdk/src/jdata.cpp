/*
 * Supplies the default behaviour of the scene-data service, so an implementation overrides what it
 * supports. Many defaults are inert: queries return empty handles, null or a fixed answer, and
 * several setters do nothing. The others forward: instance flags and zone environments go straight
 * to the engine object, and shorter overloads fill in arguments for fuller ones. Name and children
 * notifications both pass through onObjectChanged, so overriding that one handles all three.
 */
#include "jejwidgets/jdata.h"

#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "registry.h"

namespace JEditor {

JData::JData() = default;
JData::~JData() = default;

Utils::Ref<JData> JData::find() { return findTool<JData>(kToolKey); }

Utils::Ref<JObjectHelper> JData::createHelper(const J::Concept&) { return {}; }
Utils::Ref<JObjectHelper> JData::createConceptHelper(const J::Object&) { return {}; }

QWidget* JData::showProperties(const J::Object&, QWidget*, bool) { return nullptr; }

QWidget* JData::showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool,
                               bool modal) {
  // The unnamed flag is dropped here, so an override that needs it must replace this five-argument
  // form.
  return showProperties(classType, object, parent, modal);
}

J::Object JData::createObject(const QString& className, QWidget* parent) {
  // The two empty handles and the false stand for the arguments this short form does not ask for.
  return createObject(className, J::Object(), J::Object(), parent, false);
}

bool JData::deleteObject(const J::Object&, int, int) { return false; }
bool JData::canDelete(const J::Object&) { return false; }

void JData::suggestName(QString& name, QWidget*, JObjectItemBuilder* builder) {
  // Without a builder there is no class to name, and the caller's text stays as it was.
  if (builder) name = suggestName(builder->classType());
}

void JData::setVisibility(const J::Object&, bool, unsigned int) {}
bool JData::isHidden(const J::Object&) { return false; }
bool JData::isDisabled(const J::Instance& instance) { return instance.disabled(); }
bool JData::isIntersectable(const J::Instance& instance) { return instance.intersectable(); }
// The setter runs on a temporary copy, because the parameter is a const reference;
// setIntersectable and setEnvironment do the same.
void JData::setDisabled(const J::Instance& instance, bool on) { J::Instance(instance).setDisabled(on); }
void JData::setIntersectable(const J::Instance& instance, bool on) { J::Instance(instance).setIntersectable(on); }
// The answer stays true whatever setLoadThrough is given, as that default stores nothing.
bool JData::isLoadThrough(const J::PortalInstance&) { return true; }
void JData::setLoadThrough(const J::PortalInstance&, bool) {}
void JData::setInstancesFlag(const J::Geom&, int, bool) {}
void JData::markChanged(const J::Object&) {}
void JData::resetInstanceBoxes(const J::Geom&) {}
void JData::findGeomInstances(Utils::Vector<J::Object>&, const J::Geom&, const J::Object&, bool) {}
bool JData::isReadOnly(const J::Object&) { return false; }
J::Environment JData::environment(const J::Zone& zone) { return zone.environment(); }

unsigned int JData::setEnvironment(const J::Zone& zone, const J::Environment& environment) {
  return J::Zone(zone).setEnvironment(environment);
}

J::Instance JData::getOrCreateInstance(const Utils::Vector<J::Object>&, const Utils::Vector<J::Object>&,
                                       const J::Object&) {
  return {};
}

void JData::onObjectLifetime(const J::Object& object, bool created) { emit objectLifetime(object, created); }
void JData::onNameChanged(const J::Object& object) { onObjectChanged(object); }
void JData::onChildrenChanged(const J::Object& object) { onObjectChanged(object); }
void JData::locateEntityInstance(GameDev::EntityInstance*) {}

}  // namespace JEditor
