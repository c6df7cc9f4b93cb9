#include "output.h"

#include <algorithm>

#include "audio/driver.h"
#include "jdevices/driver_manager.h"
#include "jutils/log.h"
#include "parts.h"

namespace Audio {

namespace {

const char kSourceFile[] = "platform/jaudio/output";

Output* live = nullptr;

// A program without a window of its own hands the sound device the desktop's: it only keys the cooperative
// level, and nothing draws into it.
HWND desktopWindow() {
  static char desktop;
  return reinterpret_cast<HWND>(&desktop);
}

void logWarning(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, "sound", -2, kSourceFile, line, "%s", text);
}

}  // namespace

Utils::Ref<Output> Output::shared() {
  if (live) return Utils::Ref<Output>(live);
  return Utils::Ref<Output>(new Output);
}

Output::Output() : plainGroup_(0), listener_(nullptr) {
  live = this;
  open();
}

Output::~Output() {
  if (listener_) listener_->release();
  live = nullptr;
}

void Output::open() {
  J::Driver* found = J::DriverManager::lookup("Sound", "DX8");
  if (!found) {
    logWarning(__LINE__, "jaudio: no \"Sound\" driver \"DX8\", world sound is silent");
    return;
  }
  Utils::Ref<Device> device = static_cast<Driver*>(found)->createDevice();
  OpenParameters parameters{};
  parameters.nativeWindow = desktopWindow();
  if (!device || !device->open(OpenRequest{sizeof parameters, &parameters}, nullptr)) {
    logWarning(__LINE__, "jaudio: the sound device did not open, world sound is silent");
    return;
  }
  if (device->createGroup(0.0f, 0, 0, 0, 0, &plainGroup_) != 0) {
    logWarning(__LINE__, "jaudio: the sound device made no voice group, world sound is silent");
    return;
  }
  device_ = device;
  device_->setMasterVolume(masterLevel_);
}

void Output::setMasterLevel(float level) {
  masterLevel_ = level;
  if (device_) device_->setMasterVolume(level);
}

void Output::leave(VoiceCore* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

void Output::linger(Com::Unknown* voice, VoiceCore* core) {
  for (const auto& held : lingering_) {
    if (held.second == core) return;
  }
  voice->addRef();
  lingering_.emplace_back(voice, core);
}

void Output::releaseLingering() {
  std::vector<std::pair<Com::Unknown*, VoiceCore*>> held;
  held.swap(lingering_);
  for (const auto& entry : held) entry.first->release();
}

void Output::setListener(ListenerImpl* listener) {
  if (listener) listener->addRef();
  if (listener_) listener_->release();
  listener_ = listener;
}

void Output::update() {
  std::vector<std::pair<Com::Unknown*, VoiceCore*>> ended;
  for (auto at = lingering_.begin(); at != lingering_.end();) {
    if (at->second->state() == kPlaying) {
      ++at;
      continue;
    }
    ended.push_back(*at);
    at = lingering_.erase(at);
  }
  if (ready()) {
    for (VoiceCore* voice : voices_) voice->apply(*device_, plainGroup_);
  }
  for (const auto& entry : ended) entry.first->release();
  if (!ready()) return;
  if (listener_) listener_->apply(*device_);
  device_->update();
}

}  // namespace Audio
