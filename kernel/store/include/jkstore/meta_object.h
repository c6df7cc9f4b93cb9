// A meta object is the stored description of a class: a class-file image whose fields describe the memory
// layout of the class's objects. Its OID comes from the class name and the layout (the fingerprint), and the
// store sizes, packs and unpacks the objects of described classes by walking it with the field-descriptor
// parser. JtMetaObjIter lists the meta objects of one object index.
#pragma once

#include <atomic>
#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/java_class.h"
#include "jkstore/jdparser.h"
#include "jutils/kernel_string.h"

class Media;
class OIDIndex;
struct JDPlanSlot;

class JKSTORE_API JtMetaObject : public JavaClass {
 public:
  // Bits of the flags word.
  static constexpr uint32_t kAtomic = 0x1;
  static constexpr uint32_t kNotAtomic = 0x2;
  static constexpr uint32_t kFingerprintCached = 0x4;
  static constexpr uint32_t kVTableComputed = 0x8;
  static constexpr uint32_t kVTableValue = 0x10;
  static constexpr uint32_t kLayoutCompared = 0x20;
  static constexpr uint32_t kOtherLayout = 0x40;

  JtMetaObject();
  explicit JtMetaObject(Media& media);
  explicit JtMetaObject(JtRegBlank* blank);
  // The class-file copy, then every field added here, the fingerprint text included.
  JtMetaObject(const JtMetaObject& other);
  JtMetaObject& operator=(const JtMetaObject&) = delete;
  ~JtMetaObject() override;

  JT_STREAMABLE_MEMBERS(JtMetaObject)

  // The class-file loadSize, plus 40, the fingerprint's length and the image size.
  unsigned int loadSize() const override;
  using JtStorableBase::loadSize;

  // A copy of the class-file image into `target` (a new meta object when null), realized and marked
  // modified; the fields added here are not copied.
  JtMetaObject* clone(JtMetaObject* target) const;

  // The class name; unless the class is a template, followed by '_' and the raw fingerprint.
  String fingerprint();
  // The layout codes of the class in the canonical model, computed once the walk goes through.
  const char* rawFingerprint();
  // Gives this meta object's record the OID of its fingerprint in the space of meta OIDs.
  void reidentify();
  // The class has a non-empty "signature" attribute.
  bool isTemplate() const;
  // Computed once and cached in the flags.
  bool definesVTable();
  // A method is a destructor, or a class embedded at any depth has one.
  bool hasDestructor() const;

  // Whether objects stored with this description cannot be built as the class that this program was built
  // with: the program describes the class with another fingerprint (or cannot use its description), or,
  // describing none, registers a blank image of another size than this description's layout. Decided once.
  bool storedWithOtherLayout();

  // Decides once whether objects of the class are walked as a flat run of their fingerprint codes. Only a
  // class whose flat walk covers exactly the bytes, in the same order and with the same callbacks, as its
  // field walk is atomic, so that both walks write and read the same stream.
  void checkAtomic();
  bool atomic() const { return (flags_ & kAtomic) != 0; }
  bool nonAtomic() const { return (flags_ & kNotAtomic) != 0; }
  void atomic(bool on) { setFlag(kAtomic, on); }
  void nonAtomic(bool on) { setFlag(kNotAtomic, on); }

  // The canonical alignment: the largest alignment of the fingerprint's codes, at least 1.
  unsigned int findAlignment();
  unsigned int alignment() const { return alignment_; }
  void alignment(unsigned int value) { alignment_ = value; }
  // The alignment of the class in memory (the host model), computed once.
  unsigned int hostAlignment();

  // The size of an object in memory (the host model); 0 until set.
  unsigned int instanceSize() const { return instanceSize_; }
  void instanceSize(unsigned int size) { instanceSize_ = size; }
  double totalTime() const { return totalTime_; }
  void trackTime(double seconds) { totalTime_ += seconds; }
  // The bytes of a freshly built object of the class, from the class factory's registration of the class
  // name when first needed; null when the class registered none. Not owned.
  void* image();
  void image(void* bytes) { image_ = bytes; }
  unsigned int imageSize() const { return imageSize_; }
  void imageSize(unsigned int size) { imageSize_ = size; }
  uint32_t flags() const { return flags_; }

  // The callbacks of the fingerprint and destructor walks.
  static unsigned int fingerprintAux(int op, const char* descriptor, const void* data, unsigned int count,
                                     JDParserContext* context);
  static unsigned int hasDestructorAux(int op, const char* descriptor, const void* data, unsigned int count,
                                       JDParserContext* context);

 private:
  void initFields();
  void setFlag(uint32_t flag, bool on) {
    if (on) {
      flags_.fetch_or(flag, std::memory_order_relaxed);
    } else {
      flags_.fetch_and(~flag, std::memory_order_relaxed);
    }
  }
  // The codes of a walk without object; `complete` tells whether the walk went through (a failed walk, such
  // as one that misses an embedded class, is not cached).
  String rawFingerprintAux(bool& complete);
  bool differsFromCompiledClass();
  // A walk without object in which every base-type callback covers one element at the next byte, and that
  // ends exactly behind the last one.
  bool flatLayout();

  uint32_t instanceSize_;
  uint32_t alignment_;
  double totalTime_;
  // Decisions cached as the class is walked, on any thread that packs or unpacks its objects.
  std::atomic<uint32_t> flags_;
  String fingerprint_;
  void* image_;
  uint32_t imageSize_;
  uint32_t hostAlignment_;
  // What the generic packing keeps of the class's plan (jdplan.h); null until an object is walked.
  JDPlanSlot* planSlot_;
  friend class JDPlan;
};

// Steps through the class descriptions of one object index in OID order: the entries of its master index
// whose meta OID is that of the class "JtMetaObject".
class JKSTORE_API JtMetaObjIter {
 public:
  // Positioned on the first class description.
  explicit JtMetaObjIter(OIDIndex& index);
  JtMetaObjIter(const JtMetaObjIter&) = delete;
  JtMetaObjIter& operator=(const JtMetaObjIter&) = delete;
  ~JtMetaObjIter();

  // The class description at the position; null at the end.
  JtOIDRef<JtMetaObject> operator*() const;
  JtMetaObjIter& operator++();

 private:
  struct Impl;
  // From the position onward, to the first entry that is a class description.
  void skipToDescription();

  Impl* impl_;
};
