/*
 * Ties the mastering tool's toggle to its window and to the scene data. DialogUtilityBuilder gets
 * the window from createDialog() and is told of its closing through windowClosed(). The toggle
 * starts disabled; when the scene data has opened, enableWhileAZoneIsOpen() is called, and the
 * file manager's closeStarted() leads to clear().
 */
#include "mastering/clumper_builder.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "mastering/clumper_dlg_impl.h"
#include "mastering/clumper_icon.h"

namespace JEditor {

ClumperBuilder::ClumperBuilder() { registerWithEditor(this); }

ClumperBuilder::~ClumperBuilder() = default;

// The cast holds because createDialog() makes no other kind of window; null stays null.
ClumperDlgImpl* ClumperBuilder::dialog() const { return static_cast<ClumperDlgImpl*>(openDialog()); }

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

QDialog* ClumperBuilder::createDialog(QWidget* parent) {
  auto* dialog = new ClumperDlgImpl(parent, "ClumperDlgImpl");
  // The window deletes itself, so this signal is how the builder learns that it is going.
  connect(dialog, &ClumperDlgImpl::dialogClosed, this, &ClumperBuilder::onClumperDlgClosed);
  return dialog;
}

void ClumperBuilder::onJFileOpenCompleted() { enableWhileAZoneIsOpen(); }

void ClumperBuilder::onClumperDlgClosed() { windowClosed(); }

}  // namespace JEditor
