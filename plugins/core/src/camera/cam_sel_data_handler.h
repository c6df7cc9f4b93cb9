// The camera choice kept with the project, block "vesk/core/cameraselect": whether there is a camera, whether
// it is a zone camera and locked to its reference, whether it carries the camera light, its name and, for a
// camera not locked to its reference, the place of its group in zone terms. While a group is tracked, the
// scene-data tool's announcement of its change updates the stored place. One process-wide instance.
#pragma once

#include <QtCore/QString>

#include "jemanager/project_data_handler.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JEditor {

class CamSelDataHandler : public ProjectDataHandler {
  Q_OBJECT

 public:
  static constexpr const char kBlockName[] = "vesk/core/cameraselect";

  // The plug-in's one instance.
  static CamSelDataHandler& instance();

  CamSelDataHandler();
  ~CamSelDataHandler() override;

  QString name() override;
  // A block whose place does not parse (a coordinate that is no number, an orientation of zero length) is
  // refused with a logged error: no camera is stored.
  void read(const Utils::Ref<PropertyBag>& data) override;
  Utils::Ref<PropertyBag> write() override;
  // No camera stored, no group tracked.
  void clear() override;

  // A temporary camera in a zone: the zone's name and the camera's place.
  void storeZoneCamera(const J::Zone& zone, const J::Camera& camera);
  // A temporary copy of the reference camera at the active camera's place.
  void storeCamera(const J::Camera& reference, const J::Camera& active);
  // The reference camera shown itself.
  void storeReference(const J::Camera& reference);
  void storeCameraLight(bool on);
  // The group whose moves update the stored place; an empty group tracks none.
  void trackGroup(const J::Group& group);

  bool haveCamera() const { return haveCamera_; }
  bool zoneCamera() const { return zoneCamera_; }
  bool lockToReference() const { return lockToReference_; }
  bool haveCameraLight() const { return haveCameraLight_; }
  const QString& cameraName() const { return name_; }
  const QString& locZone() const { return locZone_; }
  const Maths::Vec3<float>& locPosition() const { return position_; }
  const Maths::Quat4f& locOrientation() const { return orientation_; }

 private slots:
  void onObjectChanged(const J::Object& object);

 private:
  void forgetCamera();
  // The zone name and the place of the group in zone terms.
  void storePlace(const J::Group& group);
  bool readPlace(const Utils::Ref<PropertyBag>& data);
  void markProjectChanged();
  void followSceneData(bool follow);

  bool haveCamera_ = false;
  bool zoneCamera_ = false;
  bool lockToReference_ = false;
  bool haveCameraLight_ = false;
  QString name_;
  QString locZone_;
  Maths::Vec3<float> position_{0.0f, 0.0f, 0.0f};
  Maths::Quat4f orientation_{0.0f, 0.0f, 0.0f, 1.0f};
  J::Group tracked_;
  QMetaObject::Connection following_;
};

}  // namespace JEditor
