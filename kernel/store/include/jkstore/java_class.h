// A class description as a stored object: a class-file image (all numbers big-endian) held as raw bytes,
// with views of its constant pool, fields, methods and attributes built on demand, edited in place, and
// written back into a new image by consolidation. The image describes the memory layout of the system's
// own classes; the knowledge base builds its terms on the same operations.
#pragma once

#include <cstdint>

#include "jkstore/attrib_info.h"
#include "jkstore/attributed.h"
#include "jkstore/constant_info.h"
#include "jkstore/export.h"
#include "jkstore/field_info.h"
#include "jkstore/jcf_info.h"
#include "jkstore/storable.h"
#include "jkwheels/ra_media.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class DStream;
class JtRegBlank;

// Image layout: u4 magic, u2 minor, u2 major; u2 constant_pool_count and the entries 1 to count - 1; u2
// access flags, u2 this_class, u2 super_class (0: "Object"); u2 interfaces_count and u2 indexes; u2
// fields_count and the fields; u2 methods_count and the methods; u2 attributes_count and the attributes;
// then the extra bytes of a derived class (realizeExtra, consolidateExtra).
//
// The super class's name may hold several parent names ('L' name ';') separated by single blanks; "Object"
// means no parent.
//
// Every read is bounded by the image: an image whose counts or lengths run past its end, or whose pool holds
// a corrupt tag, is refused by realize with a logged error and 0x80040004, and the class keeps the image and
// views it had before.
//
// Pool entries are counted (JCFInfo). An entry that only the pool holds is dropped by cleanPool, and so by
// consolidate: a caller that refers to an entry by its slot number alone, and not through another entry,
// a field, a method or an attribute of the class, keeps a count on it (see intern).
class JKSTORE_API JavaClass : public JtStorable<JavaClass>, public Attributed {
 public:
  // The result of corrupt images and of media without a size.
  static constexpr unsigned int kCorrupt = 0x80040004u;

  // No image and no views.
  JavaClass();
  // readClass(media).
  explicit JavaClass(Media& media);
  // The registration blank: no image and no views.
  explicit JavaClass(JtRegBlank* blank);
  // The copy shares the image bytes and the materialized entries with its source, and has slot vectors and
  // attributes of its own; both may be destroyed in any order. Entries materialized before the copy still
  // name the source as their owner, so edits of them through the copy need the source alive. clone is the
  // independent copy.
  JavaClass(const JavaClass& other);
  JavaClass& operator=(const JavaClass& other);
  ~JavaClass() override;

  // Consolidates when needed and writes the image as one byte string.
  unsigned int pack(DStream& stream) const override;
  // Reads one byte string as the new image and realizes it; a refused image leaves the class as it was.
  unsigned int unpack(DStream& stream) override;
  // 12 plus 16 bytes per allocated slot for each of the pool, field and method vectors, plus the image size
  // and 84.
  unsigned int loadSize() const override;
  using JtStorableBase::loadSize;
  // Class descriptions are never swapped out.
  bool swappable() const override { return false; }
  unsigned int brand() const override { return mybrand(); }
  static unsigned int mybrand() { return 347; }
  // Appends a derived class's bytes behind the class attributes; nothing here.
  virtual void consolidateExtra(String& image);
  // Reads a derived class's bytes at `position`, behind the class attributes (the image ends at
  // data() + dataSize()); 0 or a failure code. Nothing here: 0.
  virtual unsigned int realizeExtra(const unsigned char* position);

  // Opens the media for reading (access 1, mode 1) when it is not open, reads the whole media as the image
  // and realizes it. A media without a size fails with "readClass; media size not supported" and
  // 0x80040004; read failures are returned. A refused image leaves the class as it was.
  unsigned int readClass(Media& media);
  // Opens the media with access 2 and mode 1 when it is not open, writes the image and closes the media.
  unsigned int writeClass(Media& media);
  // Builds the views: pool, fields, methods, attributes, parents, then realizeExtra behind the attributes.
  // The first failure is returned: a refused image leaves the image and views of before; a failure of
  // realizeExtra comes after the views were built.
  unsigned int realize();
  // The 24-byte blank class (magic 0xCAFEBABE, version 45.3, every count 0) with a pool of one empty slot.
  unsigned int buildBlank();

  // The image.
  const unsigned char* data() const;
  unsigned int dataSize() const { return image_.size(); }

  // Header words of the image; 0 where the image is too short to hold them.
  unsigned int magic() const;
  void magic(unsigned int value);
  unsigned int minorVersion() const;
  unsigned int majorVersion() const;
  unsigned int constPoolCount() const;
  unsigned int accessFlags() const;
  unsigned int interfacesCount() const;

  // The pool: slot 0 always empty, one slot per pool index (a Long or Double has an empty second slot).
  unsigned int poolSize() const { return pool_.count(); }
  // The materialized entry of slot i, its index set to i; null for an empty slot or past the end.
  CONSTANT_info* poolDemand(unsigned int i) const;
  // The tag of slot i without materializing it; 0 for an empty slot or past the end.
  int poolTag(unsigned int i) const;
  unsigned int fieldsCount() const { return fields_.count(); }
  // Null past the end.
  FieldInfo* field(unsigned int i) const;
  unsigned int methodsCount() const { return methods_.count(); }
  FieldInfo* method(unsigned int i) const;
  // The parent names ('L' name ';') of the super class's name; none for "Object".
  unsigned int superClassCount() const { return parents_.count(); }
  String superClassName(unsigned int i) const;
  // This class's name.
  String name() const;
  // The super class's entry (the shared entry named "Object" for a super_class of 0), cached.
  CONSTANT_Class_info* superClass() const;
  // The super class's entry read from the pool without the cache.
  CONSTANT_Class_info* superClassAux() const;
  // The whole super name.
  String superClassName() const;
  // This class's entry, cached.
  CONSTANT_Class_info* thisClass() const;

  // Editing. Each edit marks the class as needing consolidation.
  // A new Class entry with a new Utf8 name, interned, as this class.
  void thisClass(const String& name);
  // The same for the super class; the parent list is rebuilt from the name.
  void superClass(const String& name);
  // Makes `entry` a member of the pool and returns its slot. The caller holds one count on `entry` before
  // and after: a Utf8 entry whose text is already in the pool is given back and `entry` becomes the entry
  // found (counted for the caller); any other entry interns what it refers to and gets a new slot of its
  // own (the slot takes a count of its own), which marks the class modified.
  unsigned int intern(CONSTANT_info*& entry);
  // Adds the field (or method) unless an equal one is present, and returns the slot of the one kept
  // (0xFFFFFFFF for null). The class takes the caller's count: a new one keeps it in its slot and interns its
  // name and descriptor; an equal one present means the given one is given back (freed unless held
  // elsewhere).
  unsigned int intern(FieldInfo* field);
  unsigned int internMethod(FieldInfo* method);
  // Removes slot i (with the empty second slot of a Long or Double); every later entry's index moves down.
  // Everything that refers into the pool is materialized first. 0, empty slots and slots past the end do
  // nothing.
  void removeFromPool(unsigned int i);
  // Materializes every field, method, this and super class and every pool entry, then removes, from slot 1
  // upwards, every entry that only the pool holds. Returns the number removed.
  unsigned int cleanPool();
  // Keeps only the destructor methods (names beginning with '~') and the first virtual method, and removes
  // every static field.
  void trimUnnecessaryFeatures();
  // Rebuilds the image from the views (after cleanPool); the views stay. 0 or the first failure.
  unsigned int consolidate();
  bool needConsolidate() const { return needConsolidate_; }
  void needConsolidate(bool need) { needConsolidate_ = need; }

  // The class hierarchy.
  // A method name begins with '~'.
  bool hasDestructorHere() const;
  // A method has the virtual flag, or a parent has a table: a "JtStorable..." or "JtStreamable" base, or a
  // parent found in the index that holds this class (one that cannot be found is logged and has none).
  bool hasVTable() const;
  // This class has a virtual method and no parent supplies the table.
  bool definesVTable() const;
  // From `position` in the super name: the next parent name without its 'L' and ';', with `position`
  // moved past it; empty at the end.
  String nextParent(unsigned int& position) const;
  // The name of the first class attribute whose name contains '<'; otherwise the class's own name.
  String templateName() const;

  // Consolidates when needed, copies the image into `target` (a new JavaClass when null), realizes it there
  // and marks it modified; returns the target.
  JavaClass* clone(JavaClass* target) const;

 private:
  struct Views;

  void copyFrom(const JavaClass& other);
  void clearViews();
  // Walks the image with bounds, building views of it; the class is not touched.
  unsigned int walkImage(const String& image, Views& views);
  // Makes `image` the class's image with its views, unless the walk refuses it.
  unsigned int realizeImage(const String& image);
  void buildSuperClasses();
  // After consolidation every entry is materialized and no slot needs its image position.
  void forgetPositions();
  // Moves the image positions of the slots to a copy of the image.
  void rebase(const unsigned char* oldBase, const unsigned char* newBase);
  void edited();
  unsigned int readU2(uint32_t offset) const;
  CONSTANT_Class_info* newClassEntry(const String& name);
  unsigned int internFeature(Utils::Vector<JCFFieldInfoRef>& slots, FieldInfo* feature);
  // Reads every entry that refers into the pool while the slots still have the numbering of the image.
  void materializeAll() const;
  // Every count and Utf8 length fits its u2 field.
  bool fitsImage() const;
  void appendFeatures(String& image, const Utils::Vector<JCFFieldInfoRef>& slots) const;
  bool hasVirtualMethod() const;
  bool hasVTableBelow(unsigned int depth) const;
  // The bases of the store's own classes, which have virtual tables.
  static bool isStoreBase(const String& parent);
  // The class description of a parent in the index that holds this class, pinned into `pin`; null (and a
  // warning) when it cannot be found.
  const JavaClass* findParent(const String& parent, unsigned int depth, JtProtectorBase& pin) const;

  String image_;
  Utils::Vector<JCFConstInfoRef> pool_;
  uint32_t poolLength_;
  Utils::Vector<JCFFieldInfoRef> fields_;
  Utils::Vector<JCFFieldInfoRef> methods_;
  Utils::Vector<String> parents_;
  bool needConsolidate_;
  mutable CONSTANT_Class_info* thisClass_;
  mutable CONSTANT_Class_info* superClass_;
  uint32_t methodsCountOffset_;
  uint32_t attributesCountOffset_;
  uint32_t attributesEnd_;
};
