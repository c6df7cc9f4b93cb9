/*
 * Asks the user for what a new group, or a new group with an instance, needs. Each function builds
 * its dialog on the stack, has runPlacement() set it up and run it, then copies the fields into
 * the caller's output arguments. On cancel it returns false and leaves those arguments untouched.
 */
#include "jejwidgets/group_pre_requisites.h"

#include "group_inst_pr_dlg_impl.h"
#include "group_pr_dlg_impl.h"
#include "jemanager/prompter.h"
#include "registry.h"

namespace JEditor {

namespace {

// Names the group by the group class's builder, prepares the dialog for the pick and the camera and runs it:
// true on OK.
template <class Dialog>
bool runPlacement(Dialog& dialog, const J::RayInfo& pick, const J::Group& cameraGroup) {
  dialog.groupName_->setBuilder(objectItemBuilderOfClass(J::Group::classType()));
  dialog.setPick(pick);
  dialog.setCameraGroup(cameraGroup);
  // The pick and the camera group are set first, so that they are in place when prepare() sets up
  // the placement.
  dialog.prepare();
  return Prompter::current().runForm(dialog) == QDialog::Accepted;
}

}  // namespace

bool GetGroupPreRequisites(const J::RayInfo& pick, const J::Group& cameraGroup, Maths::Vec3<float>& position,
                           QString& name, J::Database& database, J::Zone& zone) {
  GroupPRDlgImpl dialog(mainWindowWidget(), "GroupPRDlgImpl");
  if (!runPlacement(dialog, pick, cameraGroup)) return false;
  position = dialog.position();
  database = dialog.database_->database();
  name = dialog.groupName_->text();
  zone = dialog.zone();
  return true;
}

bool GetGroupInstPreRequisites(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                               const J::RayInfo& pick, const J::Group& cameraGroup, Maths::Vec3<float>& position,
                               QString& groupName, QString& instanceName, J::Geom& geom, J::Database& database,
                               J::Zone& zone) {
  GroupInstPRDlgImpl dialog(mainWindowWidget(), "GroupInstPRDlgImpl");
  // The name builder and the geometry builders go in before runPlacement(), because prepare()
  // selects the first geometry type and would otherwise find none.
  dialog.instName_->setBuilder(builder);
  for (uint32_t i = 0; i < geomBuilders.count(); ++i) dialog.instGeom_->addGeomBuilder(geomBuilders[i]);
  if (!runPlacement(dialog, pick, cameraGroup)) return false;
  position = dialog.position();
  geom = dialog.instGeom_->geom();
  database = dialog.database_->database();
  groupName = dialog.groupName_->text();
  instanceName = dialog.instName_->text();
  zone = dialog.zone();
  return true;
}

}  // namespace JEditor
