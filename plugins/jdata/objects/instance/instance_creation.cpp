#include "instance/instance_creation.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/group_pre_requisites.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/camera_layer.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// One undo step for what the caller makes while it lives.
Utils::Ref<HistoryContext> oneStep(const char* text) {
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  return history ? history->createContext(text, text) : Utils::Ref<HistoryContext>();
}

}  // namespace

J::Object createInstanceInGroup(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                const J::Group& group, const MakeInstance& make) {
  QString name;
  J::Geom geom;
  J::Database database;
  if (!GetInstancePreRequisites(builder, allowed, group, name, geom, database)) return J::Object();
  J::Instance made;
  {
    BusyMark busy;
    made = make(name.toUtf8().constData(), geom, group, database);
  }
  if (!made.valid()) return J::Object();
  if (JData* tool = getJData()) tool->onObjectChanged(made.group());
  return made;
}

J::Object createGroupAndInstance(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                 const J::RayInfo& pick, const J::Group& group, const MakeInstance& make,
                                 const char* stepText) {
  Maths::Vec3<float> position;
  QString groupName;
  QString instanceName;
  J::Geom geom;
  J::Database database;
  J::Zone zone;
  if (!GetGroupInstPreRequisites(builder, allowed, pick, group, position, groupName, instanceName, geom, database,
                                 zone)) {
    return J::Object();
  }
  JData* tool = getJData();
  const J::Group root = tool ? tool->creationRoot(zone) : J::Group();
  if (!root.valid()) return J::Object();
  J::Group placed = J::Group::create(groupName.toUtf8().constData(), root, database);
  if (!placed.valid()) return J::Object();
  placed.setPosition(position, placed.zone().root());
  const J::Instance made = make(instanceName.toUtf8().constData(), geom, placed, database);
  if (!made.valid()) {
    placed.destroy();
    return J::Object();
  }
  const Utils::Ref<HistoryContext> step = oneStep(stepText);
  tool->objectCreated(placed, true);
  tool->objectCreated(made, true);
  return made;
}

}  // namespace JEditor
