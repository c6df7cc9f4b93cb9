/*
 * Turns a click on a frame button, a pick in the list of groups or a new active camera into one
 * signal that carries the chosen frame. The buttons hold the state and the list holds only names,
 * so the chosen group is looked up by name each time it is announced. Qt's idClicked and
 * textActivated fire for the user's actions alone, so setting a button or an entry from code
 * announces nothing by itself. Scene changes lead to a refill of the list, which keeps the chosen
 * entry if it is still there.
 */
#include "group/group_transform_pp_impl.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

#include <unordered_set>

#include "group/group_frame.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jeplugcore/camera_select.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// std::unordered_set needs this to hold objects. Objects that compare equal must give the same
// hash(), or the descendant test in fillRelativeList misses them.
struct ObjectHash {
  std::size_t operator()(const J::Object& object) const { return object.hash(); }
};

// The active camera's group; invalid without the camera-selection tool or an active camera.
J::Group viewFrame() {
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  if (!cameras) return J::Group();
  const J::Camera camera = cameras->activeCamera();
  BusyMark busy;
  return camera.valid() ? camera.group() : J::Group();
}

}  // namespace

// root_ is computed from group_, so group_ has to stay declared before it in the class. A zone's
// root is offered neither the local frame nor another group, and its list is never filled.
GroupTransformPPImpl::GroupTransformPPImpl(const J::Object& group, bool, QWidget* parent, const char* name,
                                           Qt::WindowFlags flags)
    : GroupTransformTypePP(parent, name, flags), group_(J::Group::cast(group)), root_(isZoneRoot(group_)) {
  frames_ = new QButtonGroup(this);
  frames_->setExclusive(true);
  // The ids given here are what idClicked passes to onRBChanged.
  frames_->addButton(rbWorld_, kWorld);
  frames_->addButton(rbLocal_, kLocal);
  frames_->addButton(rbView_, kView);
  frames_->addButton(rbRelative_, kRelative);
  rbWorld_->setChecked(true);
  if (root_) {
    rbRelative_->setEnabled(false);
  } else {
    fillRelativeList();
  }
  comboRelative_->setEnabled(false);

  if (JData* tool = getJData()) connect(tool, &JData::objectLifetime, this, &GroupTransformPPImpl::onObjectLifetime);
  connect(frames_, &QButtonGroup::idClicked, this, &GroupTransformPPImpl::onRBChanged);
  connect(comboRelative_, &QComboBox::textActivated, this, &GroupTransformPPImpl::onRelativeActivated);
  rbWorld_->setEnabled(true);
  rbLocal_->setEnabled(!root_);
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  if (cameras) {
    connect(cameras.get(), &CameraSelect::activeCameraChanged, this, &GroupTransformPPImpl::onActiveCameraChanged);
    rbView_->setEnabled(cameras->activeCamera().valid());
  } else {
    rbView_->setEnabled(false);
  }
}

GroupTransformPPImpl::~GroupTransformPPImpl() = default;

void GroupTransformPPImpl::onRBChanged(int id) {
  if (id == kRelative) {
    comboRelative_->setEnabled(true);
    if (comboRelative_->currentIndex() < 0 && comboRelative_->count() > 0) {
      comboRelative_->setCurrentIndex(0);
      return;
    }
    emit changedTransformRelative(relativeGroup());
    return;
  }
  comboRelative_->setEnabled(false);
  if (id == kWorld) {
    emit changedTransformRelative(worldFrameOf(group_));
  } else if (id == kLocal) {
    // An invalid group stands for the parent's frame.
    emit changedTransformRelative(J::Group());
  } else if (id == kView) {
    const J::Group view = viewFrame();
    // Without a camera nothing is announced, since an invalid group would be taken for the
    // parent's frame.
    if (view.valid()) emit changedTransformRelative(view);
  }
}

J::Group GroupTransformPPImpl::relativeGroup() const {
  const QByteArray name = comboRelative_->currentText().toUtf8();
  BusyMark busy;
  return J::Group::cast(J::Object::find(name.constData(), J::Group::classType()));
}

void GroupTransformPPImpl::onRelativeActivated(const QString&) { emit changedTransformRelative(relativeGroup()); }

void GroupTransformPPImpl::fillRelativeList() {
  const bool relativeChecked = rbRelative_->isChecked();
  // Read before clear(), which also empties the current text.
  const QString remembered = relativeChecked ? comboRelative_->currentText() : QString();
  comboRelative_->clear();
  QStringList names;
  {
    BusyMark busy;
    const J::Zone zone = group_.zone();
    if (!zone.valid()) return;
    const J::List descendants = group_.children(32767);
    // A group below this one would move along with it and is no use as a reference. The set makes
    // the test one lookup per candidate instead of a scan of all descendants.
    std::unordered_set<J::Object, ObjectHash> below;
    for (unsigned int index = 0; index < descendants.size(); ++index) below.insert(descendants.at(index));
    JData* tool = getJData();
    for (J::ObjectIterator at = J::ObjectIterator::create(J::Group::classType(), J::Database()); at.valid();
         at.next()) {
      const J::Group candidate = J::Group::cast(at.current());
      if (!candidate.valid() || candidate == group_ || (tool && tool->isInternal(candidate))) continue;
      const J::Zone itsZone = candidate.zone();
      if (!itsZone.valid() || itsZone != zone || below.count(candidate)) continue;
      // An unnamed group (the zone's root among them) cannot be found again by its entry.
      const QString name = QString::fromUtf8(static_cast<const char*>(candidate.name()));
      if (!name.isEmpty()) names.append(name);
    }
  }
  names.sort(Qt::CaseSensitive);
  comboRelative_->addItems(names);
  if (relativeChecked) {
    const int kept = comboRelative_->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (kept >= 0) {
      comboRelative_->setCurrentIndex(kept);
      return;
    }
    // The chosen group is gone from the list: the pages follow the world, as the buttons now say.
    rbWorld_->setChecked(true);
    // Checking the button from code does not run onRBChanged, so the chooser is disabled and the
    // world announced here.
    comboRelative_->setEnabled(false);
    emit changedTransformRelative(worldFrameOf(group_));
  }
  rbRelative_->setEnabled(!names.isEmpty());
}

void GroupTransformPPImpl::onChildrenChanged(const J::Object&) {
  if (root_) return;
  fillRelativeList();
  // Tested after the refill: if the chosen group was lost, the refill has already switched to the
  // world and announced it.
  if (rbRelative_->isChecked()) emit changedTransformRelative(relativeGroup());
}

// The first report queues the refill and the flag swallows the rest: 500 objects made in one go
// cost one walk over the groups, not 500. The queued call is dropped if the page is destroyed
// first.
void GroupTransformPPImpl::onObjectLifetime(const J::Object&, bool) {
  if (rebuildDue_) return;
  rebuildDue_ = true;
  QMetaObject::invokeMethod(this, &GroupTransformPPImpl::rebuildIfDue, Qt::QueuedConnection);
}

void GroupTransformPPImpl::rebuildIfDue() {
  if (!rebuildDue_) return;
  // Cleared before the refill, so that a report arriving during it queues another one.
  rebuildDue_ = false;
  onChildrenChanged(group_);
}

void GroupTransformPPImpl::onActiveCameraChanged(const J::Camera& camera) {
  if (!rbView_->isChecked()) return;
  if (!camera.valid()) {
    rbWorld_->setChecked(true);
    return;
  }
  BusyMark busy;
  emit changedTransformRelative(camera.group());
}

}  // namespace JEditor
