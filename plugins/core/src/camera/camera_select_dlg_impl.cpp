/*
 * Fills a two-level tree with zones and their cameras during construction and turns clicks on its
 * rows into signals. Two maps from row to object carry the link: fillList writes them, and a click
 * is looked up among the zones first, then among the cameras. The tree is not filled again later,
 * so it shows the scene as it was when the dialog was made.
 */
#include "camera/camera_select_dlg_impl.h"

#include <QtWidgets/QTreeWidget>

#include "camera/object_name.h"
#include "jejwidgets/jdata.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

// The stored, named objects of the class that the scene-data tool does not keep for itself, by name.
template <class Kind>
std::multimap<QString, Kind> listed() {
  const Utils::Ref<JData> data = JData::find();
  // A multimap, so that objects sharing a name each keep an entry.
  std::multimap<QString, Kind> found;
  for (J::ObjectIterator objects = J::ObjectIterator::create(Kind::classType(), J::Database()); objects.valid();
       objects.next()) {
    const Kind object = Kind::cast(objects.current());
    const QString name = nameOf(object);
    if (!name.isEmpty() && object.isPersistent() && !(data && data->isInternal(object))) found.emplace(name, object);
  }
  return found;
}

}  // namespace

CameraSelectDlgImpl::CameraSelectDlgImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CameraSelectDlg(parent, name, modal, flags) {
  if (Manager* manager = Manager::instance()) {
    if (const Utils::Ref<HelpManager> help = manager->helpManager()) help->setContext(this, "cameraselectdlg.html");
  }
  fillList();
  connect(listCameras_, &QTreeWidget::itemClicked, this, &CameraSelectDlgImpl::onItemClicked);
}

CameraSelectDlgImpl::~CameraSelectDlgImpl() = default;

void CameraSelectDlgImpl::fillList() {
  BusyBracket busy;
  const std::multimap<QString, J::Zone> zones = listed<J::Zone>();
  const std::multimap<QString, J::Camera> cameras = listed<J::Camera>();
  for (const auto& [name, zone] : zones) {
    auto* row = new QTreeWidgetItem(listCameras_, QStringList(name));
    zones_[row] = zone;
  }
  for (const auto& [name, camera] : cameras) {
    const J::Zone zone = camera.group().zone();
    // The cameras come in name order, so each zone's rows are sorted as they are added. A camera
    // whose zone has no row, or which has no zone, is left out of the tree.
    for (auto& [row, listedZone] : zones_) {
      if (listedZone != zone) continue;
      cameras_[new QTreeWidgetItem(row, QStringList(name))] = camera;
      break;
    }
  }
  listCameras_->expandAll();
  // The caller reads this to decide whether to run the dialog at all.
  hasZones_ = !zones.empty();
}

void CameraSelectDlgImpl::onItemClicked(QTreeWidgetItem* item) {
  const auto zone = zones_.find(item);
  if (zone != zones_.end()) {
    emit selectedZone(zone->second, false);
    return;
  }
  const auto camera = cameras_.find(item);
  if (camera != cameras_.end()) emit selectedCamera(camera->second, false);
}

}  // namespace JEditor
