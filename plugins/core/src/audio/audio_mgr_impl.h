// The audio manager: at start-up it opens the world's sound output through the audio driver its page names
// while audio is on, gives the output the page's levels and follows their changes; and it keeps a microphone of
// its own, unsaved, in the group of the camera that the camera selection tool makes active.
#pragma once

#include "jeplugcore/audio_mgr.h"
#include "jserver/camera.h"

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

 private:
  void followPrefs();
  void followCameraSelect();
  // Closes the output, and opens it again through the chosen driver while audio is on.
  void reopen();
  void applyLevels();
  void applyMicrophone();
  void dropMicrophone();

  ToolInfo& info_;
  J::SpeakerSet speakers_;
  J::Microphone microphone_;
};

}  // namespace JEditor
