#include "mastering/clumper_builder.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/utility_mgr.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"
#include "mastering/clumper_dlg_impl.h"
#include "mastering/clumper_icon.h"

namespace JEditor {

ClumperBuilder::ClumperBuilder() { registerWithEditor(this); }

ClumperBuilder::~ClumperBuilder() = default;

ClumperDlgImpl* ClumperBuilder::dialog() const { return dialog_; }

QString ClumperBuilder::name() { return QStringLiteral("vesk/j_data/masteringtool"); }

void ClumperBuilder::postStart() {
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeStarted, this, &ClumperBuilder::clear);
  }
  if (JData* tool = getJData()) connect(tool, &JData::jFileOpenCompleted, this, &ClumperBuilder::onJFileOpenCompleted);
}

QString ClumperBuilder::text() { return QStringLiteral("Mastering tool"); }
QString ClumperBuilder::menuText() { return QStringLiteral("Mastering tool"); }
QString ClumperBuilder::toolTip() { return QStringLiteral("Calculate scene load times and memory requirements"); }
// The manager only reads the icons.
QPixmap* ClumperBuilder::pixmap() { return const_cast<QPixmap*>(clumperIcon()); }
bool ClumperBuilder::initiallyEnabled() { return false; }
QPixmap* ClumperBuilder::onPixmap() { return const_cast<QPixmap*>(clumperOnIcon()); }

void ClumperBuilder::toggled(bool on) {
  if (!on) {
    if (dialog_) dialog_->close();
    return;
  }
  if (!dialog_) {
    openDialog();
    return;
  }
  dialog_->raise();
  dialog_->show();
  dialog_->showNormal();
}

void ClumperBuilder::openDialog() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  dialog_ = new ClumperDlgImpl(ui ? ui->dialogParent() : nullptr, "ClumperDlgImpl");
  if (ui) ui->placeOnDialogScreen(dialog_);
  connect(dialog_, &ClumperDlgImpl::dialogClosed, this, &ClumperBuilder::onClumperDlgClosed);
  dialog_->show();
}

void ClumperBuilder::clear() {
  setToggled(false);
  setEnabled(false);
}

void ClumperBuilder::onClumperDlgClosed() {
  dialog_ = nullptr;
  setToggled(false);
}

void ClumperBuilder::onJFileOpenCompleted() {
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
    if (J::Zone::cast(at.current()).valid()) {
      setEnabled(true);
      return;
    }
  }
  clear();
}

void ClumperBuilder::setToggled(bool on) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setToggled(this, on);
}

void ClumperBuilder::setEnabled(bool enabled) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setEnabled(this, enabled);
}

}  // namespace JEditor
