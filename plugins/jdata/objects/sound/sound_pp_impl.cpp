/*
 * Edits a sound directly: each change of a slider, the effect or the samples goes to the sound at
 * once and is then announced by signals. Reading back fills the widgets from the sound, and the
 * edit slots ignore values the sound already has, so a refresh does not write. Changes to the
 * sample list refill the rows, which makes earlier row pointers invalid. The test player keeps at
 * most one preview object, and every path that starts or replaces it goes through stopPreview
 * first. BusyMark scopes surround the work on run-time objects and end before a message or prompt
 * opens.
 */
#include "sound/sound_pp_impl.h"

#include <algorithm>
#include <vector>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jserver/clip.h"
#include "jserver/object_iterator.h"
#include "sound/sample_columns.h"

namespace JEditor {

namespace {

constexpr int kMimeTypeColumn = 6;

// Looks the clip up by name each time a row is made; a clip that is not found gives an empty text.
QString mimeTypeOf(const J::Sample& sample) {
  const J::Clip clip = J::Clip::find(sample.clipName(), nullptr);
  return clip.valid() ? QString::fromUtf8(static_cast<const char*>(clip.mimeType())) : QString();
}

// The clip names that the sound's valid samples play.
std::vector<QString> usedClipNames(const J::Sound& sound) {
  std::vector<QString> names;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    if (sample.valid()) names.push_back(clipNameText(sample));
  }
  return names;
}

// Without a tool the check for internal clips is skipped and the other three conditions decide.
bool isStoredAudioClip(const J::Clip& clip, JData* tool) {
  return clip.valid() && clip.isPersistent() && clip.majorType() == "audio" && !(tool && tool->isInternal(clip));
}

}  // namespace

// The index is the position in the sound, not the row number. With position 1 empty, the samples
// at 0 and 2 make two rows with indexes 0 and 2, and Remove relies on that.
SoundPPImpl::SampleItem::SampleItem(unsigned int index, const J::Sample& sample, QTreeWidget* list)
    : QTreeWidgetItem(list), index_(index), sample_(sample) {
  showSample(*this, index, sample);
  setText(kMimeTypeColumn, mimeTypeOf(sample));
}

SoundPPImpl::SampleItem::~SampleItem() = default;

int SoundPPImpl::SampleItem::compare(const QTreeWidgetItem* other, int column, bool) const {
  return compareSampleRows(*this, *other, column);
}

// Qt calls this when it sorts the rows. It asks for ascending order because Qt itself reverses the
// result for a descending sort; a row outside a tree compares by column 0.
bool SoundPPImpl::SampleItem::operator<(const QTreeWidgetItem& other) const {
  const QTreeWidget* list = treeWidget();
  return compare(&other, list ? list->sortColumn() : 0, true) < 0;
}

SoundPPImpl::SoundPPImpl(const J::Sound& sound, bool readOnly, QWidget* parent, const char* name,
                         Qt::WindowFlags flags)
    : SoundPP(parent, name, flags), sound_(sound), readOnly_(readOnly) {
  for (FloatScaledSlider* slider : {fssMinDist_, fssMaxDist_, fssFadeIn_, fssFadeOut_}) {
    slider->setup(0.0f, 1000000.0f, -4, 6, 1);
    slider->setEnabled(!readOnly);
  }
  comboEffect_->setClassType(J::AudioEffect::classType());
  comboEffect_->setContext(sound_);
  comboEffect_->setEnabled(!readOnly);
  listSamples_->sortByColumn(kIndexColumn, Qt::AscendingOrder);
  // The slots are connected after the sliders are set up, so the setup cannot reach them and write
  // to the sound.
  connect(fssMinDist_, &FloatScaledSlider::valueChanged, this, &SoundPPImpl::onMinChanged);
  connect(fssMaxDist_, &FloatScaledSlider::valueChanged, this, &SoundPPImpl::onMaxChanged);
  connect(fssFadeIn_, &FloatScaledSlider::valueChanged, this, &SoundPPImpl::onFadeInChanged);
  connect(fssFadeOut_, &FloatScaledSlider::valueChanged, this, &SoundPPImpl::onFadeOutChanged);
  connect(comboEffect_, &ClassCombo::selectionChanged, this, &SoundPPImpl::onEffectChanged);
  connect(btnAdd_, &QPushButton::clicked, this, &SoundPPImpl::onAddClicked);
  connect(btnRemove_, &QPushButton::clicked, this, &SoundPPImpl::onRemoveClicked);
  connect(listSamples_, &QTreeWidget::itemSelectionChanged, this, &SoundPPImpl::onListSelectionChanged);
  connect(btnPlay_, &QPushButton::clicked, this, &SoundPPImpl::onPlayClicked);
  connect(btnStop_, &QPushButton::clicked, this, &SoundPPImpl::onStopClicked);
  // The first fill comes after the connections, so value changes it signals also reach
  // onMinChanged and onMaxChanged, which set the bounds of the opposite slider.
  onObjectChanged();
}

// The preview is a run-time object and not a child widget, so Qt's clean-up of the page would not
// end it.
SoundPPImpl::~SoundPPImpl() { stopPreview(); }

void SoundPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    fssMinDist_->setValue(sound_.falloff());
    fssMaxDist_->setValue(sound_.range());
    fssFadeIn_->setValue(sound_.fadeIn());
    fssFadeOut_->setValue(sound_.fadeOut());
    comboEffect_->setSelection(sound_.effectOverride());
    fillSampleList();
  }
  setWidgetStates();
}

void SoundPPImpl::fillSampleList() {
  // Clearing deletes the rows and with them the selection, so callers run setWidgetStates
  // afterwards.
  listSamples_->clear();
  if (!sound_.valid()) return;
  for (J::SampleIterator at = sound_.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    // The list owns the new row. Empty positions get no row, but the later rows keep their true
    // index.
    if (sample.valid()) new SampleItem(at.index(), sample, listSamples_);
  }
}

SoundPPImpl::SampleItem* SoundPPImpl::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = listSamples_->selectedItems();
  // The cast relies on the list holding SampleItem rows only, which is what fillSampleList puts
  // there.
  return selected.isEmpty() ? nullptr : static_cast<SampleItem*>(selected.first());
}

void SoundPPImpl::setWidgetStates() {
  const bool rowSelected = selectedRow() != nullptr;
  btnAdd_->setEnabled(!readOnly_);
  btnRemove_->setEnabled(!readOnly_ && rowSelected);
  chkLooping_->setEnabled(rowSelected);
  // Playing changes nothing in the sound, so Play and looping depend on the selection and not on
  // readOnly_.
  btnPlay_->setEnabled(rowSelected);
  btnStop_->setEnabled(true);
}

void SoundPPImpl::onMinChanged(float value) {
  {
    BusyMark busy;
    if (!sameFloat(value, sound_.falloff())) {
      sound_.setFalloff(value);
      emit objectChanged(sound_);
    }
  }
  // The bound follows even when the value equals the sound's, as it does on a refresh. With a
  // falloff of 5, the range slider starts at 5.
  fssMaxDist_->setMin(value);
}

void SoundPPImpl::onMaxChanged(float value) {
  {
    BusyMark busy;
    if (!sameFloat(value, sound_.range())) {
      sound_.setRange(value);
      emit objectChanged(sound_);
      // The range is the sound's extent: its instances' boxes follow.
      if (JData* tool = getJData()) tool->resetInstanceBoxes(sound_);
    }
  }
  fssMinDist_->setMax(value);
}

void SoundPPImpl::onFadeInChanged(float value) {
  BusyMark busy;
  if (sameFloat(value, sound_.fadeIn())) return;
  // setFade takes both fades, so the other one is passed on as the sound has it.
  sound_.setFade(value, sound_.fadeOut());
  emit objectChanged(sound_);
}

void SoundPPImpl::onFadeOutChanged(float value) {
  BusyMark busy;
  if (sameFloat(value, sound_.fadeOut())) return;
  sound_.setFade(sound_.fadeIn(), value);
  emit objectChanged(sound_);
}

void SoundPPImpl::onEffectChanged(const J::Object& chosen) {
  BusyMark busy;
  const J::AudioEffect effect = J::AudioEffect::cast(chosen);
  // Stops the selection set by onObjectChanged from being written back. An object that is not an
  // audio effect casts to an invalid handle, which clears the override.
  if (effect == sound_.effectOverride()) return;
  sound_.setEffectOverride(effect);
  emit objectChanged(sound_);
  // The effect is also shown as a child of the sound in the tree, so the tree must hear of the
  // change.
  emit childrenChanged(sound_);
}

QStringList SoundPPImpl::addableClips() const {
  BusyMark busy;
  const std::vector<QString> used = usedClipNames(sound_);
  JData* tool = getJData();
  QStringList offered;
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Clip::classType(), J::Database()); at.valid(); at.next()) {
    const J::Clip clip = J::Clip::cast(at.current());
    if (!isStoredAudioClip(clip, tool)) continue;
    const QString name = QString::fromUtf8(static_cast<const char*>(clip.name()));
    if (std::find(used.begin(), used.end(), name) != used.end()) continue;
    // This sample is made just to check the clip's validity and voice count; it is not added to
    // the sound.
    const J::Sample sample(clip);
    if (sample.valid() && sample.voiceCount() == 1) offered.append(name);
  }
  offered.sort();
  return offered;
}

void SoundPPImpl::onAddClicked() {
  stopPreview();
  Prompter::TextRequest request;
  request.kind = Prompter::Kind::Item;
  request.parent = this;
  request.caption = QStringLiteral("Select audio clip to add");
  request.label = QStringLiteral("Select Clip");
  request.items = addableClips();
  request.current = 0;
  request.editable = false;
  QString chosen;
  // Cancelling leaves the sound as it was, though the preview has already been stopped.
  if (!Prompter::current().askText(request, chosen)) return;
  J::Clip clip;
  {
    BusyMark busy;
    // The prompt returns a name, so the clip is looked up again; it may have gone while the prompt
    // was open.
    clip = J::Clip::find(chosen.toUtf8().constData(), "audio");
  }
  if (!clip.valid()) {
    Prompter::information(this, QStringLiteral("Can't find clip"),
                          QStringLiteral("Can't locate audio clip '%1'").arg(chosen));
    return;
  }
  {
    BusyMark busy;
    sound_.samples().add(J::Sample(clip));
  }
  samplesChanged();
}

void SoundPPImpl::onRemoveClicked() {
  const SampleItem* row = selectedRow();
  if (!row) return;
  // Taken while the row exists, since samplesChanged later deletes every row.
  const unsigned int index = row->index();
  stopPreview();
  {
    BusyMark busy;
    // The row's own position: two positions may play the same clip.
    J::SampleIterator at = sound_.samples();
    while (at.valid() && at.index() < index) at.next();
    // The position is emptied, not taken out, so the samples after it keep their indexes during
    // this step. If the sound has fewer positions by now, nothing is set.
    if (at.valid()) at.setSample(J::Sample());
  }
  samplesChanged();
}

// The rows and buttons are brought up to date before the signals go out, so receivers find the
// page in step with the sound.
void SoundPPImpl::samplesChanged() {
  {
    BusyMark busy;
    fillSampleList();
  }
  setWidgetStates();
  emit objectChanged(sound_);
  emit childrenChanged(sound_);
}

void SoundPPImpl::onListSelectionChanged() {
  // The preview belongs to the earlier selection, so it ends before the buttons are set for the
  // new one.
  stopPreview();
  setWidgetStates();
}

void SoundPPImpl::onStopClicked() {
  stopPreview();
  setWidgetStates();
}

void SoundPPImpl::onPlayClicked() {
  stopPreview();
  const SampleItem* row = selectedRow();
  if (!row) {
    Prompter::information(nullptr, QStringLiteral("Can't play"), QStringLiteral("Select a Sample to play."));
    return;
  }
  J::Clip clip;
  J::Sample sample;
  {
    BusyMark busy;
    clip = J::Clip::find(row->sample().clipName(), "audio");
    // The sample is made afresh from the clip found now, so playback does not depend on the one
    // stored in the row.
    if (clip.valid()) sample = J::Sample(clip);
  }
  if (!clip.valid()) {
    Prompter::information(nullptr, QStringLiteral("Can't play"), QStringLiteral("Can't find clip for sample"));
    return;
  }
  if (!sample.valid()) {
    Prompter::information(nullptr, QStringLiteral("Can't play"),
                          QStringLiteral("Invalid sample in clip - can't play it"));
    return;
  }
  const bool looping = chkLooping_->isChecked();
  // A looping preview does not end by itself. Play stays disabled until Stop, a new selection or a
  // refresh runs setWidgetStates.
  if (looping) btnPlay_->setEnabled(false);
  startPreview(sample, looping);
}

void SoundPPImpl::startPreview(const J::Sample& sample, bool looping) {
  BusyMark busy;
  // Made only to be heard: an object of the run time's transient database, never saved.
  preview_ = J::SimpleSound::create(nullptr, J::Database::transient());
  preview_.setSample(sample);
  // The fades and effect are copied when playback starts, so later edits on the page are heard at
  // the next Play.
  preview_.setFade(sound_.fadeIn(), sound_.fadeOut());
  preview_.setAudioEffect(sound_.effectOverride());
  preview_.play(looping, false);
}

void SoundPPImpl::stopPreview() {
  if (!preview_.valid()) return;
  BusyMark busy;
  if (preview_.playing()) preview_.stop();
  preview_.destroy();
  // The fresh handle is invalid, so a repeated call returns at the first test instead of
  // destroying the object twice.
  preview_ = J::SimpleSound();
}

}  // namespace JEditor
