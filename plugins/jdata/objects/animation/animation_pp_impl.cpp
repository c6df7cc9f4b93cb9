/*
 * Fills and refreshes the viewer in one chain: a re-read rebuilds the segment chooser and the
 * track box, then readSegment() turns the chosen segment into a time window and listKeys() lists
 * the chosen track's keys inside it. Choosing another segment runs those last two steps; choosing
 * another track runs the listing alone, on the stored window. While filling_ is set both handlers
 * do nothing, so that the page's own changes to its widgets start no listing halfway.
 */
#include "animation/animation_pp_impl.h"

#include <QtCore/QStringList>

#include <cfloat>

#include "common/click_sort.h"

namespace JEditor {

namespace {

const QString kAll = QStringLiteral("<all>");

QString timeText(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

QString valueText(const Maths::Vec4<float>& value) {
  return QStringLiteral("%1, %2, %3, %4")
      .arg(static_cast<double>(value.x))
      .arg(static_cast<double>(value.y))
      .arg(static_cast<double>(value.z))
      .arg(static_cast<double>(value.w));
}

// The least and the greatest of each component over the values folded in.
struct ValueRange {
  // The bounds start inside out, so the first value folded in replaces both. After (1, 5, 0, 1)
  // and (3, 2, 0, 1) they are (1, 2, 0, 1) and (3, 5, 0, 1), which need not be values of a key.
  Maths::Vec4<float> least{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  Maths::Vec4<float> greatest{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};

  void fold(const Maths::Vec4<float>& value) {
    const float components[4] = {value.x, value.y, value.z, value.w};
    float* lows[4] = {&least.x, &least.y, &least.z, &least.w};
    float* highs[4] = {&greatest.x, &greatest.y, &greatest.z, &greatest.w};
    for (int index = 0; index < 4; ++index) {
      if (components[index] < *lows[index]) *lows[index] = components[index];
      if (components[index] > *highs[index]) *highs[index] = components[index];
    }
  }
};

}  // namespace

AnimationPPImpl::ListItem::ListItem(QTreeWidget* list, unsigned int keyIndex, const QStringList& texts)
    : QTreeWidgetItem(list, texts), keyIndex_(keyIndex) {}

// The cast holds as long as the list gets no rows but ListItems. Comparing the index rather than
// the text puts key 2 before key 10.
bool AnimationPPImpl::ListItem::operator<(const QTreeWidgetItem& other) const {
  return keyIndex_ < static_cast<const ListItem&>(other).keyIndex_;
}

AnimationPPImpl::AnimationPPImpl(const J::Animation& animation, bool, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : AnimationPP(parent, name, flags), animation_(animation) {
  sortOnHeaderClick(*listKeys_, {0});
  // The first fill runs before the signals are connected and calls the handlers' work directly.
  onObjectChanged();
  connect(comboSegments_, &QComboBox::textActivated, this, &AnimationPPImpl::onSegmentActivated);
  connect(spinTrack_, qOverload<int>(&QSpinBox::valueChanged), this, &AnimationPPImpl::onTrackChanged);
}

AnimationPPImpl::~AnimationPPImpl() = default;

QString AnimationPPImpl::keyTypeText(unsigned int type) {
  switch (type) {
    case J::Animation::kStep:
      return QStringLiteral("step");
    case J::Animation::kLinear:
      return QStringLiteral("linear");
    case J::Animation::kSmooth:
      return QStringLiteral("smooth");
    default:
      return QStringLiteral("unknown");
  }
}

void AnimationPPImpl::onObjectChanged() {
  fillSegments();
  // fillSegments() cleared the flag on its way out. It is needed again because setValue() emits
  // valueChanged, which would list keys while the box is half set.
  filling_ = true;
  const unsigned int tracks = keyedTrackCount();
  spinTrack_->setValue(1);
  // Without a keyed track there is no track to choose: the box keeps 1 and is disabled.
  spinTrack_->setMaximum(tracks > 0 ? static_cast<int>(tracks) : 1);
  spinTrack_->setEnabled(tracks > 0);
  edtNumTracks_->setText(QString::number(tracks));
  filling_ = false;
  // This must follow the clearing of filling_, or the handler would return at once and leave the
  // old keys on show.
  onSegmentActivated(kAll);
}

// The text passed in is not used: readSegment() asks the chooser itself, which also serves the
// call from onObjectChanged().
void AnimationPPImpl::onSegmentActivated(const QString&) {
  if (filling_) return;
  readSegment();
  listKeys();
}

void AnimationPPImpl::onTrackChanged(int) {
  if (!filling_) listKeys();
}

void AnimationPPImpl::fillSegments() {
  filling_ = true;
  comboSegments_->clear();
  QStringList names;
  for (unsigned int index = 0; index < animation_.segmentCount(); ++index) {
    J::Text name;
    float start = 0;
    float end = 0;
    // A result with the top bit set counts as a failure, and that segment is left out of the
    // chooser.
    if ((animation_.getSegment(index, name, start, end) & 0x80000000u) == 0) {
      names.append(QString::fromUtf8(static_cast<const char*>(name)));
    }
  }
  // Sorting comes before the prepend, so that "<all>" stays at index 0 whatever the segments are
  // called.
  names.sort();
  names.prepend(kAll);
  comboSegments_->addItems(names);
  comboSegments_->setCurrentIndex(0);
  filling_ = false;
}

// Only empty tracks at the end are cut off. Track sizes 4, 0, 2, 0, 0 give 3, so the empty second
// track can still be chosen and shows no keys.
unsigned int AnimationPPImpl::keyedTrackCount() const {
  unsigned int tracks = animation_.trackCount();
  while (tracks > 0 && animation_.trackSize(tracks - 1) == 0) --tracks;
  return tracks;
}

void AnimationPPImpl::readSegment() {
  const QString chosen = comboSegments_->currentText();
  if (chosen == kAll) {
    start_ = animation_.startTime();
    end_ = animation_.endTime();
    windowSet_ = true;
  } else {
    // When the segment cannot be read, windowSet_ turns false: both time fields go blank and
    // listKeys() lists nothing.
    windowSet_ = (animation_.getSegment(chosen.toUtf8().constData(), start_, end_) & 0x80000000u) == 0;
  }
  edtSegStart_->setText(windowSet_ ? timeText(start_) : QString());
  edtSegEnd_->setText(windowSet_ ? timeText(end_) : QString());
}

void AnimationPPImpl::listKeys() {
  listKeys_->clear();
  const bool trackChosen = spinTrack_->isEnabled();
  // The box counts from 1 and the animation from 0, so 3 in the box is track 2. With the box
  // disabled the index is not used.
  const unsigned int track = static_cast<unsigned int>(spinTrack_->value() - 1);
  chkQuaternion_->setChecked(trackChosen && animation_.quaternionTrack(track));
  // A segment may end before it starts: start 10 and end 4 give the window 4 to 10.
  const float low = std::min(start_, end_);
  const float high = std::max(start_, end_);
  ValueRange range;
  unsigned int listed = 0;
  const unsigned int keys = trackChosen && windowSet_ ? animation_.trackSize(track) : 0;
  for (unsigned int key = 0; key < keys; ++key) {
    J::Animation::KeyType type = J::Animation::kStep;
    float time = 0;
    Maths::Vec4<float> value;
    // Both ends of the window belong to it, so a key on the border of two adjoining segments shows
    // in both.
    if (!animation_.getKey(track, key, type, time, value) || !(low <= time && time <= high)) continue;
    ++listed;
    // The first column keeps the key's number within the track, the second counts the rows listed.
    // Keys at 0, 5, 10 and 15 in the window 5 to 10 give the rows 2, 1 and 3, 2. The tree owns the
    // row and deletes it in clear().
    new ListItem(listKeys_, key + 1,
                 {QString::number(key + 1), QString::number(listed), timeText(time), valueText(value),
                  keyTypeText(type)});
    range.fold(value);
  }
  edtNumKeys_->setText(QString::number(listed));
  // With no key listed the range still holds its starting bounds, so the fields are left blank.
  edtMinValue_->setText(listed > 0 ? valueText(range.least) : QString());
  edtMaxValue_->setText(listed > 0 ? valueText(range.greatest) : QString());
}

}  // namespace JEditor
