// A camera path: where a camera of the scene sits (its group's name, the name of that group's parent and its
// place in zone terms), replayed on the active camera through the animation and bundle named like the
// camera's group. While it plays it listens to its playback, which it leaves when the play ends or the path
// goes.
#pragma once

#include <QtCore/QString>

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/camera.h"
#include "jserver/playback.h"

namespace JEditor {

class CameraPath : public J::PlaybackListener {
 public:
  explicit CameraPath(const J::Camera& camera);
  ~CameraPath() override;
  CameraPath(const CameraPath&) = delete;
  CameraPath& operator=(const CameraPath&) = delete;

  // Whether the scene holds an animation and a bundle named like the camera's group.
  static bool existsFor(const J::Camera& camera);

  bool playing() const { return playback_.valid(); }
  // Moves the active camera's group under the recorded parent at the recorded place and plays the animation
  // on it once; nothing while playing, or when the parent, the animation or the bundle is missing.
  void play(const J::Camera& active);

  void onAnimationFinished(const J::Playback& playback) override;

 private:
  void leavePlayback();

  QString groupName_;
  QString parentName_;
  Maths::Vec3<float> position_{0.0f, 0.0f, 0.0f};
  Maths::Quat4f orientation_{0.0f, 0.0f, 0.0f, 1.0f};
  J::Playback playback_;
};

}  // namespace JEditor
