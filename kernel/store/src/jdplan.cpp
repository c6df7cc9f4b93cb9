/*
 * Compiles the parser's walk over a class description into a plan, a list of steps, and runs it to
 * pack objects into a stream or unpack them from it. of() hands out the plan cached in the class's
 * slot, and compiles one only after walkedWell() has noted a parser walk in the current
 * generation. pack() and unpack() each set up a Run, which walks the object's own fields and then
 * the targets of the pointers queued on the way; those can queue more. descriptionsChanged() moves
 * the generation on, which makes older plans stale.
 */
#include "jkstore/jdplan.h"

#include <limits.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>

#include "jkstore/dstream.h"
#include "jkstore/field_codes.h"
#include "jkstore/generic_packing.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jutils/allocator.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

// A macro rather than a function, so that the logged file and line are those of the failing check.
#define JDP_ERROR(...) Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, __VA_ARGS__)

// What a class description keeps of its plan: the plan, and the generation of the descriptions in which an
// object of the class was last walked whole by the parser, or in which its plan was refused.
struct JDPlanSlot {
  // Shared, so that a caller can finish with its plan after forget() or a newer plan has dropped
  // it from the slot.
  std::shared_ptr<const JDPlan> plan;
  uint64_t walked = 0;
  uint64_t refused = 0;
};

namespace {

// The top bit marks a failure, so a plain 0 and other results below 0x80000000 pass.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

// Counts every change that may change a plan; plans of an older generation are made again. Starts at 1, so
// that 0 means "never" in a slot.
std::atomic<uint64_t> generation{1};

// Guards the slots of every class description: plans are compiled outside it, for a compile may load
// descriptions, and published under it.
std::mutex& slotLock() {
  // Allocated and never freed, so the lock still exists if a slot is touched while static objects
  // are being destroyed.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Below this many pointers, lookups walk the list (as the parser's pointer keeper does).
constexpr size_t kMappedFrom = 16;

}  // namespace

// One pack or unpack of an object by its plan: the pointers met, as the parser's keeper holds them, and the
// stream positions of the fields that count pointed-to elements.
struct JDPlan::Run {
  // When packing, target is known from the start and intern() gives the id. When unpacking, id and
  // address come first and unpackTarget() fills in target. The object itself is entry 0, the one
  // entry without a pointer description.
  struct Entry {
    void* target;
    void** address;
    uint32_t id;
    const Pointer* pointer;
    uint32_t count;
  };

  Run(const JDPlan& walked, DStream& stream, bool packs, JDYieldCallback yieldHook)
      : plan(walked), context(stream), packing(packs), yield(yieldHook), lastId(0), marks(walked.marks_, 0) {
    context.packing(packs);
  }

  const JDPlan& plan;
  JDParserContext context;
  bool packing;
  JDYieldCallback yield;
  // The object takes id 1 and new targets count up from there; 0 stays free to stand for a null
  // pointer.
  uint32_t lastId;
  std::vector<uint32_t> marks;
  std::vector<Entry> entries;
  std::unordered_map<const void*, uint32_t> idOfTarget;
  std::unordered_map<uint32_t, uint32_t> firstOfId;

  DStream& stream() { return context.ds(); }

  void add(const Entry& entry) {
    entries.push_back(entry);
    const size_t count = entries.size();
    // The lookups change from the list to the maps at this same size, so the entries kept until
    // now have to be mapped at once; later ones are mapped as they come.
    if (count == kMappedFrom) {
      for (uint32_t i = 0; i < count; ++i) map(i);
    } else if (count > kMappedFrom) {
      map(static_cast<uint32_t>(count - 1));
    }
  }
  void map(uint32_t index) {
    // Entries added while unpacking have no target yet. emplace keeps an existing key, so
    // firstOfId holds the earliest index, as a walk of the list would find.
    if (entries[index].target) idOfTarget.emplace(entries[index].target, entries[index].id);
    firstOfId.emplace(entries[index].id, index);
  }
  // Gives equal addresses one id, so a shared target is queued and packed once and cycles come to
  // an end. A pointer back to the object itself finds entry 0 and gets id 1.
  uint32_t intern(const Entry& entry) {
    if (entries.size() < kMappedFrom) {
      for (const Entry& kept : entries) {
        if (kept.target == entry.target) return kept.id;
      }
    } else {
      const auto kept = idOfTarget.find(entry.target);
      if (kept != idOfTarget.end()) return kept->second;
    }
    Entry added = entry;
    added.id = ++lastId;
    add(added);
    return added.id;
  }
  int32_t firstWithId(uint32_t id) const {
    if (entries.size() < kMappedFrom) {
      for (uint32_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) return static_cast<int32_t>(i);
      }
      return -1;
    }
    const auto first = firstOfId.find(id);
    return first == firstOfId.end() ? -1 : static_cast<int32_t>(first->second);
  }

  unsigned int op(int code, void* data, unsigned int count) {
    return packing ? genericPackOp(code, nullptr, data, count, &context)
                   : genericUnpackOp(code, nullptr, data, count, &context);
  }

  // The steps over the object at `base` (none in a measuring walk), which lies at `origin` in a block of
  // `limit` bytes (0: not checked).
  unsigned int walk(const std::vector<Step>& steps, char* base, uint32_t origin, uint32_t limit);
  unsigned int step(const Step& step, char* base, uint32_t origin, uint32_t limit);
  unsigned int value(const Step& step, char* base);
  unsigned int reference(const Step& step, char* base);
  unsigned int pointers(const Step& step, char* base);
  unsigned int image(const Step& step, char* base, uint32_t origin, uint32_t limit);
  unsigned int elementCount(const Pointer& pointer, const char* base, unsigned int& count);
  // The elements of one pointed-to target: `count` of them from `target`, in a block of `limit` bytes.
  unsigned int elements(const Pointer& pointer, char* target, unsigned int count, uint32_t limit);
  unsigned int packTargets();
  unsigned int unpackTargets(unsigned int& pointed);
  unsigned int unpackTarget(uint32_t index, uint32_t& largestId, unsigned int& pointed);
};

unsigned int JDPlan::Run::walk(const std::vector<Step>& steps, char* base, uint32_t origin, uint32_t limit) {
  for (const Step& each : steps) {
    const unsigned int result = step(each, base, origin, limit);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDPlan::Run::step(const Step& step, char* base, uint32_t origin, uint32_t limit) {
  switch (step.kind) {
    case Step::kValue:
      return value(step, base);
    case Step::kZero:
      // Packing writes nothing for such a field, so unpacking clears it without reading the
      // stream.
      if (!packing && base) memset(base + step.offset, 0, step.size);
      return 0;
    case Step::kReference:
      return reference(step, base);
    case Step::kPointer:
      return pointers(step, base);
    case Step::kImage:
      return !packing && base ? image(step, base, origin, limit) : 0;
    case Step::kBlank:
      if (!packing && base) reinterpret_cast<JtStorableBase*>(base + step.offset)->blank();
      return 0;
    case Step::kLayoutCheck:
      if (packing || !base || !step.meta->storedWithOtherLayout()) return 0;
      JDP_ERROR("Object of class %s was stored with another layout of the class than this program's; it is not "
                "loaded",
                static_cast<const char*>(step.meta->name()));
      return JDParser::kFailure;
    case Step::kMark:
      // elementCount() comes back to this position to read the count, so the mark has to be taken
      // right before the count field is read.
      if (!packing) marks[step.index] = stream().pos();
      return 0;
    case Step::kYield:
      if (yield && base) yield();
      return 0;
  }
  return JDParser::kFailure;
}

unsigned int JDPlan::Run::value(const Step& step, char* base) {
  char* data = base ? base + step.offset : nullptr;
  // Single-byte elements go through in one call. Wider ones go one at a time: offset 8, size 4 and
  // count 3 give calls at 8, 12 and 16.
  if (step.size == 1) return op(step.code, data, step.count);
  for (unsigned int i = 0; i < step.count; ++i) {
    const unsigned int result = op(step.code, data ? data + i * step.size : nullptr, 1);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDPlan::Run::reference(const Step& step, char* base) {
  JtOIDRefBase* reference = base ? reinterpret_cast<JtOIDRefBase*>(base + step.offset) : nullptr;
  if (packing) {
    if (!reference || step.transient) return 0;
    JDParser::validatePointer(reference->info());
    return op('@', reference, 1);
  }
  if (reference && step.transient) {
    reference->invalidate();
    return 0;
  }
  if (step.transient) return 0;
  if (reference) return op('@', reference, 1);
  // A measuring walk has no object to fill, but the reference must still be read to bring the
  // stream past it.
  JtOIDRefBase scratch;
  return op('@', &scratch, 1);
}

// The count is either fixed or held in another field of the same object. Packing takes that field
// from memory; unpacking rereads it from the stream, which also works in a measuring walk, where
// base is null.
unsigned int JDPlan::Run::elementCount(const Pointer& pointer, const char* base, unsigned int& count) {
  count = pointer.count.fixed;
  if (!pointer.count.fromField) return 0;
  const char code = pointer.count.code;
  const unsigned int size = JDParser::typeSize(code, JDLayout::host);
  unsigned char bytes[8] = {0};
  if (packing) {
    memcpy(bytes, base + pointer.count.offset, size);
  } else {
    DStream& stream = this->stream();
    const unsigned int saved = stream.pos();
    stream.pos(marks[pointer.count.mark]);
    const unsigned int result = restoreGenericOp(stream, code, bytes, size);
    // Back to where the walk was, even after a failed read, so that the next step reads its own
    // data.
    stream.pos(saved);
    if (failed(result)) {
      JDP_ERROR("JDParse, unable to locate field ref %s", static_cast<const char*>(pointer.count.name));
      return JDParser::kFailure;
    }
  }
  bool negative = false;
  JDParser::fieldNumber(code, bytes, count, negative);
  // fieldNumber() reports the sign apart from the value; counts that do not fit an int are refused
  // as well.
  if (negative || count > INT_MAX) {
    JDP_ERROR("JDParse, negative array size %d", static_cast<int>(count));
    return JDParser::kFailure;
  }
  return 0;
}

// Handles only the pointers themselves: the stream gets an id for each, and the targets follow
// after the object's fields. Transient pointers have no id in the stream and are set to null when
// unpacking.
unsigned int JDPlan::Run::pointers(const Step& step, char* base) {
  const Pointer& pointer = plan.pointers_[step.index];
  unsigned int count = 0;
  unsigned int result = elementCount(pointer, base, count);
  if (failed(result)) return result;
  for (unsigned int i = 0; i < step.count; ++i) {
    void** address = base ? reinterpret_cast<void**>(base + step.offset + i * step.size) : nullptr;
    uint32_t id = 0;
    if (packing) {
      if (!address || step.transient) continue;
      void* target = *address;
      if (target) {
        JDParser::validatePointer(target);
        id = intern(Entry{target, address, 0, &pointer, count});
      }
      result = op('I', &id, 1);
      if (failed(result)) return result;
      continue;
    }
    if (!step.transient) {
      result = op('I', &id, 1);
      if (failed(result)) return result;
    }
    // A measuring walk reads the id but queues nothing; otherwise the real walk that follows would
    // queue the same pointer again.
    if (!address) continue;
    *address = nullptr;
    if (id != 0) add(Entry{nullptr, address, id, &pointer, count});
  }
  return 0;
}

unsigned int JDPlan::Run::image(const Step& step, char* base, uint32_t origin, uint32_t limit) {
  JtMetaObject* meta = step.meta;
  void* bytes = meta->image();
  if (!bytes) {
    JDP_ERROR("Unable to locate vTable for %s", static_cast<const char*>(meta->name()));
    return JDParser::kFailure;
  }
  const unsigned int size = meta->imageSize();
  const uint32_t start = origin + step.offset;
  // The image must fit in what is left of the block: with limit 40 and start 8 there is room for
  // 32 bytes, and an image of 36 fails. One that is too small is only logged, and only at depth 0.
  if (limit != 0) {
    const unsigned int room = limit > start ? limit - start : 0;
    if (size > room) {
      JDP_ERROR("vTable overrun for %s", static_cast<const char*>(meta->name()));
      return JDParser::kFailure;
    } else if (size < room && step.depth == 0) {
      JDP_ERROR("vTable underrun for %s", static_cast<const char*>(meta->name()));
    }
  }
  memcpy(base + step.offset, bytes, size);
  return 0;
}

unsigned int JDPlan::Run::elements(const Pointer& pointer, char* target, unsigned int count, uint32_t limit) {
  if (pointer.code == 'L') {
    const Target& walked = plan.targets_[pointer.target];
    for (unsigned int i = 0; i < count; ++i) {
      // Offsets count from the start of the whole block, so that image() can check each element
      // against the same limit.
      const uint32_t origin = i * walked.size;
      const unsigned int result = walk(walked.steps, target ? target + origin : nullptr, origin, limit);
      if (failed(result)) return result;
    }
    return 0;
  }
  const unsigned int size = JDParser::typeSize(pointer.code, JDLayout::host);
  // Computed in 64 bits, because the product can wrap in 32: 8 bytes times 536870912 elements is
  // 4294967296, one more than UINT_MAX.
  if (static_cast<unsigned long long>(size) * count > UINT_MAX) {
    JDP_ERROR("Object overrun.");
    return JDParser::kFailure;
  }
  if (size == 1) return op(pointer.code, target, count);
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int result = op(pointer.code, target ? target + i * size : nullptr, 1);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDPlan::Run::packTargets() {
  // Entry 0 was already walked by pack(). The size is read again on each round because packing a
  // target can queue further ones.
  for (uint32_t i = 1; i < entries.size(); ++i) {
    // A copy, since elements() can add entries and move the vector's storage, which would leave a
    // reference dangling.
    const Entry entry = entries[i];
    const unsigned int result = elements(*entry.pointer, static_cast<char*>(entry.target), entry.count, 0);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDPlan::Run::unpackTargets(unsigned int& pointed) {
  uint32_t largestId = 0;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const unsigned int result = unpackTarget(i, largestId, pointed);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDPlan::Run::unpackTarget(uint32_t index, uint32_t& largestId, unsigned int& pointed) {
  const Entry entry = entries[index];
  // New ids rise, so one that is not above the largest was met before and shares that target: with
  // ids 2, 3, 2 the third pointer gets the first one's target. An id without an earlier entry,
  // such as 3 when only 1 and 5 came before, gives null.
  if (entry.id <= largestId) {
    const int32_t first = firstWithId(entry.id);
    void* target = first >= 0 && static_cast<uint32_t>(first) < index ? entries[first].target : nullptr;
    if (entry.address) *entry.address = target;
    entries[index].target = target;
    return 0;
  }
  largestId = entry.id;
  // The object's block already exists; its entry only sets the largest id to 1.
  if (index == 0) return 0;
  const Pointer& pointer = *entry.pointer;
  DStream& stream = this->stream();
  const unsigned int saved = stream.pos();
  // A trial read without a target, so that broken data fails before memory is allocated for it.
  // The stream then goes back for the real read.
  unsigned int result = elements(pointer, nullptr, entry.count, 0);
  stream.pos(saved);
  if (failed(result)) return result;
  const bool composite = pointer.code == 'L';
  const unsigned int size = composite ? plan.targets_[pointer.target].size : JDParser::typeSize(pointer.code, JDLayout::host);
  const unsigned int bytes = size * entry.count;
  // A pointer that is not null but has no elements counts as a failure.
  if (bytes == 0) return JDParser::kFailure;
  const bool storable = composite && plan.targets_[pointer.target].storable;
  if (storable && entry.count > 1) {
    JDP_ERROR("Pointer to multiple Storables don't work.");
    return JDParser::kFailure;
  }
  void* target = storable ? JtStorableBase::operator new(bytes) : ::operator new(bytes);
  // Bytes that no step writes stay zero.
  memset(target, 0, bytes);
  if (storable) ::new (target) JtStorableBase(static_cast<JtRegBlank*>(nullptr));
  const size_t allocated = Utils::Allocator::theAllocator()->size(target);
  pointed += allocated ? static_cast<unsigned int>(allocated) : bytes;
  *entry.address = target;
  // entry is a copy, so the target is stored through the index, where later pointers with the same
  // id look for it.
  entries[index].target = target;
  result = elements(pointer, static_cast<char*>(target), entry.count, bytes);
  if (failed(result)) return result;
  // Called once the object's own fields are read. The pointers it queued are still null here, as
  // their targets come later in the list.
  if (storable) static_cast<JtStorableBase*>(target)->loaded();
  return 0;
}

// The generation is taken before parsing starts, so a change during the compile leaves the plan
// stale rather than wrongly current. building_ points into this object, so a plan must not be
// copied or moved.
JDPlan::JDPlan(JtMetaObject* meta)
    : meta_(meta),
      generation_(generation.load()),
      building_(&steps_),
      marks_(0),
      size_(0),
      pending_{false, 0, String(), 0, 0, 0},
      hasPending_(false),
      refused_(false) {}

// Hands a pending count over once. One that nobody takes stays pending, and the compile then gives
// up.
bool JDPlan::takeCount(Count& count) {
  if (!hasPending_) return false;
  count = pending_;
  hasPending_ = false;
  return true;
}

// Keeps the index that the description has now, once per description; current() compares it later
// to notice a replaced one.
void JDPlan::lookedUpIn(JtMetaObject* meta) {
  OIDInfo* record = meta ? meta->self().info() : nullptr;
  OIDIndexable* index = record ? record->mIndex() : nullptr;
  for (const Lookup& lookup : lookups_) {
    if (lookup.meta == meta) return;
  }
  lookups_.push_back(Lookup{meta, index});
}

// Reuses an equal target, so a type that points to itself gets its own index again and compiling
// ends.
uint32_t JDPlan::targetOf(const String& element, FieldInfo* field) {
  for (uint32_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].field == field && targets_[i].element == element) return i;
  }
  targets_.push_back(Target{element, field, {}, 0, false});
  return static_cast<uint32_t>(targets_.size() - 1);
}

bool JDPlan::current() const {
  if (generation_ != generation.load()) return false;
  for (const Lookup& lookup : lookups_) {
    OIDInfo* record = lookup.meta ? lookup.meta->self().info() : nullptr;
    if ((record ? record->mIndex() : nullptr) != lookup.index) return false;
  }
  return true;
}

bool JDPlan::compileTargets() {
  // Parsing a target can append further targets, which this loop then reaches. The steps are
  // gathered in a local vector because growth of targets_ would move a vector inside it.
  for (uint32_t i = 0; i < targets_.size(); ++i) {
    std::vector<Step> steps;
    building_ = &steps;
    JDParserContext context;
    context.packing(false);
    JDParser walker(meta_, nullptr, nullptr, &context);
    walker.compileInto(this);
    walker.fi(targets_[i].field);
    walker.descriptor(targets_[i].element);
    unsigned int at = 0;
    const unsigned int result = walker.parseField(at, 1);
    // Set back before the checks, so that building_ does not keep pointing at the local vector.
    building_ = &steps_;
    if (failed(result) || refused_ || hasPending_) return false;
    targets_[i].steps = std::move(steps);
    targets_[i].size = walker.dataOffset();
    targets_[i].storable = walker.fieldStorable();
  }
  return true;
}

std::shared_ptr<const JDPlan> JDPlan::compile(JtMetaObject* meta) {
  if (!meta) return nullptr;
  std::shared_ptr<JDPlan> plan = std::make_shared<JDPlan>(meta);
  JDParserContext context;
  context.packing(false);
  {
    JDParser parser(meta, nullptr, nullptr, &context);
    parser.compileInto(plan.get());
    const unsigned int result = parser.parse();
    // No plan is returned if the parse failed, a construct was refused or a count was left over.
    if (failed(result) || plan->refused_ || plan->hasPending_) return nullptr;
    plan->size_ = parser.dataOffset();
  }
  if (!plan->compileTargets()) return nullptr;
  return plan;
}

std::shared_ptr<const JDPlan> JDPlan::of(JtMetaObject* meta) {
  const uint64_t now = generation.load();
  {
    std::lock_guard<std::mutex> hold(slotLock());
    JDPlanSlot* slot = meta->planSlot_;
    if (!slot) return nullptr;
    if (slot->plan && slot->plan->current()) return slot->plan;
    // Without a good parser walk in this generation there is nothing to compile from yet, and a
    // refusal in it is not tried again until something changes.
    if (slot->walked != now || slot->refused == now) return nullptr;
  }
  std::shared_ptr<const JDPlan> plan = compile(meta);
  std::lock_guard<std::mutex> hold(slotLock());
  JDPlanSlot* slot = meta->planSlot_;
  // The lock was released during the compile, so the slot is read anew; forget() may have removed
  // it. The caller still gets the plan.
  if (!slot) return plan;
  if (plan) {
    slot->plan = plan;
  } else {
    // Marked with the generation read before the compile, so a change made meanwhile allows
    // another try.
    slot->refused = now;
  }
  return plan;
}

void JDPlan::walkedWell(JtMetaObject* meta) {
  const uint64_t now = generation.load();
  std::lock_guard<std::mutex> hold(slotLock());
  if (!meta->planSlot_) meta->planSlot_ = new JDPlanSlot;
  meta->planSlot_->walked = now;
}

void JDPlan::descriptionsChanged() { generation.fetch_add(1); }

// Moves the generation on as well, because plans of other classes may have been built from this
// description.
void JDPlan::forget(JtMetaObject* meta) {
  descriptionsChanged();
  std::lock_guard<std::mutex> hold(slotLock());
  delete meta->planSlot_;
  meta->planSlot_ = nullptr;
}

unsigned int JDPlan::pack(const void* object, DStream& stream) const {
  Run run(*this, stream, true, nullptr);
  // Entry 0 with id 1 has to be there before the walk, so that pointers back to the object find
  // it.
  run.entries.push_back(Run::Entry{const_cast<void*>(object), nullptr, ++run.lastId, nullptr, 1});
  const unsigned int result = run.walk(steps_, static_cast<char*>(const_cast<void*>(object)), 0, 0);
  if (failed(result)) return result;
  return run.packTargets();
}

unsigned int JDPlan::unpack(void* block, unsigned int size, DStream& stream, JDYieldCallback yield,
                            unsigned int& pointed) const {
  Run run(*this, stream, false, yield);
  run.entries.push_back(Run::Entry{block, nullptr, ++run.lastId, nullptr, 1});
  const unsigned int result = run.walk(steps_, static_cast<char*>(block), 0, size);
  if (failed(result)) return result;
  // Counts only the memory of pointed-to targets, not the block, and is left untouched if the
  // object's own walk fails.
  pointed = 0;
  return run.unpackTargets(pointed);
}
