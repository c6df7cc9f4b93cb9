/*
 * Keeps two things in step with the preferences: the open sound output and a listening microphone.
 * At stage 0 the manager connects to the preference pages, the camera selection tool and the file
 * manager, then opens the output. From then on signals drive it: a page change reopens the output
 * or reapplies values, a camera change moves the microphone, and a save takes it out and puts it
 * back. An invalid handle stands for "none" throughout, so the apply methods return at once when
 * there is nothing to act on.
 */
#include "audio/audio_mgr_impl.h"

#include "audio/audio_driver.h"
#include "audio/audio_mgr_pref.h"
#include "audio/mike_pref.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jeplugcore/camera_select.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "log_category.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

// Null when there is no plug-in manager, no builder of that name, or one of another class;
// reopen() treats these cases alike.
AudioDriverBuilder* findDriver(const QString& name) {
  PluginManager* plugins = editorPlugins();
  return plugins ? dynamic_cast<AudioDriverBuilder*>(
                       plugins->findBuilder(QString::fromUtf8(AudioDriverBuilder::kType), name))
                 : nullptr;
}

}  // namespace

Utils::Ref<Tool> AudioMgrImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new AudioMgrImpl(info)); }

AudioMgrImpl::AudioMgrImpl(ToolInfo& info) : info_(info) {}

AudioMgrImpl::~AudioMgrImpl() {
  dropMicrophone();
  speakers_.close();
}

ToolInfo* AudioMgrImpl::info() { return &info_; }

void AudioMgrImpl::initialise(int stage) {
  if (stage != 0) return;
  followPrefs();
  // The camera selection tool is looked up only here; if it is absent at this stage, its camera
  // changes are not followed.
  followCameraSelect();
  followSaves();
  reopen();
}

J::SpeakerSet AudioMgrImpl::speakerSet() { return speakers_.valid() ? speakers_ : J::SpeakerSet(); }

J::Microphone AudioMgrImpl::microphone() { return microphone_.valid() ? microphone_ : J::Microphone(); }

void AudioMgrImpl::onActiveCameraChanged(const J::Camera& camera) {
  BusyBracket busy;
  const J::Group group = camera.group();
  if (!group.valid()) {
    dropMicrophone();
    return;
  }
  if (microphone_.valid()) {
    // An existing microphone is moved rather than made again, so handles already given out by
    // microphone() still refer to the one in use.
    microphone_.setGroup(group);
  } else {
    microphone_ = J::Microphone::create(nullptr, group, J::Database::transient());
  }
  applyMicrophone();
}

void AudioMgrImpl::unplug() {
  if (!microphone_.valid()) return;
  BusyBracket busy;
  // The group must be remembered before the microphone is destroyed, since replug() has nothing
  // else to tell it where to return.
  unpluggedGroup_ = microphone_.group();
  dropMicrophone();
}

void AudioMgrImpl::replug() {
  const J::Group group = unpluggedGroup_;
  // Clearing the remembered group makes a second replug() without an unplug() do nothing. If a
  // camera change during the save has already made a microphone, that one stays.
  unpluggedGroup_ = J::Group();
  if (!group.valid() || microphone_.valid()) return;
  BusyBracket busy;
  microphone_ = J::Microphone::create(nullptr, group, J::Database::transient());
  applyMicrophone();
}

// The connected methods take no arguments and read the pages afresh, so a change of one level
// applies the whole group again. Only the on/off switch and the driver need the output reopened.
void AudioMgrImpl::followPrefs() {
  AudioMgrPref& prefs = AudioMgrPref::instance();
  connect(&prefs, &AudioMgrPref::changedEnabled, this, &AudioMgrImpl::reopen);
  connect(&prefs, &AudioMgrPref::changedDriver, this, &AudioMgrImpl::reopen);
  connect(&prefs, &AudioMgrPref::changedCacheSize, this, &AudioMgrImpl::applyLevels);
  connect(&prefs, &AudioMgrPref::changedMasterVolume, this, &AudioMgrImpl::applyLevels);
  connect(&prefs, &AudioMgrPref::changedAmbientVolume, this, &AudioMgrImpl::applyLevels);
  MikePref& microphone = MikePref::instance();
  connect(&microphone, &MikePref::changedType, this, &AudioMgrImpl::applyMicrophone);
  connect(&microphone, &MikePref::changedVolume, this, &AudioMgrImpl::applyMicrophone);
}

// The camera selection tool, or none: it is reached by its key and converted to its face.
void AudioMgrImpl::followCameraSelect() {
  PluginManager* plugins = editorPlugins();
  const Utils::Ref<Tool> tool = plugins ? plugins->tool(QString::fromUtf8(CameraSelect::kToolKey)) : Utils::Ref<Tool>();
  if (auto* cameras = dynamic_cast<CameraSelect*>(tool.get())) {
    connect(cameras, &CameraSelect::activeCameraChanged, this, &AudioMgrImpl::onActiveCameraChanged);
  }
}

void AudioMgrImpl::followSaves() {
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::saveUnplugData, this, &AudioMgrImpl::unplug);
    connect(files.get(), &FileManager::saveReplugData, this, &AudioMgrImpl::replug);
  }
}

void AudioMgrImpl::reopen() {
  speakers_.close();
  // The handle is emptied before the early returns below, so audio switched off or an unknown
  // driver leaves no output behind.
  speakers_ = J::SpeakerSet();
  const AudioMgrPref& prefs = AudioMgrPref::instance();
  if (!prefs.enabled()) return;
  AudioDriverBuilder* driver = findDriver(prefs.driver());
  // This also happens with the default DX8 driver when no device was listed at load, because its
  // builder was then not registered.
  if (!driver) {
    JECORE_WARNING("There is no audio driver '%s' - audio is off", prefs.driver().toUtf8().constData());
    return;
  }
  speakers_ = driver->openSpeakers();
  // A newly opened output knows nothing of the page, so the levels follow at once; after the null
  // driver the set is invalid and this does nothing.
  applyLevels();
}

void AudioMgrImpl::applyLevels() {
  if (!speakers_.valid()) return;
  const AudioMgrPref& prefs = AudioMgrPref::instance();
  speakers_.setMasterVolume(prefs.masterVolume());
  speakers_.setAmbientVolume(prefs.ambientVolume());
  // The page counts in MB and the output in bytes: 64 becomes 67108864. The page's most, 1024,
  // becomes 1073741824, which still fits 32 unsigned bits. A non-zero result means the size was
  // refused.
  if (speakers_.setCacheSize(prefs.cacheSize() << 20) != 0) {
    JECORE_WARNING("The sound cache stays at %u bytes: its sounds need more than %u MB", speakers_.cacheSize(),
                   prefs.cacheSize());
  }
}

void AudioMgrImpl::applyMicrophone() {
  if (!microphone_.valid()) return;
  const MikePref& prefs = MikePref::instance();
  // Any type other than the simple one selects the head input.
  microphone_.setInputType(prefs.type() == MikePref::kSimple ? J::Microphone::kSimple : J::Microphone::kHead);
  microphone_.setVolume(prefs.volume());
}

void AudioMgrImpl::dropMicrophone() {
  if (microphone_.valid()) microphone_.destroy();
  microphone_ = J::Microphone();
}

}  // namespace JEditor
