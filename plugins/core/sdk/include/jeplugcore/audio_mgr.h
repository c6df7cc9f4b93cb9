// The audio manager, under the tool key "vesk/core/audio": it opens the world's sound output through the
// chosen audio driver and keeps the listening microphone in the group of the active camera. Plug-ins find it
// through the plug-in manager and cast the tool to this face (null: the tool is absent).
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jeplugcore/export.h"
#include "jserver/sound_instance.h"
#include "jserver/speaker_set.h"

namespace JEditor {

class JEPLUGCORE_API AudioMgr : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/audio";

  AudioMgr() = default;
  ~AudioMgr() override = default;

  // The output open now: invalid while audio is off or the driver plays nothing.
  virtual J::SpeakerSet speakerSet() = 0;
  // The listening microphone; invalid while no camera is active.
  virtual J::Microphone microphone() = 0;
};

}  // namespace JEditor
