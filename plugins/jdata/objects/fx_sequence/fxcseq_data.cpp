#include "fx_sequence/fxcseq_data.h"

#include "common/references.h"

namespace JEditor {

namespace {

FXCSeqData::Use recordOf(const J::FxClassUse& use) {
  return {referenceName(use.fxClass), use.life, use.lifeRange, use.lifeDistribution};
}

// The engine's uses the records stand for; a record whose class name names no class any more is left out,
// while an empty name stays a use of no class, as it was read.
std::vector<J::FxClassUse> usesOf(const std::vector<FXCSeqData::Use>& records) {
  std::vector<J::FxClassUse> uses;
  for (const FXCSeqData::Use& record : records) {
    const J::FxClass used = J::FxClass::cast(referencedObject(record.className));
    if (!record.className.isEmpty() && !used.valid()) continue;
    uses.emplace_back(used, record.life, record.lifeRange, record.lifeDistribution);
  }
  return uses;
}

// Every use again when the count differs, else each one that differs in place; true when any was written.
bool writeUses(J::FxClassSequence& sequence, const std::vector<J::FxClassUse>& uses) {
  const auto count = static_cast<unsigned int>(uses.size());
  if (sequence.size() != count) {
    sequence.clear();
    for (const J::FxClassUse& use : uses) sequence.add(use);
    return true;
  }
  bool written = false;
  for (unsigned int index = 0; index < count; ++index) {
    if (sequence.at(index) == uses[index]) continue;
    sequence.set(index, uses[index]);
    written = true;
  }
  return written;
}

}  // namespace

bool FXCSeqData::Use::operator==(const Use& other) const {
  return className == other.className && life == other.life && lifeRange == other.lifeRange &&
         lifeDistribution == other.lifeDistribution;
}

FXCSeqData::FXCSeqData() = default;
FXCSeqData::~FXCSeqData() = default;

void FXCSeqData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  uses_.clear();
  const J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  if (!sequence.valid()) return;
  for (unsigned int index = 0; index < sequence.size(); ++index) uses_.push_back(recordOf(sequence.at(index)));
}

bool FXCSeqData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  if (!sequence.valid()) return changed;
  if (!writeUses(sequence, usesOf(uses_))) return changed;
  emit childrenChanged(sequence);
  return true;
}

bool FXCSeqData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const FXCSeqData*>(&other);
  return same && uses_ == same->uses_ && JObjectDataImpl::equals(other);
}

J::Object FXCSeqData::create() { return J::FxClassSequence::create(recordedName(), recordedDatabase()); }

J::Object FXCSeqData::find() { return J::FxClassSequence::find(recordedName()); }

void FXCSeqData::destroy() {
  J::FxClassSequence sequence = J::FxClassSequence::find(recordedName());
  if (sequence.valid()) sequence.destroy();
}

}  // namespace JEditor
