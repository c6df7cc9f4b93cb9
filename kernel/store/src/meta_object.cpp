/*
 * Derives from a class description what the store needs to know of the layout: a fingerprint,
 * alignments, whether the class is atomic, and whether the stored layout differs from the compiled
 * one. The answers come largely from JDParser walks whose callbacks gather results in a context
 * object. The OID, the atomic check, the alignment and the layout comparison all read
 * rawFingerprint. Results are kept in fields and flags_, so a later change to the description
 * would not show in them. The iterator at the end steps through an OIDIndex and stops only at
 * descriptions.
 */
#include "jkstore/meta_object.h"

#include <string.h>

#include <string>

#include "jkstore/btree_cursor.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/class_factory.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/jdplan.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_iref.h"

JT_DEFINE_STORABLE(JtMetaObject)

namespace {

const unsigned int kLoadSizeExtra = 40;

// The fingerprint text and the embedded class met last.
struct FingerprintContext : JDParserContext {
  std::string text;
  // Set by an 'L' callback and cleared by the next base type, so it affects only the first base
  // member that follows.
  JtMetaObject* embedded = nullptr;
};

struct DestructorContext : JDParserContext {
  bool found = false;
};

// The next byte the flat walk of a fingerprint would cover, and whether every callback so far was there.
struct FlatContext : JDParserContext {
  unsigned int expected = 0;
  bool flat = true;
};

// Each base type must start where the previous one ended. After a four-byte first field expected
// is 4, so a second field at offset 8 clears flat. A count other than 1 clears it too.
unsigned int flatAux(int op, const char*, const void*, unsigned int count, JDParserContext* context) {
  FlatContext* flat = static_cast<FlatContext*>(context);
  if (!JDParser::isBaseType(op) || op == 'L') return 0;
  if (count != 1 || context->parser()->dataOffset() != flat->expected) flat->flat = false;
  flat->expected += JDParser::typeSize(op, JDLayout::canonical) * count;
  return 0;
}

}  // namespace

JtMetaObject::JtMetaObject() { initFields(); }

JtMetaObject::JtMetaObject(Media& media) : JavaClass(media) { initFields(); }

JtMetaObject::JtMetaObject(JtRegBlank* blank) : JavaClass(blank) { initFields(); }

// The copy shares the image pointer but starts with no plan slot of its own.
JtMetaObject::JtMetaObject(const JtMetaObject& other)
    : JavaClass(other),
      instanceSize_(other.instanceSize_),
      alignment_(other.alignment_),
      totalTime_(other.totalTime_),
      flags_(other.flags_.load()),
      fingerprint_(other.fingerprint_),
      image_(other.image_),
      imageSize_(other.imageSize_),
      hostAlignment_(other.hostAlignment_),
      planSlot_(nullptr) {}

JtMetaObject::~JtMetaObject() { JDPlan::forget(this); }

void JtMetaObject::initFields() {
  instanceSize_ = 0;
  alignment_ = 0;
  totalTime_ = 0;
  flags_ = 0;
  image_ = nullptr;
  imageSize_ = 0;
  hostAlignment_ = 0;
  planSlot_ = nullptr;
}

unsigned int JtMetaObject::loadSize() const {
  return JavaClass::loadSize() + kLoadSizeExtra + fingerprint_.size() + imageSize_;
}

JtMetaObject* JtMetaObject::clone(JtMetaObject* target) const {
  JtMetaObject* copy = target ? target : new JtMetaObject;
  JavaClass::clone(copy);
  return copy;
}

bool JtMetaObject::isTemplate() const { return getProperty("signature").size() > 0; }

String JtMetaObject::fingerprint() {
  if (isTemplate()) return name();
  return name() + "_" + rawFingerprint();
}

// A walk that failed is not cached, so the next call tries again and replaces the text. The
// returned pointer refers to fingerprint_ and must not be held across such a call.
const char* JtMetaObject::rawFingerprint() {
  if (!(flags_ & kFingerprintCached)) {
    bool complete = false;
    fingerprint_ = rawFingerprintAux(complete);
    if (complete) flags_ |= kFingerprintCached;
  }
  return fingerprint_;
}

String JtMetaObject::rawFingerprintAux(bool& complete) {
  FingerprintContext context;
  JDParser parser(this, nullptr, fingerprintAux, &context);
  parser.opClasses(true);
  parser.opPointers(true);
  parser.opRefs(true);
  // The top bit of the parse result marks a failure; the text gathered up to then is still
  // returned.
  complete = (parser.parse() & 0x80000000u) == 0;
  return String(context.text.c_str());
}

// Appends the member's descriptor, preceded by a 'p' for each byte by which it falls short of the
// embedded class's alignment. With alignment 8 and a four-byte first member described as i, the
// text gains ppppi.
unsigned int JtMetaObject::fingerprintAux(int op, const char* descriptor, const void* data, unsigned int count,
                                          JDParserContext* context) {
  FingerprintContext* print = static_cast<FingerprintContext*>(context);
  if (op == '*' || op == '&') {
    print->text.append(count, static_cast<char>(op));
    return 0;
  }
  if (op == 'L') {
    print->embedded = const_cast<JtMetaObject*>(static_cast<const JtMetaObject*>(data));
    return 0;
  }
  if (!JDParser::isBaseType(op)) return 0;
  if (print->embedded) {
    unsigned int size = JDParser::baseTypeSize(op);
    unsigned int alignment = print->embedded->findAlignment();
    if (size < alignment) print->text.append(alignment - size, 'p');
  }
  print->text += descriptor;
  print->embedded = nullptr;
  return 0;
}

// The OID follows the name and layout. The index's tree is ordered by OID, so this must run before
// the record is inserted there, as internDescription does.
void JtMetaObject::reidentify() {
  OIDInfo* record = self().info();
  if (record) record->oid(OID::hash(fingerprint(), OID::kMetaSpace));
}

bool JtMetaObject::storedWithOtherLayout() {
  if (!(flags_ & kLayoutCompared)) {
    setFlag(kOtherLayout, differsFromCompiledClass());
    flags_ |= kLayoutCompared;
  }
  return (flags_ & kOtherLayout) != 0;
}

bool JtMetaObject::differsFromCompiledClass() {
  const JtOIDRefBase& compiled = JtClassDescriptions::theDescriptions().metaRef(name());
  // Sharing one record means this is the compiled description itself, so there is nothing to
  // compare.
  if (compiled.info() && compiled.info() == self().info()) return false;
  if (compiled.valid()) {
    JtProtectorBase pin;
    // A compiled description that cannot be loaded counts as a difference.
    if (compiled.demand(pin) != 0) return true;
    JtMetaObject* described = static_cast<JtMetaObject*>(*pin);
    return !(described->self().oid() == self().oid()) || strcmp(described->rawFingerprint(), rawFingerprint()) != 0;
  }
  // The program describes the class but refused its description: its layout cannot be trusted.
  if (JtClassDescriptions::theDescriptions().tableOf(name())) return true;
  // A class that the program builds and packs itself is never built from a stored description.
  if (ClassFactory::theClassFactory()->hasBuilder(name())) return true;
  // Without a description built in, objects are built from this one, into the blank image when there is one.
  if (!image()) return false;
  // The host layout must parse without failure and end exactly at the image's size: ending at 20
  // against a 24-byte image counts as different. The image() call above also fills in imageSize_.
  JDParser parser(this, nullptr, nullptr, nullptr);
  parser.layout(JDLayout::host);
  return (parser.parse() & 0x80000000u) != 0 || parser.dataOffset() != imageSize();
}

bool JtMetaObject::definesVTable() {
  // Two flags are used, one for the answer and one for having asked, so that a false answer is
  // remembered too.
  if (!(flags_ & kVTableComputed)) {
    setFlag(kVTableValue, JavaClass::definesVTable());
    flags_ |= kVTableComputed;
  }
  return (flags_ & kVTableValue) != 0;
}

// The class's own destructor settles it without a parse; otherwise opClasses makes the walk report
// embedded classes, and one with a destructor is enough.
bool JtMetaObject::hasDestructor() const {
  if (hasDestructorHere()) return true;
  DestructorContext context;
  JDParser parser(this, nullptr, hasDestructorAux, &context);
  parser.opClasses(true);
  parser.parse();
  return context.found;
}

unsigned int JtMetaObject::hasDestructorAux(int op, const char*, const void* data, unsigned int,
                                            JDParserContext* context) {
  if (op == 'L' && static_cast<const JtMetaObject*>(data)->hasDestructorHere()) {
    static_cast<DestructorContext*>(context)->found = true;
  }
  return 0;
}

bool JtMetaObject::flatLayout() {
  FlatContext context;
  JDParser parser(this, nullptr, flatAux, &context);
  if ((parser.parse() & 0x80000000u) != 0) return false;
  // The last comparison catches bytes at the end that no callback covered.
  return context.flat && !parser.variableSize() && parser.dataOffset() == context.expected;
}

// Runs once per description, since either outcome sets a flag that ends later calls. The cheaper
// tests go first: a vtable, then a pointer, reference or padding code in the fingerprint, and only
// then a second parse for gaps.
void JtMetaObject::checkAtomic() {
  if (flags_ & (kAtomic | kNotAtomic)) return;
  if (hasVTable()) {
    nonAtomic(true);
    return;
  }
  const char* codes = rawFingerprint();
  if (strpbrk(codes, "&*p") != nullptr) {
    nonAtomic(true);
    return;
  }
  bool flat = flatLayout();
  if (flat && !nonAtomic()) {
    atomic(true);
  } else {
    nonAtomic(true);
  }
}

// Takes the largest alignment among the fingerprint's codes, skipping padding and counting a
// reference as 4. The search starts at 1, so a stored 0 can only mean not yet computed.
unsigned int JtMetaObject::findAlignment() {
  if (alignment_ != 0) return alignment_;
  unsigned int largest = 1;
  for (const char* code = rawFingerprint(); *code; ++code) {
    if (*code == 'p') continue;
    unsigned int codeAlignment = *code == '&' ? 4 : JDParser::baseTypeAlignment(*code);
    if (codeAlignment > largest) largest = codeAlignment;
  }
  alignment_ = largest;
  return alignment_;
}

// Kept apart from findAlignment because it comes from a parse under the host layout, not from the
// fingerprint's codes.
unsigned int JtMetaObject::hostAlignment() {
  if (hostAlignment_ == 0) {
    JDParser parser(this, nullptr, nullptr, nullptr);
    parser.layout(JDLayout::host);
    parser.parse();
    hostAlignment_ = parser.objAlignment();
  }
  return hostAlignment_;
}

// Only a lookup that gives both bytes and a size is kept; after any other, the next call asks the
// factory again.
void* JtMetaObject::image() {
  if (!image_) {
    void* bytes = nullptr;
    unsigned int size = 0;
    ClassFactory::theClassFactory()->findWellKnownMeta(name(), &bytes, &size);
    if (bytes && size) {
      image_ = bytes;
      imageSize_ = size;
    }
  }
  return image_;
}

struct JtMetaObjIter::Impl {
  explicit Impl(OIDIndex& index) : cursor(index.tree(), true) {}
  BTreeCursor<OID, JtOIDiRef, 0> cursor;
};

JtMetaObjIter::JtMetaObjIter(OIDIndex& index) : impl_(new Impl(index)) { skipToDescription(); }

JtMetaObjIter::~JtMetaObjIter() { delete impl_; }

// Leaves the cursor on a description or past the end. It does not move when already on one, so
// operator++ must step first. Entries without a record are passed over.
void JtMetaObjIter::skipToDescription() {
  const OID& described = OIDIndex::metaObjectOID();
  while (impl_->cursor.valid()) {
    OIDInfo* record = impl_->cursor.value().info();
    if (record && static_cast<const Utils::UID&>(record->metaOID()) == described) return;
    impl_->cursor.step(1);
  }
}

// Past the end this gives an empty reference, so a caller can test it to stop.
JtOIDRef<JtMetaObject> JtMetaObjIter::operator*() const {
  if (!impl_->cursor.valid()) return JtOIDRef<JtMetaObject>();
  return JtOIDRef<JtMetaObject>(impl_->cursor.value().info());
}

JtMetaObjIter& JtMetaObjIter::operator++() {
  if (impl_->cursor.valid()) {
    impl_->cursor.step(1);
    skipToDescription();
  }
  return *this;
}
