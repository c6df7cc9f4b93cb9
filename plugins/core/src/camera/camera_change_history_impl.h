// The undo step of a camera change: the choice before and the choice after, re-applied through the camera
// selection's slots, to which its two signals are connected. Both texts are "Camera Change".
#pragma once

#include <QtCore/QObject>

#include "camera/camera_change_data.h"
#include "jemanager/history_manager.h"

namespace JEditor {

class CameraChangeHistoryImpl : public QObject, public HistoryItem {
  Q_OBJECT

 public:
  CameraChangeHistoryImpl(const Utils::Ref<CameraChangeData>& undoData, const Utils::Ref<CameraChangeData>& redoData);
  ~CameraChangeHistoryImpl() override;

  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 signals:
  void setCamera(const J::Camera& camera, bool lock, bool history);
  void setZone(const J::Zone& zone, bool history);

 private:
  void forward(CameraChangeData& data);

  Utils::Ref<CameraChangeData> undo_;
  Utils::Ref<CameraChangeData> redo_;
};

}  // namespace JEditor
