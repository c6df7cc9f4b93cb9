/*
 * Supplies shared behaviour for instance builders: listing an instance's geometry as its child,
 * deciding whether an instance may be destroyed, clearing up before it goes, and finding builders
 * of geometry it can place. The file, data, controller and mark services are looked up when
 * needed, and each may be absent. canDestroyInstance() only answers, while
 * prepareDestroyInstance() changes state.
 */
#include "jejwidgets/instance_builder_base.h"

#include <QtCore/QFileInfo>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jewidgets/markup.h"
#include "registry.h"

namespace JEditor {

namespace {

Utils::Ref<JFileItem> fileItemOf(const J::Database& database) {
  JFileHandler* files = getJFileHandler();
  return files ? files->itemForDatabase(database) : Utils::Ref<JFileItem>();
}

// Compares the suffix without regard to case, so part.J counts and part.jml does not.
bool isJFile(const Utils::Ref<JFileItem>& item) {
  return QFileInfo(item->fileName()).suffix().toLower() == QLatin1String("j");
}

}  // namespace

InstanceBuilderBase::InstanceBuilderBase() = default;
InstanceBuilderBase::~InstanceBuilderBase() = default;

Utils::Vector<J::Concept> InstanceBuilderBase::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Geom geom = J::Instance::cast(object).geom();
  // A geometry that fails heavyObject() is left out, which gives an empty list.
  if (heavyObject(geom)) concepts.add(J::Concept(geom));
  return concepts;
}

// Refuses an invalid instance, and one whose J file differs from its group's when the group's J
// file is read-only. For example, an instance in a.j under a group in read-only b.j is refused,
// while the same pair in one file is allowed here. A file that cannot be found does not block.
bool InstanceBuilderBase::canDestroyInstance(const J::Object& object, Utils::Vector<J::Object>&, QString& reason) {
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) {
    reason = QStringLiteral("Software error: not an instance.");
    return false;
  }
  JData* tool = getJData();
  if (!tool) return true;
  const J::Database own = tool->database(instance);
  const J::Database above = tool->database(instance.group());
  if (own == above) return true;
  const Utils::Ref<JFileItem> ownFile = fileItemOf(own);
  const Utils::Ref<JFileItem> groupFile = fileItemOf(above);
  if (!ownFile || !groupFile) return true;
  if (isJFile(ownFile) && isJFile(groupFile) && groupFile->readOnly()) {
    reason = QStringLiteral("Instance's Group is in a read-only J file");
    return false;
  }
  return true;
}

void InstanceBuilderBase::prepareDestroyInstance(const J::Object& object) {
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) return;
  Controller* controller = getController();
  // The controller must not keep a destroyed instance as its active object.
  if (controller && controller->activeObject() == instance) controller->setActiveObject(J::Instance());
  VisManager* marks = getVisManager();
  if (!marks) return;
  marks->visualise(false, 0, instance);
  const J::Geom geom = instance.geom();
  if (geom.valid()) marks->visualise(false, 0, geom, instance);
}

bool InstanceBuilderBase::isGroupClass(unsigned int classType) { return classType == J::Group::classType(); }

Utils::Vector<JObjectItemBuilder*> InstanceBuilderBase::geomBuildersFor(unsigned int instanceClassType) {
  Utils::Vector<JObjectItemBuilder*> found;
  const Utils::Ref<PluginManager> plugins = theRegistry();
  if (!plugins) return found;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kObjectItem));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    // Object item builders without the JOIBGeom interface are passed over.
    auto* geom = dynamic_cast<JOIBGeom*>(builders[index]);
    if (geom && geom->canBeInstancedBy(instanceClassType)) {
      found.add(dynamic_cast<JObjectItemBuilder*>(builders[index]));
    }
  }
  return found;
}

}  // namespace JEditor
