/*
 * Packs and unpacks stored objects from the description of their class instead of from compiled
 * code. Both directions prefer a JDPlan; without a usable one, a JDParser walks the description
 * and calls genericPackOp or genericUnpackOp, which move bytes between the object and the stream
 * in the parser's context. A walk that went well is reported to JDPlan::walkedWell.
 * OIDInfo::packGeneric and unpackGeneric sit on top and pin what they need in memory before
 * handing over.
 */
#include "jkstore/generic_packing.h"

#include <string.h>

#include <new>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/field_codes.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/jdplan.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jutils/allocator.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const unsigned int kFileCorrupt = 0x80040004u;

// Only the top bit marks a failure, so a non-zero result without it passes here; packGeneric, by
// contrast, stops at any non-zero result of a demand.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

const Utils::ResultString kStoredWithOtherLayoutText(OIDInfo::kStoredWithOtherLayout,
                                                     "Object stored with another layout of its class");

// The cast to void yields the address of the complete object, which may differ from that of its
// JtStorableBase part; the parser and the plan take this address as the start.
void* objectStart(const JtStorableBase* object) { return const_cast<void*>(dynamic_cast<const void*>(object)); }

// Each bool of a run is one byte of the stream, so that a run keeps every value.
unsigned int packBools(DStream& stream, const char* field, unsigned int count) {
  // A null field writes a zero byte per bool, so the stream holds `count` values either way.
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int result = displaceGenericOp(stream, 'Z', field ? field + i : "", 1);
    if (failed(result)) return result;
  }
  return 0;
}

// A null field still takes its bytes from the stream, through `scratch`, so that reading goes on
// at the right place.
unsigned int unpackBools(DStream& stream, char* field, unsigned int count) {
  char scratch = 0;
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int result = restoreGenericOp(stream, 'Z', field ? field + i : &scratch, 1);
    if (failed(result)) return result;
  }
  return 0;
}

}  // namespace

unsigned int genericPackOp(int op, const char*, const void* data, unsigned int count, JDParserContext* context) {
  DStream& stream = context->ds();
  const char* field = static_cast<const char*>(data);
  switch (op) {
    case '@':
      return stream.put(*static_cast<const JtOIDRefBase*>(data));
    case 'T':
      // The terminating zero is written too: "abc" goes out as 4 bytes.
      return stream.writeByteArray(field, static_cast<unsigned int>(strlen(field)) + 1);
    case 'Z':
      return packBools(stream, field, count);
    default: {
      unsigned int size = JDParser::isBaseType(op) && op != 'L' ? JDParser::typeSize(op, JDLayout::host) : 0;
      if (size == 0) return displaceGenericOp(stream, static_cast<char>(op), field, 0);
      if (field) return displaceGenericOp(stream, static_cast<char>(op), field, size * count);
      // A null field is written as zeros of its full length, so the stream keeps its shape: three
      // values of 4 bytes give 12 zero bytes.
      std::vector<char> zeros(size * count, 0);
      return displaceGenericOp(stream, static_cast<char>(op), zeros.data(), size * count);
    }
  }
}

unsigned int genericUnpackOp(int op, const char*, const void* data, unsigned int count, JDParserContext* context) {
  DStream& stream = context->ds();
  // The callback takes const data because it shares its signature with genericPackOp; unpacking
  // has to write there, hence the cast.
  char* field = static_cast<char*>(const_cast<void*>(data));
  switch (op) {
    case '@':
      return stream.get(*static_cast<JtOIDRefBase*>(const_cast<void*>(data)));
    case 'T':
      return restoreGenericOp(stream, 'T', field, JDParser::kTypeNameMax);
    case 'Z':
      return unpackBools(stream, field, count);
    default: {
      unsigned int size = JDParser::isBaseType(op) && op != 'L' ? JDParser::typeSize(op, JDLayout::host) : 0;
      if (size == 0) return restoreGenericOp(stream, static_cast<char>(op), field, 0);
      if (field || size == 1) return restoreGenericOp(stream, static_cast<char>(op), field, size * count);
      char scratch[8];
      return restoreGenericOp(stream, static_cast<char>(op), scratch, size);
    }
  }
}

unsigned int packDescribed(JtMetaObject* meta, const JtStorableBase* object, DStream& stream) {
  const std::shared_ptr<const JDPlan> plan = JDPlan::of(meta);
  if (plan) return plan->pack(objectStart(object), stream);
  JDParserContext context(stream);
  JDParser parser(meta, objectStart(object), genericPackOp, &context);
  unsigned int pointed = 0;
  const unsigned int result = parser.parseAll(true, pointed);
  if (!failed(result)) JDPlan::walkedWell(meta);
  return result;
}

// Returns null on failure and sets `loadSize` only on success.
JtStorableBase* unpackDescribed(JtMetaObject* meta, DStream& stream, JDYieldCallback yield, unsigned int& loadSize) {
  // Such an object would be handed out as the class built into the program in a block of the stored layout.
  if (meta->storedWithOtherLayout()) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, __FILE__, __LINE__,
                                "Object of class %s was stored with another layout of the class than this "
                                "program's; it is not loaded",
                                static_cast<const char*>(meta->name()));
    Utils::raiseError(OIDInfo::kStoredWithOtherLayout);
    return nullptr;
  }
  unsigned int size = meta->instanceSize();
  // Size and alignment both 0 mean the description has not been measured yet. A variable size is
  // not kept in the description, so instanceSize() stays 0 and each such object is measured from
  // its stream below.
  if (size == 0 && meta->alignment() == 0) {
    bool variableSize = false;
    unsigned int alignment = 0;
    size = describedMetaSize(meta, variableSize, alignment);
    if (!variableSize) meta->instanceSize(size);
    meta->alignment(alignment);
  }
  unsigned int start = stream.pos();
  if (size == 0 || meta->instanceSize() == 0) {
    // A trial walk without an object: it reads the stream only to learn how many bytes this object
    // needs.
    JDParserContext measureContext(stream);
    measureContext.packing(false);
    JDParser measure(meta, nullptr, genericUnpackOp, &measureContext);
    measure.layout(JDLayout::host);
    unsigned int result = measure.parse();
    // The trial walk moved the stream; it goes back to the start, on failure too, so that the real
    // walk reads the same bytes.
    stream.pos(start);
    if (failed(result)) return nullptr;
    size = measure.dataOffset();
  }
  // The block must at least hold the JtStorableBase constructed in it.
  if (size < sizeof(JtStorableBase)) return nullptr;
  void* block = JtStorableBase::operator new(size);
  // Zeroing has to come before the construction, or it would wipe out what the constructor sets
  // up.
  memset(block, 0, size);
  JtStorableBase* object = ::new (block) JtStorableBase(static_cast<JtRegBlank*>(nullptr));
  unsigned int pointed = 0;
  unsigned int result;
  // A plan is asked for only when the class has a fixed size, and used only when its size fits the
  // block; otherwise the parser does the work, with the block's size as its limit.
  const std::shared_ptr<const JDPlan> plan = meta->instanceSize() != 0 ? JDPlan::of(meta) : nullptr;
  if (plan && plan->size() <= size) {
    result = plan->unpack(block, size, stream, yield, pointed);
  } else {
    JDParserContext context(stream);
    context.packing(false);
    JDParser parser(meta, block, genericUnpackOp, &context);
    parser.dLimit(size);
    parser.yieldCallback(yield);
    result = parser.parseAll(true, pointed);
    if (!failed(result) && meta->instanceSize() != 0) JDPlan::walkedWell(meta);
  }
  if (failed(result)) {
    delete object;
    return nullptr;
  }
  // Uses the size the allocator reports for the block, or the requested one if it reports 0, plus
  // the `pointed` bytes: 64 and 20 give 84.
  size_t allocated = Utils::Allocator::theAllocator()->size(block);
  loadSize = (allocated ? static_cast<unsigned int>(allocated) : size) + pointed;
  return object;
}

// Walks the object with no callback, so nothing is written; the result adds the `pointed` bytes to
// the object's own, and 0 stands for a failed walk.
unsigned int describedInstanceSize(JtMetaObject* meta, const JtStorableBase* object) {
  JDParserContext context;
  JDParser parser(meta, objectStart(object), nullptr, &context);
  unsigned int pointed = 0;
  if (failed(parser.parseAll(true, pointed))) return 0;
  return parser.dataOffset() + pointed;
}

// Two walks, since the size comes from the host layout and the alignment from the parser's default
// one. If the first fails the second is skipped and 0 is returned, but both output arguments are
// still set.
unsigned int describedMetaSize(JtMetaObject* meta, bool& variableSize, unsigned int& alignment) {
  JDParser host(meta, nullptr, nullptr, nullptr);
  host.layout(JDLayout::host);
  unsigned int result = host.parse();
  JDParser canonical(meta, nullptr, nullptr, nullptr);
  if (!failed(result)) result = canonical.parse();
  variableSize = host.variableSize();
  alignment = canonical.objAlignment();
  return failed(result) ? 0 : host.dataOffset();
}

unsigned int OIDInfo::packGeneric(DStream& stream) {
  if (!isGeneric()) return 0x80000000u;
  JtProtectorBase pin;
  JtProtectorBase metaPin;
  unsigned int result = demand(pin);
  if (result == 0) result = metaRef().demand(metaPin);
  if (result != 0) return result;
  return packDescribed(static_cast<JtMetaObject*>(*metaPin), *pin, stream);
}

JtStorableBase* OIDInfo::unpackGeneric(DStream& stream, void* yieldCallback, unsigned int& loadSize) {
  initMeta();
  JtProtectorBase metaPin;
  if (metaRef().demand(metaPin) != 0) return nullptr;
  // What a damaged file names as the class may be any object.
  JtMetaObject* const description = dynamic_cast<JtMetaObject*>(*metaPin);
  if (!description) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, __FILE__, __LINE__,
                                "The class of %s is no class description: file is corrupt",
                                static_cast<const char*>(oid().asText()));
    Utils::raiseError(kFileCorrupt);
    return nullptr;
  }
  return unpackDescribed(description, stream, reinterpret_cast<JDYieldCallback>(yieldCallback), loadSize);
}

// A result of 0 means the object could not be had or not be sized; only the second case is logged.
unsigned int OIDInfo::objInstanceSize() {
  JtProtectorBase pin;
  if (demand(pin) != 0 || !pin.valid()) return 0;
  unsigned int size = OIDIndex::instanceSize(pin);
  if (size == 0) {
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, "database", -2, __FILE__, __LINE__, "Failed to size %s",
                                static_cast<const char*>(pin->className()));
  }
  return size;
}
