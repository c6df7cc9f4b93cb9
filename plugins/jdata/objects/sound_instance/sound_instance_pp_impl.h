// The "Sound Instance" page of a sound instance: effect override, multi-channel flag (the sample list takes
// several rows only while it is on), volume on a slider of positions 0 to 100 that only the user's move writes,
// and a test player that plays the selected samples of its sound on the instance in the chosen replay mode.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include "jserver/sound_instance.h"
#include "sound_instance/sound_instance_pp.h"

namespace J {
class Sample;
}

namespace JEditor {

class SoundInstancePPImpl : public SoundInstancePP {
  Q_OBJECT

 public:
  // A row of the sample list: a sample of the sound and the position it has in the sound's list.
  class SampleItem : public QTreeWidgetItem {
   public:
    // Appends itself to the list.
    SampleItem(const J::Sample& sample, unsigned int index, QTreeWidget* list);
    ~SampleItem() override;

    unsigned int index() const { return index_; }
    // -1, 0 or 1 for this row before, equal to or after the other by the column, ascending.
    int compare(const QTreeWidgetItem* other, int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;

   private:
    unsigned int index_;
  };

  SoundInstancePPImpl(const J::SoundInstance& instance, bool readOnly, QWidget* parent = nullptr,
                      const char* name = nullptr, Qt::WindowFlags flags = {});
  ~SoundInstancePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads every field and the sample list from the instance and its sound again; writes nothing.
  void onObjectChanged();

 protected slots:
  void onEffectChanged(const J::Object& chosen);
  void onMultiChannelToggled(bool on);
  void onVolumeChanged();
  void onPlayClicked();
  void onStopClicked();
  void setWidgetStates();

 private:
  void fillReplayModes();
  J::SoundInstance::ReplayMode replayMode() const;
  // The slider at the level's position, with its signals held so that nothing is written, and the level shown.
  void showVolume(float level);
  float volumeFromSlider() const;
  void fillSampleList();

  J::SoundInstance instance_;
  bool readOnly_;
};

}  // namespace JEditor
