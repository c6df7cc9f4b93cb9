/*
 * Keeps the form and a live sound instance in step. A user's edit is written to the instance at
 * once and announced with objectChanged; onObjectChanged goes the other way and refills the form.
 * Refilling can fire the same widget signals as an edit, so the handlers compare with the instance
 * before they write, and the volume slider is silenced altogether. The test player works on the
 * selected sample rows, whose number depends on the multi-channel flag.
 */
#include "sound_instance/sound_instance_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include <vector>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_helpers.h"
#include "jserver/sample.h"
#include "jserver/sound.h"
#include "sound/sample_columns.h"

namespace JEditor {

namespace {

// These texts are both the combo's entries and what replayMode() compares against, so the two uses
// must stay identical.
const char kNormal[] = "Normal";
const char kLooping[] = "Looping";
const char kHit[] = "Hit";

}  // namespace

SoundInstancePPImpl::SampleItem::SampleItem(const J::Sample& sample, unsigned int index, QTreeWidget* list)
    : QTreeWidgetItem(list), index_(index) {
  showSample(*this, index, sample);
}

SoundInstancePPImpl::SampleItem::~SampleItem() = default;

int SoundInstancePPImpl::SampleItem::compare(const QTreeWidgetItem* other, int column, bool) const {
  return compareSampleRows(*this, *other, column);
}

bool SoundInstancePPImpl::SampleItem::operator<(const QTreeWidgetItem& other) const {
  const QTreeWidget* list = treeWidget();
  // A row outside a list has no sort column and is compared by column 0.
  return compare(&other, list ? list->sortColumn() : 0, true) < 0;
}

SoundInstancePPImpl::SoundInstancePPImpl(const J::SoundInstance& instance, bool readOnly, QWidget* parent,
                                         const char* name, Qt::WindowFlags flags)
    : SoundInstancePP(parent, name, flags), instance_(instance), readOnly_(readOnly) {
  fillReplayModes();
  comboEffect_->setClassType(J::AudioEffect::classType());
  comboEffect_->setContext(instance_);
  listSamples_->sortByColumn(kIndexColumn, Qt::AscendingOrder);
  connect(comboEffect_, &ClassCombo::selectionChanged, this, &SoundInstancePPImpl::onEffectChanged);
  connect(chkMultiChannel_, &QCheckBox::toggled, this, &SoundInstancePPImpl::onMultiChannelToggled);
  connect(sliderVolume_, &QSlider::valueChanged, this, &SoundInstancePPImpl::onVolumeChanged);
  connect(btnPlay_, &QPushButton::clicked, this, &SoundInstancePPImpl::onPlayClicked);
  connect(btnStop_, &QPushButton::clicked, this, &SoundInstancePPImpl::onStopClicked);
  connect(listSamples_, &QTreeWidget::itemSelectionChanged, this, &SoundInstancePPImpl::setWidgetStates);
  // Read-only disables the four editors but not the list, Play or Stop. The replay mode then stays
  // at the first entry, Normal.
  comboEffect_->setEnabled(!readOnly);
  chkMultiChannel_->setEnabled(!readOnly);
  sliderVolume_->setEnabled(!readOnly);
  comboReplayMode_->setEnabled(!readOnly);
  onObjectChanged();
}

SoundInstancePPImpl::~SoundInstancePPImpl() = default;

void SoundInstancePPImpl::fillReplayModes() {
  comboReplayMode_->addItem(QString::fromLatin1(kNormal));
  comboReplayMode_->addItem(QString::fromLatin1(kLooping));
  comboReplayMode_->addItem(QString::fromLatin1(kHit));
  comboReplayMode_->setCurrentIndex(0);
}

J::SoundInstance::ReplayMode SoundInstancePPImpl::replayMode() const {
  const QString mode = comboReplayMode_->currentText();
  if (mode == QLatin1String(kNormal)) return J::SoundInstance::kNormal;
  if (mode == QLatin1String(kLooping)) return J::SoundInstance::kLooping;
  return J::SoundInstance::kHit;
}

void SoundInstancePPImpl::onObjectChanged() {
  {
    BusyMark busy;
    comboEffect_->setSelection(instance_.effectOverride());
    // This may emit toggled, but the handler finds the flag equal to the instance's and writes
    // nothing.
    chkMultiChannel_->setChecked(instance_.multiChannel());
    showVolume(instance_.volume());
    fillSampleList();
  }
  setWidgetStates();
}

void SoundInstancePPImpl::showVolume(float level) {
  // The slider has whole positions, so a level generally gets rounded to one. Were the signal let
  // through, the rounded level could be written back to the instance merely by showing it.
  const QSignalBlocker held(sliderVolume_);
  sliderVolume_->setValue(JHelpers::decibelsToInt(level, sliderVolume_->minimum(), sliderVolume_->maximum()));
  lblVolume_->setText(JHelpers::volumeText(level));
}

float SoundInstancePPImpl::volumeFromSlider() const {
  return JHelpers::intToDecibels(sliderVolume_->value(), sliderVolume_->minimum(), sliderVolume_->maximum());
}

void SoundInstancePPImpl::fillSampleList() {
  listSamples_->clear();
  const J::Sound sound = instance_.sound();
  if (!sound.valid()) return;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    // The row keeps the iterator's index rather than its own row number. If the middle one of
    // samples 0, 1 and 2 is invalid, the two rows carry 0 and 2, which are the positions play()
    // needs. The list owns the rows, and clear() deletes them.
    if (sample.valid()) new SampleItem(sample, at.index(), listSamples_);
  }
}

void SoundInstancePPImpl::setWidgetStates() {
  bool multiChannel = false;
  {
    BusyMark busy;
    multiChannel = instance_.multiChannel();
  }
  const QAbstractItemView::SelectionMode mode =
      multiChannel ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  // The selection is dropped only when the mode really changes, as several rows might otherwise
  // stay selected in single mode. Clearing can re-enter this slot through itemSelectionChanged;
  // the mode already matches by then, so the nested call passes over this branch.
  if (listSamples_->selectionMode() != mode) {
    listSamples_->setSelectionMode(mode);
    listSamples_->clearSelection();
  }
  btnPlay_->setEnabled(!listSamples_->selectedItems().isEmpty());
  btnStop_->setEnabled(true);
}

void SoundInstancePPImpl::onVolumeChanged() {
  const float level = volumeFromSlider();
  BusyMark busy;
  // A move that leaves the level equal within tolerance is neither written nor announced.
  if (sameFloat(level, instance_.volume())) return;
  lblVolume_->setText(JHelpers::volumeText(level));
  instance_.setVolume(level);
  emit objectChanged(instance_);
}

void SoundInstancePPImpl::onMultiChannelToggled(bool on) {
  {
    BusyMark busy;
    if (on != instance_.multiChannel()) {
      instance_.setMultiChannel(on);
      emit objectChanged(instance_);
    }
  }
  // Runs after the write because it reads the flag back from the instance to choose the selection
  // mode.
  setWidgetStates();
}

void SoundInstancePPImpl::onEffectChanged(const J::Object& chosen) {
  BusyMark busy;
  const J::AudioEffect effect = J::AudioEffect::cast(chosen);
  if (effect == instance_.effectOverride()) return;
  instance_.setEffectOverride(effect);
  emit objectChanged(instance_);
  // The effect appears below the instance in the tree, so its children are announced besides its
  // own properties.
  emit childrenChanged(instance_);
}

// The selected rows in the list's order, each played in the same mode; what the engine answers is not shown.
void SoundInstancePPImpl::onPlayClicked() {
  std::vector<unsigned int> positions;
  // Walking the list gives the order on screen, which selectedItems() does not promise. With rows
  // sorted 3, 2, 1 and the outer two selected, 3 is played before 1. The cast holds because
  // fillSampleList adds no other kind of row.
  for (int at = 0; at < listSamples_->topLevelItemCount(); ++at) {
    QTreeWidgetItem* row = listSamples_->topLevelItem(at);
    if (row->isSelected()) positions.push_back(static_cast<SampleItem*>(row)->index());
  }
  const J::SoundInstance::ReplayMode mode = replayMode();
  BusyMark busy;
  for (unsigned int position : positions) instance_.play(position, mode, J::SoundInstance::kWithInstance);
}

void SoundInstancePPImpl::onStopClicked() {
  BusyMark busy;
  instance_.stop();
}

}  // namespace JEditor
