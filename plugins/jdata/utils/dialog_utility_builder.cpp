/*
 * Ties one toggle entry to at most one tool window. The entry drives the window through toggled(),
 * and the window drives the entry back through windowClosed(), which reaches the utility manager.
 * The window is held by a QPointer, which turns null once the window is deleted, so the next
 * switch-on creates a new one.
 */
#include "dialog_utility_builder.h"

#include <QtWidgets/QDialog>

#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/utility_mgr.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"

namespace JEditor {

DialogUtilityBuilder::DialogUtilityBuilder() = default;

DialogUtilityBuilder::~DialogUtilityBuilder() = default;

void DialogUtilityBuilder::toggled(bool on) {
  if (!on) {
    if (dialog_) dialog_->close();
    return;
  }
  if (!dialog_) {
    open();
    return;
  }
  dialog_->raise();
  dialog_->show();
  dialog_->showNormal();
}

void DialogUtilityBuilder::open() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  dialog_ = createDialog(ui ? ui->dialogParent() : nullptr);
  if (ui) ui->placeOnDialogScreen(dialog_);
  dialog_->show();
}

void DialogUtilityBuilder::clear() {
  setToggled(false);
  setEnabled(false);
}

void DialogUtilityBuilder::windowClosed() {
  // Forgotten before the entry is switched off, so that a toggled(false) that follows finds no
  // window to close again.
  dialog_ = nullptr;
  setToggled(false);
}

void DialogUtilityBuilder::setToggled(bool on) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setToggled(this, on);
}

void DialogUtilityBuilder::setEnabled(bool enabled) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setEnabled(this, enabled);
}

void DialogUtilityBuilder::enableWhileAZoneIsOpen() {
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
    if (J::Zone::cast(at.current()).valid()) {
      setEnabled(true);
      return;
    }
  }
  clear();
}

}  // namespace JEditor
