// A field or method of a class-file image: access flags, name and descriptor (Utf8 entries of the class's
// pool), attributes, and the class description that the layout walker found for the field's class.
#pragma once

#include <cstdint>
#include <type_traits>

#include "jkstore/attributed.h"
#include "jkstore/constant_info.h"
#include "jkstore/export.h"
#include "jkstore/jcf_info.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"

class JtMetaObject;

class JKSTORE_API FieldInfo : public JCFInfo, public Attributed {
 public:
  // Access flags: bits of a 32-bit word.
  enum Access : uint32_t {
    kPublic = 0x0001,
    kPrivate = 0x0002,
    kProtected = 0x0004,
    kStatic = 0x0008,
    kFinal = 0x0010,
    kVolatile = 0x0040,
    kTransient = 0x0080,
    kConst = 0x0200,
    kVirtual = 0x0800,
    kPublished = 0x1000,
    kTypeLinked = 0x2000,
  };

  // Public, without name or descriptor.
  explicit FieldInfo(JavaClass* owner);
  // Public, with new Utf8 entries for the name (none when null) and the descriptor; they join the owner's
  // pool when the field is interned (JavaClass::intern, internMethod).
  FieldInfo(JavaClass* owner, const char* name, const char* descriptor);
  FieldInfo(const FieldInfo& other);
  FieldInfo& operator=(const FieldInfo& other);
  ~FieldInfo() override;

  // u2 access, u2 name index (0: no name), u2 descriptor index, attributes.
  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The flag texts ("public ", "private ", "protected ", "published ", "static ", "virtual ", "const ",
  // "final ", "volatile ", "transient ", "typelinked " in that order), the descriptor, then a blank and the
  // name when named, then the attributes' text.
  String asString() const override;
  // Interns the name and the descriptor.
  void internRefs() override;

  // Equal flags, names (both absent or equal text) and descriptors.
  bool operator==(const FieldInfo& other) const;
  bool operator!=(const FieldInfo& other) const { return !(*this == other); }

  uint32_t accessFlags() const { return access_; }
  void accessFlags(uint32_t flags) {
    if (flags != access_) layoutChanged();
    access_ = flags;
  }
  bool accPublic() const { return (access_ & kPublic) != 0; }
  bool accPrivate() const { return (access_ & kPrivate) != 0; }
  bool accProtected() const { return (access_ & kProtected) != 0; }
  bool accStatic() const { return (access_ & kStatic) != 0; }
  bool accFinal() const { return (access_ & kFinal) != 0; }
  bool accVolatile() const { return (access_ & kVolatile) != 0; }
  bool accTransient() const { return (access_ & kTransient) != 0; }
  bool accVirtual() const { return (access_ & kVirtual) != 0; }
  bool accPublished() const { return (access_ & kPublished) != 0; }
  bool accConst() const { return (access_ & kConst) != 0; }
  bool accTypeLinked() const { return (access_ & kTypeLinked) != 0; }
  void accTransient(bool on) { setFlag(kTransient, on); }
  void accTypeLinked(bool on) { setFlag(kTypeLinked, on); }

  // The entries; null when absent.
  CONSTANT_Utf8_info* name() const { return name_; }
  CONSTANT_Utf8_info* descriptor() const { return descriptor_; }
  // Their texts; empty when absent.
  String nameText() const;
  String descriptorText() const;
  // Each gives back the old entry, makes a new Utf8 entry (none for a null name) and interns it into the
  // owner's pool.
  void name(const char* name);
  void descriptor(const char* descriptor);

  // The class description of the field's class, as the layout walker found it; pinned while held.
  const JtProtector<JtMetaObject>& classRef() const { return classRef_; }
  template <class Meta>
  void classRef(const Meta* meta) {
    static_assert(std::is_same<Meta, JtMetaObject>::value, "a field's class is a JtMetaObject");
    if (static_cast<const JtProtectorBase&>(classRef_).operator*() != meta) layoutChanged();
    classRef_ = JtProtector<JtMetaObject>(const_cast<Meta*>(meta));
  }

 private:
  void setFlag(uint32_t flag, bool on) { accessFlags(on ? (access_ | flag) : (access_ & ~flag)); }
  // What the field says of the layout changed: the packing plans are made again.
  static void layoutChanged();
  // Holds `entry` (counted) in `slot`, giving back the old one.
  static void hold(CONSTANT_Utf8_info*& slot, CONSTANT_Utf8_info* entry);

  uint32_t access_;
  CONSTANT_Utf8_info* name_;
  CONSTANT_Utf8_info* descriptor_;
  JtProtector<JtMetaObject> classRef_;
};
