/*
 * Runs the modal forms that collect what a new object or instance needs. Each function fills its
 * dialog with suggestions, runs it through the prompter and copies the fields out only on
 * acceptance, so a cancelled dialog leaves the caller's arguments unchanged. Missing services cost
 * only the suggestions that depend on them.
 */
#include "jejwidgets/object_pre_requisites.h"

#include "instance_pr_dlg_impl.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jemanager/prompter.h"
#include "jserver/instance.h"
#include "object_pr_dlg_impl.h"
#include "registry.h"

namespace JEditor {

bool GetObjectPreRequisites(JObjectItemBuilder* builder, const J::Object& context, QString& name,
                            J::Database& database) {
  ObjectPRDlgImpl dialog(mainWindowWidget(), "ObjectPRDlgImpl");
  // Set even when null; the name check then skips its search for duplicates.
  dialog.namePR_->setBuilder(builder);
  Utils::Ref<JData> tool = JData::find();
  if (builder) {
    const QString caption = QStringLiteral("New ") + builder->label() + QStringLiteral("  Pre-Requisites");
    dialog.setWindowTitle(caption);
    dialog.setWindowIconText(caption);
  }
  // A name passed in by the caller wins over the tool's suggestion, which needs both a tool and a
  // builder.
  if (!name.isEmpty()) {
    dialog.namePR_->setText(name);
  } else if (tool && builder) {
    dialog.namePR_->setText(tool->suggestName(builder->classType()));
  }
  if (tool) dialog.databasePR_->setDatabase(tool->database(context));
  if (Prompter::current().runForm(dialog) != QDialog::Accepted) return false;
  name = dialog.namePR_->text();
  database = dialog.databasePR_->database();
  return true;
}

bool GetInstancePreRequisites(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                              const J::Group& group, QString& name, J::Geom& geom, J::Database& database) {
  InstancePRDlgImpl dialog(mainWindowWidget(), "InstancePRDlgImpl");
  if (group.valid()) {
    const J::Text groupName = group.name();
    // The group's name is offered only while no instance has it: group "door" suggests "door"
    // unless an instance "door" exists.
    if (!J::Instance::find(groupName).valid()) dialog.namePR_->setText(QString::fromUtf8(static_cast<const char*>(groupName)));
  }
  dialog.namePR_->setBuilder(builder);
  if (Utils::Ref<JData> tool = JData::find()) dialog.databasePR_->setDatabase(tool->database(group));
  for (uint32_t i = 0; i < geomBuilders.count(); ++i) dialog.geomPR_->addGeomBuilder(geomBuilders[i]);
  // Comes after the loop, since there is nothing to select until the builders are added.
  dialog.geomPR_->selectFirst();
  if (Prompter::current().runForm(dialog) != QDialog::Accepted) return false;
  name = dialog.namePR_->text();
  geom = dialog.geomPR_->geom();
  database = dialog.databasePR_->database();
  return true;
}

}  // namespace JEditor
