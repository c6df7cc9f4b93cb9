// The visualiser of a camera in the 3-D screens: an instance of one of the two shared camera models, the
// active camera's or a marked one's, in an unnamed group under the camera's group, so that it follows the
// camera. The instance is registered with the visualiser manager for picks and made again whenever the models
// are; a save takes the group out of the scene and puts it back.
#pragma once

#include <memory>

#include "jejwidgets/visualisee.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JEditor {

class CameraVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  CameraVisualiser(VisType type, InstanceVisualisee* visualisee);
  ~CameraVisualiser() override;

  // Takes the marker group out of the scene, for a save; replug puts it back under the camera's group.
  void unplug() override;
  void replug() override;

  const J::Group& markerGroup() const;
  const J::Instance& marker() const;
  const J::Mesh& mesh() const;

 private slots:
  void buildMarker();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
