// A snapshot of the camera choice for undo: a named camera with its lock, or a zone, kept by the concept name
// under which the knowledge base finds the object again. Applying it asks for that choice again without
// history; a snapshot whose object is gone does nothing.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jserver/camera.h"
#include "jserver/zone.h"
#include "jutils/object.h"

namespace JEditor {

class CameraChangeData : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  CameraChangeData(const J::Camera& camera, bool lock);
  explicit CameraChangeData(const J::Zone& zone);
  ~CameraChangeData() override;

  const QString& conceptName() const { return conceptName_; }
  bool isZone() const { return zone_; }
  bool lock() const { return lock_; }
  // The same choice: the same concept name.
  bool operator==(const CameraChangeData& other) const { return conceptName_ == other.conceptName_; }
  bool operator!=(const CameraChangeData& other) const { return !(*this == other); }

  // Emits the signal that asks for the choice again, with history off.
  void apply();

 signals:
  void setCamera(const J::Camera& camera, bool lock, bool history);
  void setZone(const J::Zone& zone, bool history);

 private:
  bool zone_;
  bool lock_;
  QString conceptName_;
};

}  // namespace JEditor
