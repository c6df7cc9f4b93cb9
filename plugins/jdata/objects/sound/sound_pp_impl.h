// The "Sound" page of a sound: falloff and range (an edit of either bounds the other's slider), fades, effect
// override, the sample list with Add and Remove, and a test player whose preview simple sound, made in the run
// time's transient database, is destroyed on Stop, a new selection, Add, Remove, the next Play and the page's end.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "sound/sound_pp.h"

namespace JEditor {

class SoundPPImpl : public SoundPP {
  Q_OBJECT

 public:
  // A row of the sample list: the sample at its position in the sound's list, and its clip's MIME type.
  class SampleItem : public QTreeWidgetItem {
   public:
    // Appends itself to the list.
    SampleItem(unsigned int index, const J::Sample& sample, QTreeWidget* list);
    ~SampleItem() override;

    unsigned int index() const { return index_; }
    const J::Sample& sample() const { return sample_; }
    // -1, 0 or 1 for this row before, equal to or after the other by the column, ascending.
    int compare(const QTreeWidgetItem* other, int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;

   private:
    unsigned int index_;
    J::Sample sample_;
  };

  SoundPPImpl(const J::Sound& sound, bool readOnly, QWidget* parent = nullptr, const char* name = nullptr,
              Qt::WindowFlags flags = {});
  ~SoundPPImpl() override;

  // The simple sound the test player plays; invalid while there is none.
  const J::SimpleSound& preview() const { return preview_; }

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads every field and the sample list from the sound again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onMinChanged(float value);
  void onMaxChanged(float value);
  void onFadeInChanged(float value);
  void onFadeOutChanged(float value);
  void onAddClicked();
  void onRemoveClicked();
  void onListSelectionChanged();
  void onEffectChanged(const J::Object& chosen);
  void onPlayClicked();
  void onStopClicked();

 private:
  void fillSampleList();
  void setWidgetStates();
  // A new preview sound playing the sample with the sound's fades and effect.
  void startPreview(const J::Sample& sample, bool looping);
  void stopPreview();
  SampleItem* selectedRow() const;
  // The names of the stored audio clips the user may add: not internal, not used by the sound, one voice.
  QStringList addableClips() const;
  // After a change of the sample list.
  void samplesChanged();

  J::Sound sound_;
  bool readOnly_;
  J::SimpleSound preview_;
};

}  // namespace JEditor
