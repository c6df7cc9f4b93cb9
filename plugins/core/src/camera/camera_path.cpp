/*
 * Records where a camera's group stands and later puts the active camera's group there to run an
 * animation on it. The constructor takes names and place, play looks up the parent, the animation
 * and the bundle by those names, and the playback handle doubles as the playing flag. The end of
 * the animation and the end of the path both go through leavePlayback.
 */
#include "camera/camera_path.h"

#include "camera/object_name.h"
#include "jserver/animation.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

// The first track of the bundle's entry whose group has the name; 0 when none has.
unsigned int trackOf(const J::AnimationBundle& bundle, const QString& groupName) {
  for (unsigned int entry = 0; entry < bundle.entryCount(); ++entry) {
    J::Group group;
    unsigned int firstTrack = 0;
    if (bundle.getEntry(entry, group, firstTrack) == 0 && nameOf(group) == groupName) return firstTrack;
  }
  return 0;
}

}  // namespace

CameraPath::CameraPath(const J::Camera& camera) {
  const J::Group group = camera.group();
  const J::Group root = group.zone().root();
  groupName_ = nameOf(group);
  parentName_ = nameOf(group.parent());
  position_ = group.position(root);
  orientation_ = group.orientation(root);
}

CameraPath::~CameraPath() { leavePlayback(); }

bool CameraPath::existsFor(const J::Camera& camera) {
  const J::Group group = camera.group();
  if (!group.valid()) return false;
  const QByteArray name = nameOf(group).toUtf8();
  return !name.isEmpty() && J::AnimationBundle::find(name.constData()).valid() &&
         J::Animation::find(name.constData()).valid();
}

void CameraPath::play(const J::Camera& active) {
  J::Group group = active.group();
  if (!group.valid() || playing()) return;
  // Looked up at each play, since the path keeps names and not handles of the scene's objects.
  const J::Group parent = J::Group::find(parentName_.toUtf8().constData());
  const QByteArray name = groupName_.toUtf8();
  const J::Animation animation = J::Animation::find(name.constData());
  const J::AnimationBundle bundle = J::AnimationBundle::find(name.constData());
  if (!parent.valid() || !animation.valid() || !bundle.valid()) return;
  BusyBracket busy;
  // The group changes parent first and gets its place afterwards, relative to the root of the
  // parent's zone, so the result does not depend on where it stood before.
  group.setParent(J::Group());
  group.setParent(parent);
  const J::Group root = parent.zone().root();
  group.setPosition(position_, root);
  group.setOrientation(orientation_, root);
  playback_ = J::Playback::create();
  group.setPlayback(playback_, trackOf(bundle, groupName_));
  // Listening starts before the animation does, so that its end cannot be missed.
  playback_.addListener(this);
  playback_.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, animation.startTime(), animation.endTime());
}

void CameraPath::onAnimationFinished(const J::Playback& playback) {
  if (playback == playback_) leavePlayback();
}

void CameraPath::leavePlayback() {
  // The destructor calls this too, whether or not anything plays. The listener is taken off while
  // the handle still names the playback.
  if (!playback_.valid()) return;
  playback_.removeListener(this);
  playback_ = J::Playback();
}

}  // namespace JEditor
