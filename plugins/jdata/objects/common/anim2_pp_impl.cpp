/*
 * Finds the animation, lists its segments and enables the controls in the constructor, then waits
 * for a click on the play button. The click turns the chosen entry into a start and end time and
 * passes them to the playback helper. The handles set by the first step decide everything after
 * it.
 */
#include "common/anim2_pp_impl.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/cluster_instance.h"

namespace JEditor {

namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

}  // namespace

const char* const Anim2PPImpl::kEntireTimeline = "<Entire Timeline>";

Anim2PPImpl::Anim2PPImpl(const J::Object& object, bool, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : Anim2PP(parent, name, flags), object_(object) {
  // The search must come first, because both the list and the enabled state read the handles it
  // sets.
  findAnimation();
  fillAnimationList();
  connect(btnPlay_, &QPushButton::clicked, this, &Anim2PPImpl::onClickedPlay);
  const bool canPlay = playable();
  comboAnimName_->setEnabled(canPlay);
  chkBackwards_->setEnabled(canPlay);
  btnPlay_->setEnabled(canPlay);
}

Anim2PPImpl::~Anim2PPImpl() = default;

void Anim2PPImpl::onObjectChanged() {}

void Anim2PPImpl::findAnimation() {
  BusyMark busy;
  if (object_.type() == J::Group::classType()) {
    group_ = J::Group::cast(object_);
    if (!group_.valid()) return;
    const QByteArray name = textOf(group_.name()).toUtf8();
    animation_ = J::Animation::find(name.constData());
    bundle_ = J::AnimationBundle::find(name.constData());
  } else if (object_.type() == J::ClusterInstance::classType()) {
    // By the instance's own name, as the dialog decides that the instance is animated and as the playback
    // finds what the animation drives: one of the cluster's name would play on the instance of that name.
    const J::ClusterInstance instance = J::ClusterInstance::cast(object_);
    clusterInstance_ = instance;
    if (instance.valid()) animation_ = J::Animation::find(textOf(instance.name()).toUtf8().constData());
  }
}

// A group needs its bundle as well as the animation, a cluster instance only the animation. An
// object of another class leaves the handles invalid, so the controls stay disabled.
bool Anim2PPImpl::playable() const {
  return animation_.valid() && ((group_.valid() && bundle_.valid()) || clusterInstance_.valid());
}

void Anim2PPImpl::fillAnimationList() {
  // Without an animation the box stays empty, lacking even the whole-timeline entry.
  if (!animation_.valid()) return;
  QStringList entries{QString::fromUtf8(kEntireTimeline)};
  {
    BusyMark busy;
    const unsigned int count = animation_.segmentCount();
    for (unsigned int index = 0; index < count; ++index) {
      J::Text name;
      float start = 0.0f;
      float end = 0.0f;
      // A result of 0 means success; a segment that cannot be read is left out.
      if (animation_.getSegment(index, name, start, end) == 0) entries.append(textOf(name));
    }
  }
  // The whole-timeline entry is sorted in among the segments, so the click handler recognises it
  // by its text and not by its position.
  entries.sort();
  comboAnimName_->addItems(entries);
  comboAnimName_->setCurrentIndex(0);
}

void Anim2PPImpl::onClickedPlay() {
  const bool backwards = chkBackwards_->isChecked();
  const QString chosen = comboAnimName_->currentText();
  BusyMark busy;
  float start = 0.0f;
  float end = 0.0f;
  if (chosen == QLatin1String(kEntireTimeline)) {
    start = animation_.startTime();
    end = animation_.endTime();
  } else if (animation_.getSegment(chosen.toUtf8().constData(), start, end) != 0) {
    // The animation no longer has a segment of that name: there is nothing to play.
    return;
  }
  J::Playback playback = JAnimHelpers2::playback(animation_);
  JAnimHelpers2::playAnim(animation_, playback, backwards, start, end);
}

}  // namespace JEditor
