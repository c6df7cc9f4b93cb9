// The device and the sound memory, and the registration of the five component classes as the library loads.
#include "jaudio/device.h"

#include "jcom/class_factory_base.h"
#include "parts.h"

namespace Audio {

namespace {

class DeviceImpl : public Com::ComObject<Device2> {
 public:
  DeviceImpl() : output_(Output::shared()) {}
  ~DeviceImpl() override {
    output_->setListener(nullptr);
    output_->releaseLingering();
  }

  bool ready() override { return output_->ready(); }
  float silenceLevel() override { return output_->silenceLevel(); }
  void setListener(Listener2* listener) override { output_->setListener(static_cast<ListenerImpl*>(listener)); }
  Com::Result createSound2D(Buffer2* buffer, Context2* context, SimpleSound2** sound) override {
    *sound = nullptr;
    const Com::Result checked = check(buffer, false);
    if (checked == Com::kOk) *sound = new SimpleSoundImpl(implOf(buffer), static_cast<ContextImpl*>(context));
    return checked;
  }
  Com::Result createSound3D(Buffer2* buffer, Context2* context, Sound3D2** sound) override {
    *sound = nullptr;
    const Com::Result checked = check(buffer, true);
    if (checked == Com::kOk) *sound = new Sound3DImpl(implOf(buffer), static_cast<ContextImpl*>(context));
    return checked;
  }
  void update() override { output_->update(); }
  float masterLevel() override { return output_->masterLevel(); }
  void setMasterLevel(float level) override { output_->setMasterLevel(level); }

 private:
  static BufferImpl* implOf(Buffer2* buffer) { return static_cast<BufferImpl*>(buffer); }
  Com::Result check(Buffer2* buffer, bool threeDimensional) {
    if (!ready()) return static_cast<Com::Result>(kFailure);
    if (!buffer || (threeDimensional && !implOf(buffer)->threeDimensional())) return Com::kInvalidArgument;
    return Com::kOk;
  }

  Utils::Ref<Output> output_;
};

class SoundMemoryImpl : public Com::ComObject<SoundMemory2> {
 public:
  unsigned totalSize() override { return SoundPool::the().total; }
  unsigned freeSize() override { return SoundPool::the().total - SoundPool::the().used; }
  Com::Result createBuffer(AudioData::Sample* sample, unsigned flags, Buffer2** buffer) override {
    *buffer = nullptr;
    if (!sample || (flags & (kTwoDimensional | kThreeDimensional)) == 0) return Com::kInvalidArgument;
    const unsigned size = sample->size();
    if (size > freeSize()) return kOutOfSoundMemory;
    *buffer = new BufferImpl(sample, flags, size);
    return Com::kOk;
  }
  Com::Result setTotalSize(unsigned size) override {
    if (size < SoundPool::the().used) return Com::kInvalidArgument;
    SoundPool::the().total = size;
    return Com::kOk;
  }
};

template <class Implementation>
using Registrar = Com::ClassRegistrar<Com::NonAggregatableClassFactory<Implementation>>;

const Registrar<DeviceImpl> deviceRegistrar(kDeviceClassId);
const Registrar<SoundMemoryImpl> soundMemoryRegistrar(kSoundMemoryClassId);
const Registrar<ListenerImpl> listenerRegistrar(kListenerClassId);
const Registrar<ContextImpl> contextRegistrar(kContextClassId);

}  // namespace

}  // namespace Audio
