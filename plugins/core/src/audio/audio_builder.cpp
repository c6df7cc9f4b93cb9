/*
 * Registers the builder with the editor from its own constructor, under the audio manager's tool
 * key as its name. create() makes a new manager around the shared static information.
 */
#include "audio/audio_builder.h"

#include "audio/audio_info.h"
#include "audio/audio_mgr_impl.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

AudioBuilder::AudioBuilder() {
  registerWithEditor(this);
}

QString AudioBuilder::name() { return QString::fromUtf8(AudioMgr::kToolKey); }

ToolInfo* AudioBuilder::info() { return &audioInfo(); }

Utils::Ref<Tool> AudioBuilder::create() { return Utils::Ref<Tool>(new AudioMgrImpl(audioInfo())); }

}  // namespace JEditor
