// The audio manager: at start-up it opens the world's sound output through the audio driver its page names
// while audio is on, gives the output the page's levels and follows their changes; and it keeps a microphone of
// its own, unsaved, in the group of the camera that the camera selection tool makes active, taken out of the
// group around every save so that no stored group refers to it.
#pragma once

#include "jeplugcore/audio_mgr.h"
#include "jserver/camera.h"
#include "jserver/group.h"

namespace JEditor {

class AudioMgrImpl : public AudioMgr {
  Q_OBJECT

 public:
  // The tool answers with the plug-in's static information.
  explicit AudioMgrImpl(ToolInfo& info);
  // The same, for the plug-in's builder.
  static Utils::Ref<Tool> create(ToolInfo& info);
  ~AudioMgrImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;
  J::SpeakerSet speakerSet() override;
  J::Microphone microphone() override;

 public slots:
  // The microphone moves into the camera's group; without a camera it goes.
  void onActiveCameraChanged(const J::Camera& camera);
  // Around a save: the microphone leaves its group, then comes back into it.
  void unplug();
  void replug();

 private:
  void followPrefs();
  void followCameraSelect();
  void followSaves();
  // Closes the output, and opens it again through the chosen driver while audio is on.
  void reopen();
  void applyLevels();
  void applyMicrophone();
  void dropMicrophone();

  ToolInfo& info_;
  J::SpeakerSet speakers_;
  J::Microphone microphone_;
  J::Group unpluggedGroup_;
};

}  // namespace JEditor
