#include "audio/audio_builder.h"

#include "audio/audio_info.h"
#include "audio/audio_mgr_impl.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

AudioBuilder::AudioBuilder() {
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString AudioBuilder::name() { return QString::fromUtf8(AudioMgr::kToolKey); }

ToolInfo* AudioBuilder::info() { return &audioInfo(); }

Utils::Ref<Tool> AudioBuilder::create() { return Utils::Ref<Tool>(new AudioMgrImpl(audioInfo())); }

}  // namespace JEditor
