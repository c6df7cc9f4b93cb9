// The field-descriptor parser: walks the memory layout of an object from its class description (parents,
// the virtual-table slot, then every non-static field in order, aligned, into embedded classes and along
// pointers) and calls one callback at every piece of data, so that one walker sizes classes, builds their
// fingerprints, packs and unpacks objects and finds the objects they refer to.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class FieldInfo;
class JCLoader;
class JDParserContext;
class JDPlan;
class JDPointerKeeper;
class JtMetaObject;

// The callback of a walk: an operation code (a base-type code, 'L', '*', '&', '@', 'I' or 'T'), the
// descriptor from the current code on, the data (or null), a count and the walk's context. A failure (top bit
// set) ends the walk.
typedef unsigned int (*JDParserCallback)(int op, const char* descriptor, const void* data, unsigned int count,
                                         JDParserContext* context);
typedef bool (*JDYieldCallback)();

// The two layout models of one walk. The canonical model is the 32-bit layout that stored descriptions were
// made with (pointers, references, function pointers and virtual-table slots 4 bytes, the storable base 16
// bytes, no reuse of a base's tail padding): fingerprints, meta OIDs and stored alignments come from it. The
// host model is this compiler's layout: objects in memory are placed, sized and allocated by it.
enum class JDLayout { canonical, host };

class JKSTORE_API JDParser {
 public:
  static constexpr unsigned int kFailure = 0x80000000u;
  // The buffer size of the class descriptor read with a 'T' operation.
  static constexpr unsigned int kTypeNameMax = 256;

  // A walker over `meta`, its object at `data` (none when null); the context's parser becomes this one. A
  // walker with an object lays out by the host model, one without by the canonical model.
  JDParser(const JtMetaObject* meta, void* data, JDParserCallback walkCallback, JDParserContext* context);
  // A child walker one level deeper, at the parent's position, sharing its object, callback, context, keeper,
  // options, layout, size limit and loader.
  JDParser(const JDParser& parent);
  ~JDParser();
  JDParser& operator=(const JDParser& other);

  // Walks the class once from the position, which then stands behind the object, rounded up to objAlignment.
  unsigned int parse();
  // With a new pointer keeper (and, with `self` and an object, the object itself as pointer "self", id 1):
  // parse, clear the size limit and process the pointers.
  unsigned int parseAll(bool self, unsigned int& size);
  // Packs or unpacks the pointed-to objects of the keeper; `size` grows by the bytes packed, or allocated.
  unsigned int processPointers(unsigned int& size);
  // The flat walk of an atomic class: one callback per fingerprint code.
  unsigned int parseAtomic(const char* codes);

  unsigned int parseField(unsigned int& position, unsigned int count);
  unsigned int parseParent(const char* name);
  unsigned int parseParents();
  unsigned int baseTypeOp(unsigned int& position, unsigned int count);
  unsigned int parsePointer(unsigned int& position, unsigned int count);
  unsigned int parseReference(unsigned int& position, unsigned int count);
  // A count at `position`: digits, '(' digits ')' or '(' field name ')'; -1 and the position unchanged when
  // none is written.
  unsigned int parseArraySize(unsigned int& position, int& count);
  bool scalarFieldValue(const String& name, unsigned int& value, bool& negative);
  // Rounds the position up to the alignment (8, 4 or 2); false when bytes were skipped.
  bool align(unsigned int alignment);
  // The class named by a descriptor 'L' name ';' in the index that holds the walked class, else the one that
  // the loader, when one is set, finds or loads; pinned, empty when it cannot be had.
  JtProtector<JtMetaObject> findClass(const char* descriptor);
  // The class of the current field, cached in the field.
  JtProtector<JtMetaObject> fieldMetaClass(const char* descriptor);
  // Copies the class's default object image over the object at the position.
  unsigned int assignVTables(JtMetaObject* meta);
  static void validatePointer(const void* pointer);
  bool yieldTimeLimit();
  // The recorded position of a field walked so far by this walker (with a context only).
  bool fieldOffset(const String& name, unsigned int& offset) const;
  // The number held in the bytes of a count field of base type `code` (integers only).
  static void fieldNumber(char code, const unsigned char* bytes, unsigned int& value, bool& negative);
  // The walk is of transient data, or the current field is transient.
  bool fieldTransient() const;
  // Makes this walker, which has a context that unpacks and no object, compile the walk into `plan` instead:
  // every step that an unpacking walk with an object would take is added to the plan, nothing is read.
  void compileInto(JDPlan* plan);

  const char* descriptor() const { return descriptor_; }
  void descriptor(const String& text) { descriptor_ = text; }
  void fi(FieldInfo* field) { fi_ = field; }
  FieldInfo* fi() const { return fi_; }
  JtMetaObject* meta() const;
  JDLayout layout() const { return layout_; }
  void layout(JDLayout model) { layout_ = model; }
  // The position: an address inside the object when there is one.
  char* dataPos() const { return start_ + pos_; }
  unsigned int dataOffset() const { return pos_; }
  void dataOffset(unsigned int offset) { pos_ = offset; }
  bool variableSize() const { return variableSize_; }
  unsigned int dLimit() const { return dLimit_; }
  void dLimit(unsigned int limit) { dLimit_ = limit; }
  JDPointerKeeper* ptrKeeper() const { return ptrKeeper_; }
  void ptrKeeper(JDPointerKeeper* keeper);
  bool isStorable() const { return isStorable_; }
  bool fieldStorable() const { return fieldStorable_; }
  const JDParser* parent() const { return parent_; }
  unsigned int depth() const { return depth_; }
  bool transient() const { return transient_; }
  void transient(bool value) { transient_ = value; }
  bool vtableFirst() const { return vtableFirst_; }
  void vtableFirst(bool value) { vtableFirst_ = value; }
  bool opClasses() const { return opClasses_; }
  void opClasses(bool value) { opClasses_ = value; }
  bool opPointers() const { return opPointers_; }
  void opPointers(bool value) { opPointers_ = value; }
  bool opRefs() const { return opRefs_; }
  void opRefs(bool value) { opRefs_ = value; }
  bool findDestructor() const { return findDestructor_; }
  void findDestructor(bool value) { findDestructor_ = value; }
  bool hasDestructor() const { return hasDestructor_; }
  bool downcastRefs() const { return downcastRefs_; }
  void downcastRefs(bool value) { downcastRefs_ = value; }
  unsigned int objAlignment() const { return objAlignment_; }
  JCLoader* loader() const { return loader_; }
  void loader(JCLoader* loader) { loader_ = loader; }
  JDYieldCallback yieldCallback() const { return yieldCallback_; }
  void yieldCallback(JDYieldCallback hook) { yieldCallback_ = hook; }
  JDParserCallback callback() const { return callback_; }
  JDParserContext* context() const { return context_; }

  // Sizes and alignments of the base-type codes and the pointer code '*' in the canonical model; 0 (size)
  // and 1 (alignment), with an error logged, for any other code.
  static unsigned int baseTypeSize(int code);
  static unsigned int baseTypeAlignment(int code);
  // The same in a layout model, for the codes of "BbDSsIiJjFZKk*".
  static unsigned int typeSize(int code, JDLayout model);
  static unsigned int typeAlignment(int code, JDLayout model);
  static bool isBaseType(int code);
  // The value of a base-type field as text; empty for other codes.
  static String dataAsString(int code, const char* data);
  static String indent(unsigned int n);
  // The descriptor of a type name: "int" gives "I", "Vec<int,float>" gives "LVec<I,F>;".
  static String classToJava(const String& name);
  static String qualBaseToJava(String name);
  // Bits of `qualifiers`: 1 unsigned, 2 signed, 4 short, 8 long.
  static String baseToJava(const String& name, int qualifiers);

  // Frees a pointed-to object that a walk allocated while unpacking (never with delete[]).
  static void freeTarget(void* target);

 private:
  struct FieldPosition {
    bool operator==(const FieldPosition& other) const { return field == other.field && position == other.position; }
    FieldInfo* field;
    unsigned int position;
    // The plan's mark of the field's stream position, in a compile walk.
    unsigned int mark;
  };

  void copyFrom(const JDParser& other);
  void releaseKeeper();
  const char* className() const;
  bool unpackingIntoObject() const;
  // Checks that `bytes` more fit below the size limit; logs "Object overrun." and fails when they do not.
  unsigned int reserve(unsigned int bytes);
  unsigned int slotSize() const;
  unsigned int functionPointer(unsigned int& position, unsigned int count);
  unsigned int readPointerIds(unsigned int count, const char* element, unsigned int elementCount, bool array,
                              const JtProtector<JtMetaObject>& elementClass);
  unsigned int writePointerIds(unsigned int count, const char* element, unsigned int elementCount, bool array,
                               const JtProtector<JtMetaObject>& elementClass);
  unsigned int packTarget(unsigned int index, unsigned int& size);
  unsigned int unpackTarget(unsigned int index, unsigned int& largestId, unsigned int& size);
  bool recordedField(const String& name, const FieldPosition*& found) const;
  bool readFieldValue(const FieldPosition& field, unsigned int& value, bool& negative) const;
  bool declaresField(const String& name) const;
  void stepOverClassName(unsigned int& position) const;
  // The alignment of the first element of the current field, so that its position is recorded aligned.
  unsigned int fieldAlignment();
  // The count a compile walk takes from a recorded field: the plan reads it when the walk runs.
  bool compiledCount(const String& name, const FieldPosition& field, unsigned int& value);
  void compileStep(int kind, char code, unsigned int count, unsigned int size);
  unsigned int compilePointers(unsigned int count, const char* element, unsigned int elementCount, bool array,
                               bool polymorphic);

  String scratch_;
  String descriptor_;
  FieldInfo* fi_;
  bool transient_;
  bool vtableFirst_;
  JtProtector<JtMetaObject> meta_;
  JtProtector<JtMetaObject> rootMeta_;
  unsigned int pos_;
  char* start_;
  JDParserCallback callback_;
  JDParserContext* context_;
  Utils::Vector<FieldPosition> fieldPositions_;
  bool variableSize_;
  bool hasData_;
  unsigned int dLimit_;
  JDPointerKeeper* ptrKeeper_;
  bool isStorable_;
  bool fieldStorable_;
  unsigned int depth_;
  const JDParser* parent_;
  bool opClasses_;
  bool opPointers_;
  bool opRefs_;
  bool findDestructor_;
  bool hasDestructor_;
  bool downcastRefs_;
  unsigned int objAlignment_;
  JCLoader* loader_;
  JDYieldCallback yieldCallback_;
  JDLayout layout_;
  // A parent class is being walked by this walker: in the host model its tail padding is not rounded away.
  bool parentWalk_;
  // Where the complete object walked begins, and whether its default image was copied there already.
  unsigned int objectStart_;
  bool imageAssigned_;
  // The context's parser before this one was made; given back to the context when this one goes.
  JDParser* previous_;
  // The plan a compile walk adds its steps to; null for every other walk.
  JDPlan* plan_;
};
