/*
 * Opens sound output through one of two drivers and lists the device descriptions that decide
 * whether the DX8 one is offered. The null driver registers unconditionally, while the DX8 driver
 * first asks deviceNames() and registers together with its page or not at all.
 */
#include "audio/audio_driver.h"

#include <vector>

#include "audio/device.h"
#include "audio/driver.h"
#include "audio/dx8_pref.h"
#include "jdevices/driver_manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// The list as the device writes it: descriptions each ended by a NUL, and a NUL after the last.
QStringList splitNames(const std::vector<char>& buffer) {
  // An empty description cannot occur inside the list, because its NUL reads as the end: the bytes
  // A, NUL, B, NUL, NUL give the two names A and B.
  QStringList names;
  for (const char* at = buffer.data(); at < buffer.data() + buffer.size() && *at; at += qstrlen(at) + 1) {
    names.append(QString::fromUtf8(at));
  }
  return names;
}

}  // namespace

QString AudioDriverBuilder::type() { return QString::fromUtf8(kType); }

NullAudioDriver::NullAudioDriver() {
  registerWithEditor(this);
}

QString NullAudioDriver::name() { return QString::fromUtf8(kName); }

QString NullAudioDriver::label() { return QStringLiteral("Null"); }

J::SpeakerSet NullAudioDriver::openSpeakers() { return J::SpeakerSet(); }

DX8AudioDriver::DX8AudioDriver(DX8Pref& page) {
  PluginManager* plugins = editorPlugins();
  // The devices are counted once, during construction, so one that appears later does not bring
  // the driver or its page back.
  if (!plugins || deviceNames().isEmpty()) return;
  plugins->registerBuilder(this);
  plugins->registerBuilder(&page);
}

QString DX8AudioDriver::name() { return QString::fromUtf8(kName); }

QString DX8AudioDriver::label() { return QStringLiteral("DX8"); }

J::SpeakerSet DX8AudioDriver::openSpeakers() { return J::SpeakerSet::open(); }

QStringList DX8AudioDriver::deviceNames() {
  J::Driver* found = J::DriverManager::lookup("Sound", "DX8");
  if (!found) return {};
  const Utils::Ref<Audio::Device> device = static_cast<Audio::Driver*>(found)->createDevice();
  if (!device) return {};
  // The first request offers one byte and its result is ignored; it serves to learn the needed
  // capacity, which the device leaves in the list.
  std::vector<char> buffer(1);
  Audio::NameList list{1, buffer.data()};
  Audio::NameListRequest request{sizeof list, &list};
  device->deviceNames(request);
  buffer.assign(list.capacity, '\0');
  // The assignment may have moved the vector's storage, so the list must point at it again before
  // the second request.
  list.buffer = buffer.data();
  if (device->deviceNames(request) != 0) return {};
  return splitNames(buffer);
}

}  // namespace JEditor
