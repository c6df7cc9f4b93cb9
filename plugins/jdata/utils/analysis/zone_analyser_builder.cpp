#include "analysis/zone_analyser_builder.h"

#include "analysis/zone_analyser_dlg_impl.h"
#include "analysis/zone_analyser_icon.h"
#include "common/class_icon.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/utility_mgr.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// The off-state's magnifying glass, lit.
const char* const kZoneAnalyserOnXpm[] = {
    "16 16 4 1",        "  c None",         ". c #202020",      "+ c #5FBF2F",      "@ c #FFEF7F",
    "                ", " .........      ", " .+++++++.      ", " .+ .... ..     ", " .+.@@@@.  .    ",
    " .+.@@@@@. .    ", " .+.@@@@@. .    ", " .+.@@@@@.+.    ", " .+ .@@@. +.    ", " .++ ... ++.    ",
    " .........  ..  ", "             .. ", "              ..", "               .", "                ",
    "                ",
};

ClassIcon theOnIcon(kZoneAnalyserOnXpm);

}  // namespace

ZoneAnalyserBuilder::ZoneAnalyserBuilder() { registerWithEditor(this); }

ZoneAnalyserBuilder::~ZoneAnalyserBuilder() = default;

ZoneAnalyserDlgImpl* ZoneAnalyserBuilder::dialog() const { return dialog_; }

QString ZoneAnalyserBuilder::name() { return QStringLiteral("vesk/j_data/zoneanalyser"); }

void ZoneAnalyserBuilder::postStart() {
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeStarted, this, &ZoneAnalyserBuilder::clear);
  }
  if (JData* tool = getJData()) {
    connect(tool, &JData::jFileOpenCompleted, this, &ZoneAnalyserBuilder::onJFileOpenCompleted);
  }
}

QString ZoneAnalyserBuilder::text() { return QStringLiteral("Zone Analyser"); }
QString ZoneAnalyserBuilder::menuText() { return QStringLiteral("Zone Analyser"); }
QString ZoneAnalyserBuilder::toolTip() { return QStringLiteral("Analyse Zone efficiency"); }
// The manager only reads the icons.
QPixmap* ZoneAnalyserBuilder::pixmap() { return const_cast<QPixmap*>(zoneAnalyserIcon()); }
bool ZoneAnalyserBuilder::initiallyEnabled() { return false; }
QPixmap* ZoneAnalyserBuilder::onPixmap() { return const_cast<QPixmap*>(theOnIcon.pixmap()); }

void ZoneAnalyserBuilder::toggled(bool on) {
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

void ZoneAnalyserBuilder::openDialog() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  dialog_ = new ZoneAnalyserDlgImpl(ui ? ui->dialogParent() : nullptr, "ZoneAnalyserDlgImpl");
  if (ui) ui->placeOnDialogScreen(dialog_);
  connect(dialog_, &ZoneAnalyserDlgImpl::dialogClosed, this, &ZoneAnalyserBuilder::onZoneAnalyserDlgClosed);
  dialog_->show();
}

void ZoneAnalyserBuilder::onJFileOpenCompleted() {
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
    if (J::Zone::cast(at.current()).valid()) {
      setEnabled(true);
      return;
    }
  }
  setToggled(false);
  setEnabled(false);
}

void ZoneAnalyserBuilder::clear() {
  setToggled(false);
  setEnabled(false);
}

void ZoneAnalyserBuilder::onZoneAnalyserDlgClosed() {
  dialog_ = nullptr;
  setToggled(false);
}

void ZoneAnalyserBuilder::setToggled(bool on) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setToggled(this, on);
}

void ZoneAnalyserBuilder::setEnabled(bool enabled) {
  if (UtilityMgr* utilities = getUtilityMgr()) utilities->setEnabled(this, enabled);
}

}  // namespace JEditor
