#include "parts.h"

namespace Audio {

namespace {

constexpr unsigned kPitchEffect = 1;
constexpr unsigned kReverbEffect = 3;
// The sound device's standard effects: chorus, compressor, distortion, echo, flanger, gargle, reverb,
// parametric equaliser, waves reverb.
constexpr unsigned kFirstStandardEffect = 100;
constexpr unsigned kLastStandardEffect = 108;

bool knownEffect(unsigned number) {
  return number == 0 || number == kPitchEffect || number == kReverbEffect ||
         (number >= kFirstStandardEffect && number <= kLastStandardEffect);
}

}  // namespace

ContextImpl::ContextImpl() : output_(Output::shared()), group_(0), effect_(0) {
  if (output_->ready() && output_->device()->createGroup(0.0f, 0, 0, 0, 0, &group_) != 0) group_ = 0;
}

ContextImpl::~ContextImpl() {
  if (group_ && output_->ready()) output_->device()->destroyGroup(group_);
}

float ContextImpl::floatParameter(unsigned index, unsigned subIndex) {
  const auto found = floats_.find({index, subIndex});
  return found == floats_.end() ? 0.0f : found->second;
}

int ContextImpl::intParameter(unsigned index, unsigned subIndex) {
  const auto found = ints_.find({index, subIndex});
  return found == ints_.end() ? 0 : found->second;
}

Com::Result ContextImpl::setEffect(unsigned number) {
  if (!knownEffect(number)) return Com::kInvalidArgument;
  if (group_) {
    Device& device = *output_->device();
    const Result result = number == 0 ? device.clearGroupEffect(group_) : device.setGroupEffect(group_, number);
    if (result & 0x80000000u) return static_cast<Com::Result>(result);
  }
  effect_ = number;
  return Com::kOk;
}

// The parameter's index is the sound device's code, its sub-index the code's word.
void ContextImpl::setFloatParameter(unsigned index, unsigned subIndex, float value) {
  floats_[{index, subIndex}] = value;
  if (group_) output_->device()->setGroupParameter(group_, index, subIndex, value);
}

void ContextImpl::setIntParameter(unsigned index, unsigned subIndex, int value) {
  ints_[{index, subIndex}] = value;
  if (group_) output_->device()->setGroupParameter(group_, index, subIndex, static_cast<uint32_t>(value));
}

float ContextImpl::rate() const {
  if (effect_ != kPitchEffect) return 1.0f;
  const auto found = floats_.find({0, 0});
  return found == floats_.end() || found->second <= 0.0f ? 1.0f : found->second;
}

}  // namespace Audio
