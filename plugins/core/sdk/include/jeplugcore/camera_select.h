// The camera selection tool, under the tool key "vesk/core/cameraselect": it decides through which camera the
// 3-D screen looks (a named reference camera, a temporary copy of it, or a temporary camera in a zone) and
// announces each change. Plug-ins find it through the plug-in manager and cast the tool to this face.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jeplugcore/export.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JEditor {

class JEPLUGCORE_API CameraSelect : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/cameraselect";

  CameraSelect() = default;
  ~CameraSelect() override = default;

  // The camera the screen shows (a copy of the handle).
  virtual J::Camera activeCamera() = 0;
  // The chosen named camera; empty for a zone camera.
  virtual J::Camera referenceCamera() = 0;
  // Whether the view is locked to the reference camera; false while the tool bar does not exist.
  virtual bool locked() = 0;
  // Shows the tool bar.
  virtual void onViewCameraSelect() = 0;
  // Whether a light goes with the active camera.
  virtual bool cameraLight() = 0;
  // The zone that last held the active camera.
  virtual J::Zone lastZone() = 0;
  // Applies the camera kept with the project.
  virtual void restoreFromProject() = 0;
  // The radius of the loading scope kept round the active camera.
  virtual unsigned int scopeRadius() = 0;
  // Moves a temporary active camera under the group (the zone root when the group is empty), keeping its place.
  virtual void attachCamera(const J::Group& parent) = 0;
  // Selects the next or previous camera in zone-then-name order, in all zones or in the reference's zone only.
  virtual void step(bool next, bool inZone) = 0;

 public slots:
  // The main camera change: lock shows the camera itself, otherwise a temporary copy at its place.
  virtual void setCamera(const J::Camera& camera, bool lock, bool history) = 0;
  // As above, with the lock as it stands.
  virtual void setCamera(const J::Camera& camera, bool history) = 0;
  // A temporary camera in the centre of the zone.
  virtual void setZone(const J::Zone& zone, bool history) = 0;
  // The camera selection dialog, run as one undoable step.
  virtual void displayDialogue() = 0;
  // Forgets every camera.
  virtual void clear() = 0;
  virtual void setCameraLight(bool on) = 0;

 signals:
  void activeCameraChanged(const J::Camera& camera);
  void referenceCameraChanged(const J::Camera& camera);
  void cameraLockChanged(bool locked);
  void cameraZoneChanged(const J::Zone& zone);
};

}  // namespace JEditor
