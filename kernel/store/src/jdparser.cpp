/*
 * Walks an object along the field descriptors of its class, in order to write it, read it, measure
 * it or compile the walk into a plan. parse() takes the parents, the vtable slot and then the
 * fields, with pos_ as the running offset, while callback_ moves the values. An embedded class is
 * walked by a child parser that hands its end position back. Pointers are merely numbered on the
 * way; parseAll() then works through the keeper's list, which can grow while targets are walked.
 * The context's packing() decides the direction, and without a context the walk just adds up
 * sizes.
 */
#include "jkstore/jdparser.h"

#include <ctype.h>
#include <limits.h>
#include <string.h>

#include <new>
#include <typeinfo>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/field_codes.h"
#include "jkstore/jc_loader.h"
#include "jkstore/jdp_pointer.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/jdplan.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jsys/environment.h"
#include "jutils/allocator.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

// In the canonical layout a pointer, vtable or reference slot takes 4 bytes, whatever the pointer
// size of the host.
const unsigned int kCanonicalSlot = 4;
const unsigned int kCanonicalStorableSize = 16;
const unsigned int kCanonicalStreamableSize = 4;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The host sizes of the two kernel bases without their tail padding: a derived class's first member is
// placed right behind them.
struct StorableProbe : JtStorableBase {
  char first;
};
struct StreamableProbe : JtStreamable {
  char first;
};
const unsigned int kHostStorableSize = offsetof(StorableProbe, first);
const unsigned int kHostStreamableSize = offsetof(StreamableProbe, first);
#pragma GCC diagnostic pop

#define JDP_ERROR(...) Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, __VA_ARGS__)
#define JDP_WARNING(...) Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, __VA_ARGS__)

// The top bit alone marks a failure, so 0x80000001 fails while 1 passes as a success.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

JtMetaObject* metaOf(const JtProtector<JtMetaObject>& pin) {
  return static_cast<JtMetaObject*>(static_cast<const JtProtectorBase&>(pin).operator*());
}

JtProtector<JtMetaObject> pinned(JtMetaObject* meta) { return JtProtector<JtMetaObject>(meta); }

// An invalid reference and a failed demand both come back as an empty pin, so callers need to test
// nothing but valid().
JtProtector<JtMetaObject> demanded(const JtOIDRefBase& reference) {
  JtProtectorBase pin;
  if (!reference.valid() || reference.demand(pin) != 0) return JtProtector<JtMetaObject>();
  return JtProtector<JtMetaObject>(pin);
}

// The class name of a descriptor 'L' name ';': the text between the 'L' and the ';' that closes it outside
// template brackets.
String classNameOf(const char* descriptor) {
  if (!descriptor || descriptor[0] != 'L') return String();
  // In "LList<LFoo;>;" the first ';' is met at depth 1 and passed over, the '>' brings the depth
  // back to 0, and the result is "List<LFoo;>".
  int depth = 0;
  unsigned int i = 1;
  for (; descriptor[i]; ++i) {
    if (descriptor[i] == '<') ++depth;
    if (descriptor[i] == '>') --depth;
    if (descriptor[i] == ';' && depth <= 0) break;
  }
  // If no closing ';' turns up, the loop ends at the terminating zero and the rest of the text
  // becomes the name.
  return String(descriptor + 1, i - 1);
}

// This compares the first 11 characters, so a longer name that starts the same way, such as
// "LJtStorableBase;", matches too.
bool isStorableParent(const char* name) { return strncmp(name, "LJtStorable", 11) == 0; }

}  // namespace

// Null data selects a walk that touches no object, in canonical layout. Code that needs host sizes
// without an object has to set layout_ afterwards, as unpackTarget() does for its measuring pass.
JDParser::JDParser(const JtMetaObject* meta, void* data, JDParserCallback walkCallback, JDParserContext* context)
    : fi_(nullptr),
      transient_(false),
      vtableFirst_(true),
      meta_(pinned(const_cast<JtMetaObject*>(meta))),
      rootMeta_(meta_),
      pos_(0),
      start_(static_cast<char*>(data)),
      callback_(walkCallback),
      context_(context),
      variableSize_(false),
      hasData_(data != nullptr),
      dLimit_(0),
      ptrKeeper_(nullptr),
      isStorable_(false),
      fieldStorable_(false),
      depth_(0),
      parent_(nullptr),
      opClasses_(false),
      opPointers_(false),
      opRefs_(false),
      findDestructor_(false),
      hasDestructor_(false),
      downcastRefs_(false),
      objAlignment_(1),
      loader_(nullptr),
      yieldCallback_(nullptr),
      layout_(data ? JDLayout::host : JDLayout::canonical),
      parentWalk_(false),
      objectStart_(0),
      imageAssigned_(false),
      previous_(context ? context->parser() : nullptr),
      plan_(nullptr) {
  // The newest parser becomes the context's current one, and previous_ remembers the one to put
  // back. Parsers on one context therefore have to be destroyed in the reverse order of their
  // construction.
  if (context_) context_->parser(this);
}

// This does not make a plain copy but a child for an object embedded at the parent's current
// position. It shares the data, context and keeper, goes one level deeper and starts with cleared
// findings and no recorded fields. parent_ is a bare address, so the parent has to outlive the
// child.
JDParser::JDParser(const JDParser& parent)
    : fi_(nullptr),
      transient_(parent.transient_),
      vtableFirst_(parent.vtableFirst_),
      meta_(parent.meta_),
      rootMeta_(parent.rootMeta_),
      pos_(parent.pos_),
      start_(parent.start_),
      callback_(parent.callback_),
      context_(parent.context_),
      variableSize_(false),
      hasData_(parent.hasData_),
      dLimit_(parent.dLimit_),
      ptrKeeper_(parent.ptrKeeper_),
      isStorable_(false),
      fieldStorable_(false),
      depth_(parent.depth_ + 1),
      parent_(&parent),
      opClasses_(parent.opClasses_),
      opPointers_(parent.opPointers_),
      opRefs_(parent.opRefs_),
      findDestructor_(parent.findDestructor_),
      hasDestructor_(false),
      downcastRefs_(parent.downcastRefs_),
      objAlignment_(1),
      loader_(parent.loader_),
      yieldCallback_(parent.yieldCallback_),
      layout_(parent.layout_),
      parentWalk_(false),
      objectStart_(parent.pos_),
      imageAssigned_(false),
      previous_(parent.context_ ? parent.context_->parser() : nullptr),
      plan_(parent.plan_) {
  // The child's destructor releases one count, so it must take one of its own here.
  if (ptrKeeper_) ptrKeeper_->incRef();
  if (context_) context_->parser(this);
}

JDParser::~JDParser() {
  if (context_ && context_->parser() == this) context_->parser(previous_);
  releaseKeeper();
}

JDParser& JDParser::operator=(const JDParser& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

// Unlike the copy constructor, assignment takes over depth, parent and findings as they are.
// previous_ is left alone, so this parser still restores the one that was current when it was
// constructed.
void JDParser::copyFrom(const JDParser& other) {
  // The new keeper is counted before the old one is released; if both are the same object, its
  // count cannot drop to zero in between.
  if (other.ptrKeeper_) other.ptrKeeper_->incRef();
  releaseKeeper();
  scratch_ = other.scratch_;
  descriptor_ = other.descriptor_;
  fi_ = other.fi_;
  transient_ = other.transient_;
  vtableFirst_ = other.vtableFirst_;
  meta_ = other.meta_;
  rootMeta_ = other.rootMeta_;
  pos_ = other.pos_;
  start_ = other.start_;
  callback_ = other.callback_;
  context_ = other.context_;
  fieldPositions_ = other.fieldPositions_;
  variableSize_ = other.variableSize_;
  hasData_ = other.hasData_;
  dLimit_ = other.dLimit_;
  ptrKeeper_ = other.ptrKeeper_;
  isStorable_ = other.isStorable_;
  fieldStorable_ = other.fieldStorable_;
  depth_ = other.depth_;
  parent_ = other.parent_;
  opClasses_ = other.opClasses_;
  opPointers_ = other.opPointers_;
  opRefs_ = other.opRefs_;
  findDestructor_ = other.findDestructor_;
  hasDestructor_ = other.hasDestructor_;
  downcastRefs_ = other.downcastRefs_;
  objAlignment_ = other.objAlignment_;
  loader_ = other.loader_;
  yieldCallback_ = other.yieldCallback_;
  layout_ = other.layout_;
  parentWalk_ = other.parentWalk_;
  objectStart_ = other.objectStart_;
  imageAssigned_ = other.imageAssigned_;
  plan_ = other.plan_;
}

void JDParser::releaseKeeper() {
  if (ptrKeeper_) ptrKeeper_->release();
  ptrKeeper_ = nullptr;
}

void JDParser::ptrKeeper(JDPointerKeeper* keeper) {
  // The same order as in copyFrom() protects a keeper that is set again. The caller keeps its own
  // count.
  if (keeper) keeper->incRef();
  releaseKeeper();
  ptrKeeper_ = keeper;
}

// Makes the walk take the branches of a load in host layout although no object is there, provided
// the context is not packing. Values are then recorded as steps instead of being moved.
void JDParser::compileInto(JDPlan* plan) {
  plan_ = plan;
  hasData_ = true;
  layout_ = JDLayout::host;
}

// The step takes the current pos_, so this has to be called before the position moves on. Callers
// that need an index or a class fill it into steps().back() right afterwards.
void JDParser::compileStep(int kind, char code, unsigned int count, unsigned int size) {
  JDPlan::Step step = {static_cast<JDPlan::Step::Kind>(kind), code, fieldTransient(), pos_, count, size, 0, depth_,
                       nullptr};
  plan_->steps().push_back(step);
}

JtMetaObject* JDParser::meta() const { return metaOf(meta_); }

const char* JDParser::className() const {
  JtMetaObject* walked = meta();
  if (!walked) return "";
  // The name is kept in scratch_ so that the returned text outlives this call; the next call on
  // the same parser replaces it.
  const_cast<JDParser*>(this)->scratch_ = walked->name();
  return scratch_;
}

bool JDParser::unpackingIntoObject() const { return hasData_ && context_ && !context_->packing(); }

// A transient field passes this on to the objects embedded in it, because baseTypeOp() copies the
// answer into the child's transient_.
bool JDParser::fieldTransient() const { return transient_ || (fi_ && fi_->accTransient()); }

unsigned int JDParser::slotSize() const { return layout_ == JDLayout::host ? sizeof(void*) : kCanonicalSlot; }

// Checks the room without moving pos_. A dLimit_ of 0 means that no limit applies.
unsigned int JDParser::reserve(unsigned int bytes) {
  if (!hasData_ || dLimit_ == 0) return 0;
  // Subtracting from the limit avoids a sum that could wrap. With pos_ 12 and a limit of 16, 4
  // bytes pass and 5 fail.
  if (pos_ <= dLimit_ && bytes <= dLimit_ - pos_) return 0;
  JDP_ERROR("Object overrun.");
  return kFailure;
}

// Rounds pos_ up to a multiple of 1, 2, 4 or 8 and returns false if that added padding. With pos_
// 6 and alignment 4, (6 + 3) & ~3 gives 8. objAlignment_ keeps the largest alignment asked for,
// which parse() uses to round off the end of the object.
bool JDParser::align(unsigned int alignment) {
  if (alignment > objAlignment_) objAlignment_ = alignment;
  unsigned int step = alignment >= 8 ? 8 : alignment >= 4 ? 4 : alignment >= 2 ? 2 : 1;
  unsigned int aligned = (pos_ + step - 1) & ~(step - 1);
  if (aligned == pos_) return true;
  pos_ = aligned;
  JtMetaObject* walked = meta();
  // parseAtomic() goes from value to value without padding, so a class that needed padding is
  // marked as not atomic.
  if (walked) walked->nonAtomic(true);
  return false;
}

bool JDParser::yieldTimeLimit() { return yieldCallback_ ? yieldCallback_() : false; }

void JDParser::validatePointer(const void* pointer) {
  if (!pointer) return;
  uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  // A pointer that fails the test is reported and then used all the same; nothing is returned to
  // the caller.
  if (JIF_ValidatePointer(value) != 0) {
    JDP_WARNING("JDParser, suspicious pointer 0x%x", static_cast<unsigned int>(value));
  }
}

// Walks the class in meta_ from pos_ on and leaves pos_ behind its last byte. It calls itself
// through parseParent() for superclasses and through child parsers for embedded classes.
unsigned int JDParser::parse() {
  if (yieldCallback_) yieldCallback_();
  // The plan gets a yield step at the same point where this walk yields.
  if (plan_) compileStep(JDPlan::Step::kYield, 0, 0, 0);
  JtMetaObject* walked = meta();
  if (!walked) return kFailure;
  // The short way hands each value to the callback. Transient content has to be skipped or cleared
  // instead, so it takes the long way, as does a walk without data or context.
  if (walked->atomic() && hasData_ && context_ && !transient_) {
    align(walked->findAlignment());
    return parseAtomic(walked->rawFingerprint());
  }
  unsigned int result = parseParents();
  if (failed(result)) return result;
  bool vtable = walked->definesVTable();
  if (vtable && unpackingIntoObject()) {
    // During a parent walk meta_ is the parent, while rootMeta_ still names the class of the whole
    // object, whose image is the one needed.
    result = assignVTables(metaOf(rootMeta_));
    if (failed(result)) return result;
  }
  // The slot is counted just for a class that defines the vtable itself, either here or behind the
  // fields, depending on vtableFirst_.
  if (vtableFirst_ && vtable) {
    align(slotSize());
    result = reserve(slotSize());
    if (failed(result)) return result;
    pos_ += slotSize();
  }
  for (unsigned int i = 0; i < walked->fieldsCount(); ++i) {
    FieldInfo* field = walked->field(i);
    // Static fields take no bytes in the object.
    if (!field || field->accStatic()) continue;
    // fi_ and descriptor_ are the shared state that parseField() and its helpers read, so both
    // must be set before any of them is called.
    fi_ = field;
    descriptor_ = field->descriptorText();
    // Aligning comes before the position is recorded, so that the record points at the field's
    // first byte and not at padding.
    align(fieldAlignment());
    if (plan_) {
      FieldPosition position = {field, pos_, plan_->newMark()};
      fieldPositions_.add(position);
      compileStep(JDPlan::Step::kMark, 0, 0, 0);
      plan_->steps().back().index = position.mark;
    } else if (context_) {
      // While packing this is an offset in the object, while unpacking it is a position in the
      // stream. readFieldValue() makes the same distinction when an array count is looked up.
      FieldPosition position = {field, context_->packing() ? pos_ : context_->ds().pos(), 0};
      fieldPositions_.add(position);
    }
    unsigned int at = 0;
    result = parseField(at, 1);
    if (failed(result)) return result;
  }
  // Without this, fieldTransient() would go on answering for the last field.
  fi_ = nullptr;
  if (!vtableFirst_ && vtable) {
    align(slotSize());
    result = reserve(slotSize());
    if (failed(result)) return result;
    pos_ += slotSize();
  }
  // A parent in host layout gets no padding at its end, because the derived class may place its
  // first member there. A parent with an 8-byte and a 1-byte member ends at 9, and a following
  // 4-byte member goes to 12; rounding up to 16 first would misplace it.
  if (!(parentWalk_ && layout_ == JDLayout::host)) align(objAlignment_);
  return 0;
}

// Each character stands for one value that follows directly on the one before. A code without a
// size ends the walk with a failure, and null or empty text succeeds without moving.
unsigned int JDParser::parseAtomic(const char* codes) {
  if (yieldCallback_) yieldCallback_();
  if (plan_) compileStep(JDPlan::Step::kYield, 0, 0, 0);
  for (const char* code = codes; code && *code; ++code) {
    unsigned int size = typeSize(*code, layout_);
    if (size == 0) return kFailure;
    unsigned int result = reserve(size);
    if (failed(result)) return result;
    if (plan_) {
      compileStep(JDPlan::Step::kValue, *code, 1, size);
    } else if (callback_) {
      result = callback_(*code, code, hasData_ ? dataPos() : nullptr, 1, context_);
      if (failed(result)) return result;
    }
    pos_ += size;
  }
  return 0;
}

// pos_ simply runs on from one superclass to the next, so the meta data has to list them in the
// order in which they lie in memory.
unsigned int JDParser::parseParents() {
  JtMetaObject* walked = meta();
  for (unsigned int i = 0; i < walked->superClassCount(); ++i) {
    String name = walked->superClassName(i);
    unsigned int result = parseParent(name);
    if (failed(result)) return result;
  }
  return 0;
}

// The two kernel bases are handled by fixed sizes, without a class lookup. Other parents are
// walked by this same parser with meta_ switched over, so offsets and recorded fields carry on
// without a break.
unsigned int JDParser::parseParent(const char* name) {
  bool storable = isStorableParent(name);
  if (storable || strcmp(name, "LJtStreamable;") == 0) {
    bool host = layout_ == JDLayout::host;
    unsigned int size = storable ? (host ? kHostStorableSize : kCanonicalStorableSize)
                                 : (host ? kHostStreamableSize : kCanonicalStreamableSize);
    if (host) align(storable ? alignof(JtStorableBase) : alignof(JtStreamable));
    unsigned int result = reserve(size);
    if (failed(result)) return result;
    if (unpackingIntoObject()) {
      result = assignVTables(metaOf(rootMeta_));
      if (failed(result)) return result;
      if (storable && plan_) {
        compileStep(JDPlan::Step::kBlank, 0, 0, 0);
      } else if (storable) {
        // The image copy covers the whole object, so blank() has to come after it; the other way
        // round its work would be overwritten.
        reinterpret_cast<JtStorableBase*>(dataPos())->blank();
      }
    }
    pos_ += size;
    if (storable) isStorable_ = true;
    hasDestructor_ = true;
    return 0;
  }
  JtProtector<JtMetaObject> parentClass = findClass(name);
  if (!parentClass.valid()) {
    JDP_WARNING("Failed to locate meta information for %s", name);
    return kFailure;
  }
  // These members describe the class being walked and are put back after the parent, whether or
  // not its walk succeeded. rootMeta_ stays untouched so that the image remains that of the whole
  // object.
  JtProtector<JtMetaObject> saved = meta_;
  bool savedParentWalk = parentWalk_;
  FieldInfo* savedField = fi_;
  meta_ = parentClass;
  // This tells parse() to leave out the padding at the end of a host parent.
  parentWalk_ = true;
  ++depth_;
  unsigned int result = parse();
  --depth_;
  parentWalk_ = savedParentWalk;
  meta_ = saved;
  fi_ = savedField;
  return result;
}

// Follows one descriptor from position. Each '[' multiplies count by its size and the loop goes on
// to the element: "[3[4i" arrives at 'i' with a count of 12.
unsigned int JDParser::parseField(unsigned int& position, unsigned int count) {
  const char* text = descriptor_;
  for (;;) {
    char code = text[position];
    // Embedded classes, code 'L', are also dealt with in baseTypeOp().
    if (isBaseType(code)) return baseTypeOp(position, count);
    switch (code) {
      case '*':
      case '&':
        ++position;
        return parsePointer(position, count);
      case '@':
        ++position;
        return parseReference(position, count);
      case '(':
        return functionPointer(position, count);
      case 'V':
        JDP_ERROR("Void member of %s", className());
        return kFailure;
      case '[': {
        ++position;
        int size = 0;
        unsigned int result = parseArraySize(position, size);
        if (failed(result)) return result;
        JDPlan::Count taken;
        // A pending count means that the size comes from a field. An array inside the object whose
        // size varies would shift the offsets behind it, and plan steps hold fixed offsets, so the
        // plan is refused.
        if (plan_ && plan_->takeCount(taken)) {
          plan_->refuse();
          return kFailure;
        }
        // parseArraySize() reports -1 when no size follows the '['.
        if (size < 0) {
          JDP_ERROR("unexpected term in descriptor %s.", text);
          return kFailure;
        }
        // The product is formed in 64 bits, so an overflow of the 32-bit count is noticed instead
        // of wrapping.
        unsigned long long product = static_cast<unsigned long long>(count) * static_cast<unsigned int>(size);
        if (product > UINT_MAX) {
          JDP_ERROR("JDParse, negative array size %d", size);
          return kFailure;
        }
        count = static_cast<unsigned int>(product);
        // An empty array takes no room, and the rest of the descriptor need not be looked at.
        if (count == 0) return 0;
        break;
      }
      default:
        JDP_ERROR("unexpected term in descriptor %s.", text);
        return kFailure;
    }
  }
}

unsigned int JDParser::functionPointer(unsigned int& position, unsigned int count) {
  if (plan_) {
    plan_->refuse();
    return kFailure;
  }
  const char* text = descriptor_;
  int depth = 0;
  // Nested parentheses are counted so that the scan ends behind the ')' that matches the first
  // '('.
  do {
    if (text[position] == '(') ++depth;
    if (text[position] == ')') --depth;
    ++position;
  } while (depth > 0 && text[position]);
  align(slotSize());
  if (!fieldTransient()) {
    JDP_ERROR("Non transient function pointer: %s in %s", text, className());
    // The mark is set on the FieldInfo itself, so later walks with it treat the field as transient
    // and do not report it again.
    if (fi_) fi_->accTransient(true);
  }
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int result = reserve(slotSize());
    if (failed(result)) return result;
    // A code address has no meaning in another process, so a loaded object gets null here. When
    // packing, the slots are passed over and nothing reaches the callback.
    if (unpackingIntoObject()) memset(dataPos(), 0, slotSize());
    pos_ += slotSize();
  }
  return 0;
}

// Finds the alignment of the element behind any array sizes, without moving pos_ or evaluating a
// count.
unsigned int JDParser::fieldAlignment() {
  const char* text = descriptor_;
  unsigned int at = 0;
  while (text[at] == '[' || text[at] == '(' || isdigit(static_cast<unsigned char>(text[at]))) {
    // A '(' right behind a '[' encloses a size and is skipped: in "[(n)i" the scan jumps to the
    // ')' and stops at 'i'. Any other '(' starts a function pointer.
    if (text[at] == '(' && at > 0 && text[at - 1] == '[') {
      const char* close = strchr(text + at, ')');
      if (!close) return 1;
      at = static_cast<unsigned int>(close - text);
    } else if (text[at] == '(') {
      break;
    }
    ++at;
  }
  char code = text[at];
  if (code == '*' || code == '&' || code == '(') return slotSize();
  if (code == '@') return layout_ == JDLayout::host ? alignof(JtOIDRefBase) : kCanonicalSlot;
  if (code == 'L') {
    JtProtector<JtMetaObject> embedded = fieldMetaClass(text + at);
    // An unknown class is not reported here; baseTypeOp() looks it up again and fails with a
    // message.
    if (!embedded.valid()) return 1;
    return layout_ == JDLayout::host ? metaOf(embedded)->hostAlignment() : metaOf(embedded)->findAlignment();
  }
  return isBaseType(code) ? typeAlignment(code, layout_) : 1;
}

// Moves position behind one element: a single character, or a class name up to the ';' outside
// template brackets. At the end of the text it stays put, so it cannot run past the terminator.
void JDParser::stepOverClassName(unsigned int& position) const {
  const char* text = descriptor_;
  if (text[position] != 'L') {
    if (text[position]) ++position;
    return;
  }
  int depth = 0;
  for (++position; text[position]; ++position) {
    if (text[position] == '<') ++depth;
    if (text[position] == '>') --depth;
    if (text[position] == ';' && depth <= 0) {
      ++position;
      return;
    }
  }
}

// Handles count elements of one base type or embedded class, and leaves position behind the
// element's descriptor.
unsigned int JDParser::baseTypeOp(unsigned int& position, unsigned int count) {
  const char* text = descriptor_;
  char code = text[position];
  if (code == 'L') {
    JtProtector<JtMetaObject> embedded = fieldMetaClass(text + position);
    if (!embedded.valid()) {
      JDP_ERROR("JDParser, can't find referenced class %s from %s", text, className());
      return kFailure;
    }
    JtMetaObject* embeddedClass = metaOf(embedded);
    align(layout_ == JDLayout::host ? embeddedClass->hostAlignment() : embeddedClass->findAlignment());
    bool transient = fieldTransient();
    if (opClasses_ && !transient && callback_) {
      unsigned int result = callback_('L', text + position, embeddedClass, count, context_);
      if (failed(result)) return result;
    }
    if (findDestructor_ && embeddedClass->hasDestructorHere()) hasDestructor_ = true;
    if (plan_) {
      compileStep(JDPlan::Step::kLayoutCheck, 0, 0, 0);
      // In a plan the question of the stored layout becomes a step that carries the class, in
      // place of the immediate test below.
      plan_->steps().back().meta = embeddedClass;
      embeddedClass->checkAtomic();
    } else if (unpackingIntoObject()) {
      if (embeddedClass->storedWithOtherLayout()) {
        JDP_ERROR("Object of class %s was stored with another layout of the class than this program's; it is not "
                  "loaded",
                  static_cast<const char*>(embeddedClass->name()));
        return kFailure;
      }
      embeddedClass->checkAtomic();
    }
    for (unsigned int i = 0; i < count; ++i) {
      // Each element gets a parser of its own, because the image copy and the recorded fields
      // belong to one object. A count named inside the element is looked up there first and then
      // outwards through parent_.
      JDParser child(*this);
      child.meta_ = embedded;
      // With the embedded class as root, the child copies that class's image to its own start and
      // not the outer one's.
      child.rootMeta_ = embedded;
      child.transient_ = transient;
      unsigned int result = child.parse();
      pos_ = child.pos_;
      // unpackTarget() reads this after its measuring pass to decide how the target has to be
      // allocated.
      fieldStorable_ = child.isStorable_;
      if (child.variableSize_) variableSize_ = true;
      if (!hasDestructor_) hasDestructor_ = child.hasDestructor_;
      if (failed(result)) return result;
    }
    stepOverClassName(position);
    return 0;
  }
  unsigned int size = typeSize(code, layout_);
  align(typeAlignment(code, layout_));
  // Dividing the check this way keeps pos_ + size * count within 32 bits, and so covers the
  // products and sums below.
  if (static_cast<unsigned long long>(size) * count > UINT_MAX - pos_) {
    JDP_ERROR("Object overrun.");
    return kFailure;
  }
  // Without a context this is pure measuring: no limit is checked and no callback is called.
  if (!context_) {
    pos_ += size * count;
    ++position;
    return 0;
  }
  unsigned int result = 0;
  // Transient values never reach the callback. They are cleared when an object is loaded and
  // merely stepped over when one is packed, so neither side expects them in the stream.
  if (fieldTransient()) {
    result = reserve(size * count);
    if (failed(result)) return result;
    if (plan_) {
      compileStep(JDPlan::Step::kZero, code, 1, size * count);
    } else if (unpackingIntoObject()) {
      memset(dataPos(), 0, size * count);
    }
    pos_ += size * count;
  } else if (size == 1) {
    result = reserve(count);
    if (failed(result)) return result;
    if (plan_) {
      compileStep(JDPlan::Step::kValue, code, count, 1);
    } else if (callback_) {
      result = callback_(code, text + position, hasData_ ? dataPos() : nullptr, count, context_);
    }
    if (failed(result)) return result;
    pos_ += count;
  } else {
    for (unsigned int i = 0; i < count; ++i) {
      result = reserve(size);
      if (failed(result)) return result;
      if (plan_) {
        compileStep(JDPlan::Step::kValue, code, 1, size);
      } else if (callback_) {
        result = callback_(code, text + position, hasData_ ? dataPos() : nullptr, 1, context_);
      }
      if (failed(result)) return result;
      pos_ += size;
    }
  }
  ++position;
  return 0;
}

// Handles "@" references. A count may follow the '@', so count 2 with "@3LFoo;" makes six slots;
// without one each reference stands alone.
unsigned int JDParser::parseReference(unsigned int& position, unsigned int count) {
  const char* text = descriptor_;
  unsigned int slot = layout_ == JDLayout::host ? sizeof(JtOIDRefBase) : kCanonicalSlot;
  align(slot);
  hasDestructor_ = true;
  bool transient = fieldTransient();
  unsigned int result = 0;
  if (opRefs_ && !transient && callback_) {
    result = callback_('&', text + position, nullptr, count, context_);
    if (failed(result)) return result;
  }
  int written = 0;
  result = parseArraySize(position, written);
  if (failed(result)) return result;
  JDPlan::Count taken;
  // The number of references lies in a field, which would make the offsets behind them vary, so no
  // plan is possible.
  if (plan_ && plan_->takeCount(taken)) {
    plan_->refuse();
    return kFailure;
  }
  unsigned long long total =
      static_cast<unsigned long long>(count) * static_cast<unsigned int>(written < 0 ? 1 : written);
  // The loop index has 32 bits and could never reach a larger total.
  if (total > UINT_MAX) return kFailure;
  const char* element = text + position;
  for (unsigned int i = 0; i < total; ++i) {
    result = reserve(slot);
    if (failed(result)) return result;
    if (plan_) {
      compileStep(JDPlan::Step::kReference, '@', 1, slot);
    } else if (context_ && callback_ && !context_->packing()) {
      if (hasData_) {
        JtOIDRefBase* reference = reinterpret_cast<JtOIDRefBase*>(dataPos());
        if (transient) {
          // Nothing was written for a transient reference, so nothing may be read for it; it is
          // made invalid instead.
          reference->invalidate();
        } else {
          result = callback_('@', element, reference, 1, context_);
        }
      } else if (!transient) {
        // Without an object the reference still has to be read, into a local one, so that the
        // stream moves past it.
        JtOIDRefBase scratch;
        result = callback_('@', element, &scratch, 1, context_);
      }
    } else if (context_ && callback_ && hasData_ && !transient) {
      const JtOIDRefBase* reference = reinterpret_cast<const JtOIDRefBase*>(dataPos());
      validatePointer(reference->info());
      String descriptor(element);
      if (downcastRefs_ && reference->valid()) {
        JtProtectorBase target = reference->demand();
        // With downcastRefs_ set, the declared class gives way to the class of the object actually
        // referred to. If the target cannot be had, the declared descriptor is kept.
        if (target.valid()) descriptor = String("L") + target->className() + ";";
      }
      result = callback_('@', descriptor, reference, 1, context_);
    }
    if (failed(result)) return result;
    pos_ += slot;
  }
  stepOverClassName(position);
  return 0;
}

// Handles the slots of a pointer field. Only ids pass through the callback here; what the pointers
// lead to is dealt with later by processPointers().
unsigned int JDParser::parsePointer(unsigned int& position, unsigned int count) {
  const char* text = descriptor_;
  unsigned int slot = slotSize();
  align(slot);
  bool transient = fieldTransient();
  if (opPointers_ && !transient && callback_) {
    // position is already behind the pointer sign, so one step back passes the descriptor
    // including it.
    unsigned int result = callback_('*', text + position - 1, nullptr, count, context_);
    if (failed(result)) return result;
  }
  if (!context_) {
    pos_ += slot * count;
    // What follows the sign describes the target and not this object, so the descriptor counts as
    // used up.
    position = static_cast<unsigned int>(strlen(text));
    return 0;
  }
  int written = 0;
  unsigned int result = parseArraySize(position, written);
  if (failed(result)) return result;
  // An explicit count of 1 is still an array, while a missing count means a single target;
  // elementCount is 1 in both cases, so the difference is kept separately.
  bool array = written >= 0;
  unsigned int elementCount = array ? static_cast<unsigned int>(written) : 1;
  const char* element = text + position;
  JtProtector<JtMetaObject> elementClass;
  // The class is needed to tell whether the target may be of a derived class. If it is not found,
  // a plan is refused, while an ordinary walk reports it and treats the target as exactly the
  // declared type.
  if (*element == 'L' && !transient && hasData_) {
    elementClass = fieldMetaClass(element);
    if (!elementClass.valid() && plan_) {
      plan_->refuse();
      return kFailure;
    }
    if (!elementClass.valid()) JDP_ERROR("Can't find meta class for %s needed for possible downcast.", element);
  }
  if (!context_->packing()) {
    result = readPointerIds(count, element, elementCount, array, elementClass);
  } else if (hasData_ && !transient) {
    result = writePointerIds(count, element, elementCount, array, elementClass);
  } else {
    // Transient pointers, and pointers in a walk without data, just take up their slots; no ids
    // are written for them.
    for (unsigned int i = 0; i < count && !failed(result); ++i) {
      result = reserve(slot);
      pos_ += slot;
    }
  }
  position = static_cast<unsigned int>(strlen(text));
  return result;
}

// Reads one id for each slot and queues the non-null ones. The slots stay null until
// unpackTarget() fills in the addresses.
unsigned int JDParser::readPointerIds(unsigned int count, const char* element, unsigned int elementCount, bool array,
                                      const JtProtector<JtMetaObject>& elementClass) {
  bool transient = fieldTransient();
  bool polymorphic = elementClass.valid() && metaOf(elementClass)->hasVTable();
  if (plan_) return compilePointers(count, element, elementCount, array, polymorphic);
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int result = reserve(slotSize());
    if (failed(result)) return result;
    uint32_t id = 0;
    // No id was written for a transient pointer, so none is read and its id stays 0.
    if (!transient && callback_) {
      result = callback_('I', element, &id, 1, context_);
      if (failed(result)) return result;
    }
    if (hasData_) {
      void** address = reinterpret_cast<void**>(dataPos());
      *address = nullptr;
      if (id != 0 && ptrKeeper_) {
        // A null field marks a polymorphic target, whose class name comes with the target itself.
        // Otherwise the field and element text are enough to rebuild it.
        ptrKeeper_->add(
            JDPPointer(nullptr, address, id, String(element), elementCount, polymorphic ? nullptr : fi_, array));
      }
    }
    pos_ += slotSize();
  }
  return 0;
}

// Writes one id for each slot, with 0 for null. The targets themselves follow after the whole
// object.
unsigned int JDParser::writePointerIds(unsigned int count, const char* element, unsigned int elementCount, bool array,
                                       const JtProtector<JtMetaObject>& elementClass) {
  bool polymorphic = elementClass.valid() && metaOf(elementClass)->hasVTable();
  for (unsigned int i = 0; i < count; ++i) {
    void** address = reinterpret_cast<void**>(dataPos());
    void* target = *address;
    uint32_t id = 0;
    if (target) {
      validatePointer(target);
      String descriptor(element);
      FieldInfo* field = fi_;
      if (polymorphic) {
        // The declared type says too little here, so the descriptor is made from the target's real
        // class. typeid works through JtStreamable, so a polymorphic target has to begin with that
        // base.
        descriptor = classToJava(persistentName(typeid(*static_cast<JtStreamable*>(target))));
        field = nullptr;
        if (elementCount > 1) JDP_ERROR("Multiple polymorphic classes.");
      }
      JDPPointer pointer(target, address, 0, descriptor, elementCount, field, array);
      // A target met before gets its earlier id back, so shared objects are written once and
      // cycles come to an end.
      if (ptrKeeper_) id = ptrKeeper_->intern(pointer);
    }
    if (callback_) {
      unsigned int result = callback_('I', element, &id, 1, context_);
      if (failed(result)) return result;
    }
    pos_ += slotSize();
  }
  return 0;
}

// Reads an optional count: plain digits, digits in parentheses, or a field name in parentheses.
// With no count it sets -1 and leaves position alone; after a count, position is at the element.
unsigned int JDParser::parseArraySize(unsigned int& position, int& count) {
  const char* text = descriptor_;
  char code = text[position];
  if (code != '(' && !isdigit(static_cast<unsigned char>(code))) {
    count = -1;
    return 0;
  }
  bool parenthesised = code == '(';
  unsigned int at = parenthesised ? position + 1 : position;
  if (isdigit(static_cast<unsigned char>(text[at]))) {
    unsigned long long value = 0;
    for (; isdigit(static_cast<unsigned char>(text[at])); ++at) {
      value = value * 10 + static_cast<unsigned int>(text[at] - '0');
      // Testing after each digit keeps the 64-bit value far from overflowing, however long the
      // number is.
      if (value > INT_MAX) {
        JDP_ERROR("unexpected term in descriptor %s.", text);
        return kFailure;
      }
    }
    if (parenthesised) {
      if (text[at] != ')') {
        JDP_ERROR("unexpected term in descriptor %s.", text);
        return kFailure;
      }
      ++at;
    }
    count = static_cast<int>(value);
    position = at;
    return 0;
  }
  const char* close = strchr(text + at, ')');
  if (!close) {
    JDP_ERROR("unexpected term in descriptor %s.", text);
    return kFailure;
  }
  String name(text + at, static_cast<unsigned int>(close - (text + at)));
  // The size now depends on a field's content, and baseTypeOp() passes this finding up to the
  // enclosing parser.
  variableSize_ = true;
  unsigned int value = 0;
  bool negative = false;
  if (!scalarFieldValue(name, value, negative)) {
    JDP_ERROR("JDParse, unable to locate field ref %s", static_cast<const char*>(name));
    return kFailure;
  }
  if (negative || value > INT_MAX) {
    JDP_ERROR("JDParse, negative array size %d", static_cast<int>(value));
    return kFailure;
  }
  count = static_cast<int>(value);
  position = static_cast<unsigned int>(close - text) + 1;
  return 0;
}

// Knows just the fields already walked. The result points into fieldPositions_ and should not be
// kept once another field is added.
bool JDParser::recordedField(const String& name, const FieldPosition*& found) const {
  for (unsigned int i = 0; i < fieldPositions_.count(); ++i) {
    if (fieldPositions_[i].field->nameText() == name) {
      found = &fieldPositions_[i];
      return true;
    }
  }
  return false;
}

bool JDParser::fieldOffset(const String& name, unsigned int& offset) const {
  const FieldPosition* found = nullptr;
  if (!recordedField(name, found)) return false;
  offset = found->position;
  return true;
}

// Asks the meta data instead of the record, so it also sees fields that the walk has not reached
// yet.
bool JDParser::declaresField(const String& name) const {
  JtMetaObject* walked = meta();
  if (!walked) return false;
  for (unsigned int i = 0; i < walked->fieldsCount(); ++i) {
    FieldInfo* field = walked->field(i);
    if (field && !field->accStatic() && field->nameText() == name) return true;
  }
  return false;
}

bool JDParser::scalarFieldValue(const String& name, unsigned int& value, bool& negative) {
  negative = false;
  // There is no value to read when packing without data or measuring without a context, so one
  // element is assumed.
  if (!context_ || (context_->packing() && !hasData_)) {
    value = 1;
    return true;
  }
  // The search goes from the innermost object outwards, so the nearest field of that name supplies
  // the count.
  for (const JDParser* walker = this; walker; walker = walker->parent_) {
    const FieldPosition* found = nullptr;
    if (walker->recordedField(name, found) && plan_) return compiledCount(name, *found, value);
    if (found) return walker->readFieldValue(*found, value, negative);
    // The field belongs to this object but comes after the array, so its value is not known yet.
    // Failing here keeps an outer field of the same name from being used by mistake.
    if (walker->declaresField(name)) {
      JDP_ERROR("scalarFieldValue, forward data refernence");
      return false;
    }
  }
  return false;
}

// Records where the count will come from instead of reading it. Fields that are not integers make
// the plan impossible.
bool JDParser::compiledCount(const String& name, const FieldPosition& field, unsigned int& value) {
  String descriptor = field.field->descriptorText();
  char code = descriptor[0u];
  unsigned int size = isBaseType(code) && code != 'L' ? typeSize(code, JDLayout::host) : 0;
  if (size == 0 || code == 'F' || code == 'D' || code == 'Z') {
    plan_->refuse();
    return false;
  }
  JDPlan::Count count = {true, 0, name, code, field.position, field.mark};
  plan_->pendingCount(count);
  // One element lets the caller's arithmetic go on. The caller must collect the pending count with
  // takeCount() before the next size is parsed, and either store it or refuse the plan.
  value = 1;
  return true;
}

unsigned int JDParser::compilePointers(unsigned int count, const char* element, unsigned int elementCount, bool array,
                                       bool polymorphic) {
  JDPlan::Pointer pointer = {String(element), *element, 0, array, {false, elementCount, String(), 0, 0, 0}, fi_};
  // When the count comes from a field, the pending record takes the place of the fixed
  // elementCount.
  plan_->takeCount(pointer.count);
  bool transient = fieldTransient();
  // The real class of a polymorphic target differs from object to object, and elements outside the
  // base types need a walk of their own, so neither can be settled in advance.
  if (!transient && (polymorphic || !isBaseType(*element))) {
    plan_->refuse();
    return kFailure;
  }
  if (!transient && *element == 'L') pointer.target = plan_->targetOf(pointer.element, fi_);
  compileStep(JDPlan::Step::kPointer, '*', count, slotSize());
  // The index is taken before the push and is therefore that of the new pointer entry.
  plan_->steps().back().index = static_cast<unsigned int>(plan_->pointers().size());
  plan_->pointers().push_back(pointer);
  pos_ += slotSize() * count;
  return 0;
}

// Fetches a count field that has already been walked: from the object when packing, by rereading
// the stream when unpacking.
bool JDParser::readFieldValue(const FieldPosition& field, unsigned int& value, bool& negative) const {
  String descriptor = field.field->descriptorText();
  char code = descriptor[0u];
  unsigned int size = isBaseType(code) && code != 'L' ? typeSize(code, JDLayout::host) : 0;
  if (size == 0 || code == 'F' || code == 'D' || code == 'Z') {
    JDP_ERROR("scalarFieldValue, illegal type %s", static_cast<const char*>(descriptor));
    return false;
  }
  unsigned char bytes[8] = {0};
  if (context_->packing()) {
    memcpy(bytes, start_ + field.position, size);
  } else {
    DStream& stream = context_->ds();
    unsigned int saved = stream.pos();
    stream.pos(field.position);
    unsigned int result = restoreGenericOp(stream, code, bytes, size);
    // The position goes back before the result is tested, so even a failed read leaves the stream
    // where the walk had it.
    stream.pos(saved);
    if (failed(result)) return false;
  }
  fieldNumber(code, bytes, value, negative);
  return true;
}

// Widens the raw bytes to 64 bits so that the sign can be told. A byte of 0xFF under 'B' is -1 and
// sets negative, while under 'b' it is 255.
void JDParser::fieldNumber(char code, const unsigned char* bytes, unsigned int& value, bool& negative) {
  int64_t number = 0;
  switch (code) {
    case 'B':
      number = static_cast<signed char>(bytes[0]);
      break;
    case 'b':
      number = bytes[0];
      break;
    case 'S': {
      int16_t v;
      memcpy(&v, bytes, 2);
      number = v;
      break;
    }
    case 's': {
      uint16_t v;
      memcpy(&v, bytes, 2);
      number = v;
      break;
    }
    case 'I':
    case 'J': {
      int32_t v;
      memcpy(&v, bytes, 4);
      number = v;
      break;
    }
    case 'i':
    case 'j': {
      uint32_t v;
      memcpy(&v, bytes, 4);
      number = v;
      break;
    }
    default: {
      uint64_t v;
      memcpy(&v, bytes, 8);
      // An 8-byte value is cut to its low 32 bits and never counts as negative.
      number = static_cast<uint32_t>(v);
      break;
    }
  }
  negative = number < 0;
  value = static_cast<unsigned int>(number);
}

// Looks in the index that the walked class itself belongs to and then asks the loader, if one is
// set. An empty pin means not found.
JtProtector<JtMetaObject> JDParser::findClass(const char* descriptor) {
  String name = classNameOf(descriptor);
  if (name.size() == 0) return JtProtector<JtMetaObject>();
  JtMetaObject* walked = meta();
  if (plan_) plan_->lookedUpIn(walked);
  OIDIndexable* index = walked ? walked->self().info() ? walked->self().info()->mIndex() : nullptr : nullptr;
  if (index) {
    JtProtector<JtMetaObject> found = demanded(index->findClassByName(name));
    if (found.valid()) return found;
  }
  if (loader_) return demanded(loader_->findClass(name));
  return JtProtector<JtMetaObject>();
}

// Finds the class of the current field and remembers it in the FieldInfo, so the lookup is done
// once per field. Without a current field each call searches by name.
JtProtector<JtMetaObject> JDParser::fieldMetaClass(const char* descriptor) {
  if (fi_ && fi_->classRef().valid()) return fi_->classRef();
  JtProtector<JtMetaObject> found;
  JtMetaObject* walked = meta();
  if (plan_) plan_->lookedUpIn(walked);
  OIDIndexable* index = walked && walked->self().info() ? walked->self().info()->mIndex() : nullptr;
  String classID = fi_ ? fi_->getProperty("classID") : String();
  if (fi_ && index && (fi_->accTypeLinked() || classID.size() > 0)) {
    // The classID property goes before the name in the descriptor. If this lookup finds nothing,
    // there is no second attempt by name.
    OID oid(classID.size() > 0 ? static_cast<const char*>(classID) : static_cast<const char*>(classNameOf(descriptor)));
    OIDInfo* record = index->find(oid);
    if (record) found = demanded(JtOIDRefBase(record));
  } else {
    found = findClass(descriptor);
  }
  if (fi_ && found.valid()) fi_->classRef(metaOf(found));
  return found;
}

unsigned int JDParser::assignVTables(JtMetaObject* meta) {
  // An object may ask several times, from its parents and from itself, but the image is copied
  // once; a second copy would wipe the fields read since the first.
  if (!meta || imageAssigned_) return 0;
  if (plan_) {
    unsigned int at = pos_;
    // compileStep() records pos_, and the image belongs at the start of the object, so the
    // position is moved there for this one step.
    pos_ = objectStart_;
    compileStep(JDPlan::Step::kImage, 0, 0, 0);
    pos_ = at;
    plan_->steps().back().meta = meta;
    imageAssigned_ = true;
    return 0;
  }
  void* image = meta->image();
  if (!image) {
    JDP_ERROR("Unable to locate vTable for %s", static_cast<const char*>(meta->name()));
    return kFailure;
  }
  unsigned int size = meta->imageSize();
  if (dLimit_ != 0) {
    // An object starting at 16 in a block that ends at 48 has room for an image of 32 bytes.
    unsigned int room = dLimit_ > objectStart_ ? dLimit_ - objectStart_ : 0;
    if (size > room) {
      // The object's block is smaller than the class: it is never handed out as the class.
      JDP_ERROR("vTable overrun for %s", static_cast<const char*>(meta->name()));
      return kFailure;
    } else if (size < room && depth_ == 0) {
      JDP_ERROR("vTable underrun for %s", static_cast<const char*>(meta->name()));
    }
  }
  memcpy(start_ + objectStart_, image, size);
  imageAssigned_ = true;
  return 0;
}

// Walks the root object and then what its pointers lead to. On return, size covers the targets
// alone and not the root.
unsigned int JDParser::parseAll(bool self, unsigned int& size) {
  releaseKeeper();
  ptrKeeper_ = new JDPointerKeeper;
  if (self && hasData_) {
    // The root takes the first id, so a pointer back to it is resolved like any other. Both
    // directions need the same self setting, or their ids would not agree.
    ptrKeeper_->add(JDPPointer(start_, nullptr, ptrKeeper_->nextId(), String("self"), 1, nullptr, false));
  }
  unsigned int result = parse();
  if (failed(result)) return result;
  dLimit_ = 0;
  size = 0;
  return processPointers(size);
}

unsigned int JDParser::processPointers(unsigned int& size) {
  if (!ptrKeeper_ || !context_) return 0;
  unsigned int largestId = 0;
  // size() is asked again on each pass, because walking a target can append its own pointers. They
  // are handled in list order, so reading meets the targets in the order in which they were
  // written.
  for (unsigned int i = 0; i < ptrKeeper_->size(); ++i) {
    unsigned int result = context_->packing() ? packTarget(i, size) : unpackTarget(i, largestId, size);
    if (failed(result)) return result;
  }
  return 0;
}

unsigned int JDParser::packTarget(unsigned int index, unsigned int& size) {
  // A copy is used because the walk below can append to the list.
  JDPPointer entry = ptrKeeper_->at(index);
  if (entry.descriptor == "self") return 0;
  if (!entry.field && callback_) {
    if (entry.objCount > 1) JDP_ERROR("Pointer to multiple polymophics.");
    // The class name of a polymorphic target goes out before its content; unpackTarget() reads it
    // at the same point.
    unsigned int result =
        callback_('T', entry.descriptor, static_cast<const char*>(entry.descriptor), entry.objCount, context_);
    if (failed(result)) return result;
  }
  JDParser walker(meta(), entry.pVal, callback_, context_);
  // With the keeper shared, pointers inside the target join the same list and numbering.
  walker.ptrKeeper(ptrKeeper_);
  walker.layout_ = layout_;
  walker.opClasses_ = opClasses_;
  walker.opPointers_ = opPointers_;
  walker.opRefs_ = opRefs_;
  walker.downcastRefs_ = downcastRefs_;
  walker.loader_ = loader_;
  walker.yieldCallback_ = yieldCallback_;
  walker.fi_ = entry.field;
  walker.descriptor_ = entry.descriptor;
  unsigned int at = 0;
  unsigned int result = walker.parseField(at, entry.objCount);
  size += walker.pos_;
  return result;
}

// Builds the target of one queued pointer, or links the pointer to a target that already exists.
unsigned int JDParser::unpackTarget(unsigned int index, unsigned int& largestId, unsigned int& size) {
  JDPPointer entry = ptrKeeper_->at(index);
  // Ids are handed out in rising order, so one that is not above the largest so far has been seen
  // before. For the ids 1, 2, 1, the third entry takes the address kept with the first.
  if (entry.id <= largestId) {
    const int32_t first = ptrKeeper_->firstWithId(entry.id);
    void* target = first >= 0 && static_cast<unsigned int>(first) < index ? ptrKeeper_->at(first).pVal : nullptr;
    if (entry.pAddr) *entry.pAddr = target;
    ptrKeeper_->at(index).pVal = target;
    return 0;
  }
  largestId = entry.id;
  // The entry for the root already holds its address.
  if (entry.descriptor == "self") return 0;
  String descriptor = entry.descriptor;
  if (!entry.field) {
    char name[kTypeNameMax] = {0};
    unsigned int result = callback_ ? callback_('T', descriptor, name, entry.objCount, context_) : kFailure;
    if (failed(result)) return result;
    descriptor = name;
    if (!findClass(descriptor).valid()) {
      JDP_ERROR("Unable to locate meta class for %s", name);
      return kFailure;
    }
  }
  DStream& stream = context_->ds();
  unsigned int saved = stream.pos();
  // A first walk without data finds the size in host layout. It reads counts and ids from the
  // stream, so the stream is set back afterwards for the real walk to read the same bytes.
  JDParser measure(meta(), nullptr, callback_, context_);
  measure.layout_ = JDLayout::host;
  measure.fi_ = entry.field;
  measure.descriptor_ = descriptor;
  unsigned int at = 0;
  unsigned int result = measure.parseField(at, entry.objCount);
  stream.pos(saved);
  if (failed(result)) return result;
  unsigned int bytes = measure.pos_;
  if (bytes == 0) return kFailure;
  bool storable = measure.fieldStorable_;
  if (storable && entry.objCount > 1) {
    JDP_ERROR("Pointer to multiple Storables don't work.");
    return kFailure;
  }
  // A storable target has to come from its base's own operator new, and that base is constructed
  // in place before the walk fills in the rest.
  void* target = storable ? JtStorableBase::operator new(bytes) : ::operator new(bytes);
  memset(target, 0, bytes);
  if (storable) ::new (target) JtStorableBase(static_cast<JtRegBlank*>(nullptr));
  size_t allocated = Utils::Allocator::theAllocator()->size(target);
  size += allocated ? static_cast<unsigned int>(allocated) : bytes;
  *entry.pAddr = target;
  // Later entries with this id look the address up in the list; entry is a copy and would not pass
  // it on.
  ptrKeeper_->at(index).pVal = target;
  JDParser walker(meta(), target, callback_, context_);
  walker.ptrKeeper(ptrKeeper_);
  walker.layout_ = JDLayout::host;
  // The measured size becomes the limit, so a walk that needs more than the first one fails
  // instead of writing past the block.
  walker.dLimit_ = bytes;
  walker.downcastRefs_ = downcastRefs_;
  walker.loader_ = loader_;
  walker.yieldCallback_ = yieldCallback_;
  walker.fi_ = entry.field;
  walker.descriptor_ = descriptor;
  at = 0;
  result = walker.parseField(at, entry.objCount);
  if (failed(result)) return result;
  // This comes after the target's values are in place. Pointers inside it have only been queued by
  // then and are still null.
  if (storable) static_cast<JtStorableBase*>(target)->loaded();
  return 0;
}

// Gives back raw memory and runs no destructor, so whatever the target owns has to be dealt with
// beforehand.
void JDParser::freeTarget(void* target) { ::operator delete(target); }
