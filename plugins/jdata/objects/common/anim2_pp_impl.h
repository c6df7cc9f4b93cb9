// The "Animations" page of the group and cluster-instance dialogs: plays, in the 3-D view, the animation of
// the object's name, whole or one of its named segments, forwards or backwards; a group plays it only with
// an animation bundle of its name. It reads the engine and writes nothing; the animation is found once, when
// the page is made.
#pragma once

#include "common/anim2_pp.h"
#include "jserver/animation.h"
#include "jserver/group.h"
#include "jserver/playback.h"

namespace JEditor {

class Anim2PPImpl : public Anim2PP {
  Q_OBJECT

 public:
  // The entry that plays the whole timeline.
  static const char* const kEntireTimeline;

  // Playing changes no data, so the read-only flag changes nothing.
  Anim2PPImpl(const J::Object& object, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~Anim2PPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Nothing: the page keeps the animation it found.
  virtual void onObjectChanged();

 protected slots:
  void onClickedPlay();

 private:
  void findAnimation();
  bool playable() const;
  void fillAnimationList();

  J::Object object_;
  J::Animation animation_;
  J::Group group_;
  J::AnimationBundle bundle_;
  J::Object clusterInstance_;
};

}  // namespace JEditor
