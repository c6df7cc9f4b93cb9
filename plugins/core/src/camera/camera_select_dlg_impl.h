// The camera selection dialog: the "Zone / Camera" list of the loaded zones with their cameras, both sorted.
// Clicking a zone or a camera announces the choice at once, without history: the run of the dialog is the one
// undo step, which its caller records.
#pragma once

#include <map>

#include "forms/core_forms.h"
#include "jserver/camera.h"
#include "jserver/zone.h"

class QTreeWidgetItem;

namespace JEditor {

class CameraSelectDlgImpl : public CameraSelectDlg {
  Q_OBJECT

 public:
  CameraSelectDlgImpl(QWidget* parent = nullptr, const char* name = "CameraSelect", bool modal = true,
                      Qt::WindowFlags flags = {});
  ~CameraSelectDlgImpl() override;

  // Whether the loaded databases hold a zone.
  bool hasZones() const { return hasZones_; }

 signals:
  void selectedCamera(const J::Camera& camera, bool history);
  void selectedZone(const J::Zone& zone, bool history);

 private slots:
  void onItemClicked(QTreeWidgetItem* item);

 private:
  void fillList();

  std::map<QTreeWidgetItem*, J::Zone> zones_;
  std::map<QTreeWidgetItem*, J::Camera> cameras_;
  bool hasZones_ = false;
};

}  // namespace JEditor
