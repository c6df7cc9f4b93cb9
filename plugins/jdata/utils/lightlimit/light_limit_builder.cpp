/*
 * Ties the "Lighting Limits" toggle to the camera, the project and the checker's dialog.
 * postStart() makes the lasting connections: a camera change enables or disables the entry, and
 * the start of a project close clears it. createDialog() adds one connection for each dialog it
 * makes, so that the dialog's closing is reported back to the base class.
 */
#include "lightlimit/light_limit_builder.h"

#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jeplugcore/camera_select.h"
#include "lightlimit/light_limit_dlg_impl.h"
#include "lightlimit/light_limit_icons.h"

namespace JEditor {

LightLimitBuilder::LightLimitBuilder() { registerWithEditor(this); }

LightLimitBuilder::~LightLimitBuilder() = default;

// The downcast relies on createDialog() making no other type of dialog; change the two together.
LightLimitDlgImpl* LightLimitBuilder::dialog() const { return static_cast<LightLimitDlgImpl*>(openDialog()); }

QString LightLimitBuilder::name() { return QStringLiteral("vesk/j_data/lightlimits"); }

void LightLimitBuilder::postStart() {
  // A missing camera selector or file manager simply leaves its connection out.
  if (const Utils::Ref<CameraSelect> cameras = getCameraSelect()) {
    connect(cameras.get(), &CameraSelect::activeCameraChanged, this, &LightLimitBuilder::onActiveCameraChanged);
  }
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeStarted, this, &LightLimitBuilder::clear);
  }
}

QString LightLimitBuilder::text() { return QStringLiteral("Lighting Limits"); }
QString LightLimitBuilder::menuText() { return QStringLiteral("Lighting Limits"); }
QString LightLimitBuilder::toolTip() { return QStringLiteral("Check Lighting Limits for a Zone"); }
// The manager only reads the icons.
QPixmap* LightLimitBuilder::pixmap() { return const_cast<QPixmap*>(lightLimitOffIcon()); }
// The entry starts disabled and waits for onActiveCameraChanged() to report a valid camera.
bool LightLimitBuilder::initiallyEnabled() { return false; }
QPixmap* LightLimitBuilder::onPixmap() { return const_cast<QPixmap*>(lightLimitOnIcon()); }

QDialog* LightLimitBuilder::createDialog(QWidget* parent) {
  auto* dialog = new LightLimitDlgImpl(parent, "LightLimitDlgImpl");
  // dialogClosed() is emitted once per dialog, also when it is destroyed without having been
  // closed, so the toggle cannot miss it.
  connect(dialog, &LightLimitDlgImpl::dialogClosed, this, &LightLimitBuilder::onLightLimitDlgClosed);
  return dialog;
}

void LightLimitBuilder::onActiveCameraChanged(const J::Camera& camera) { setEnabled(camera.valid()); }

void LightLimitBuilder::onLightLimitDlgClosed() { windowClosed(); }

}  // namespace JEditor
