// The visualiser of a microphone in the 3-D screens: an instance of one of the two shared microphone meshes,
// the active microphone's or a marked one's, in an unnamed group under the microphone's group, so that it
// follows the microphone. The instance is registered with the visualiser manager for picks and made again
// whenever the meshes are; a save takes the group out of the scene and puts it back.
#pragma once

#include <memory>

#include "jejwidgets/visualisee.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JEditor {

class MikeVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  MikeVisualiser(VisType type, InstanceVisualisee* visualisee);
  ~MikeVisualiser() override;

  // Takes the marker group out of the scene, for a save; replug puts it back under the microphone's group.
  void unplug() override;
  void replug() override;

  const J::Group& markerGroup() const;
  const J::Instance& marker() const;
  const J::Mesh& geometry() const;

 private slots:
  void buildMarker();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
