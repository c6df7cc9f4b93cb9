// The constant-pool entries of a class-file image, one class per tag. Each knows its tag and its current
// slot in the pool; `consolidate` gives the bytes after the tag byte, with the current slots of the entries
// it refers to. Entries hold counted references to the entries they refer to.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/jcf_info.h"
#include "jkwheels/long_long.h"
#include "jutils/kernel_string.h"

class JKSTORE_API CONSTANT_info : public JCFInfo {
 public:
  enum Tag {
    kUtf8 = 1,
    kInteger = 3,
    kFloat = 4,
    kLong = 5,
    kDouble = 6,
    kClass = 7,
    kString = 8,
    kFieldref = 9,
    kMethodref = 10,
    kInterfaceMethodref = 11,
    kNameAndType = 12,
  };

  CONSTANT_info(JavaClass* owner, int tag) : JCFInfo(owner), tag_(tag), index_(0) {}

  int tag() const { return tag_; }
  // The entry's current slot in the pool; 0 when it has none.
  unsigned int index() const { return index_; }
  void index(unsigned int slot) { index_ = slot; }

  // The tag byte followed by `consolidate`.
  String image() const;

  // A blank entry of `tag` owned by `owner`, to be materialized; null for a corrupt tag (0, 2, above 12).
  static CONSTANT_info* make(JavaClass* owner, int tag);
  // The image length of an entry of `tag` from its tag byte on, Utf8 text excluded (3 for Utf8, which adds
  // its u2 length); 0 for a corrupt tag.
  static unsigned int imageLength(int tag);

 protected:
  int tag_;
  uint32_t index_;
};

class JKSTORE_API CONSTANT_Utf8_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Utf8_info(JavaClass* owner) : CONSTANT_info(owner, kUtf8) {}
  // The text is kept as raw bytes (zero bytes included).
  CONSTANT_Utf8_info(JavaClass* owner, const String& text) : CONSTANT_info(owner, kUtf8), text_(text) {}

  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  String asString() const override { return text_; }

  const String& text() const { return text_; }
  void text(const String& text) { text_ = text; }

 private:
  String text_;
};

class JKSTORE_API CONSTANT_Integer_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Integer_info(JavaClass* owner, int32_t value = 0)
      : CONSTANT_info(owner, kInteger), value_(value) {}

  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // Decimal.
  String asString() const override;

  int32_t value() const { return value_; }
  void value(int32_t value) { value_ = value; }

 private:
  int32_t value_;
};

class JKSTORE_API CONSTANT_Float_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Float_info(JavaClass* owner, float value = 0.0f)
      : CONSTANT_info(owner, kFloat), value_(value) {}

  const unsigned char* materialize(const unsigned char* position) override;
  // The IEEE bits, big-endian.
  String consolidate() const override;
  // The value as a double in the String number form.
  String asString() const override;

  float value() const { return value_; }
  void value(float value) { value_ = value; }

 private:
  float value_;
};

// Takes two pool slots; the second stays empty.
class JKSTORE_API CONSTANT_Long_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Long_info(JavaClass* owner) : CONSTANT_info(owner, kLong), value_(0u) {}
  CONSTANT_Long_info(JavaClass* owner, const LongLong& value) : CONSTANT_info(owner, kLong), value_(value) {}

  const unsigned char* materialize(const unsigned char* position) override;
  // u4 high, u4 low.
  String consolidate() const override;
  String asString() const override { return value_.asString(); }

  const LongLong& value() const { return value_; }
  void value(const LongLong& value) { value_ = value; }

 private:
  LongLong value_;
};

// Takes two pool slots; the second stays empty.
class JKSTORE_API CONSTANT_Double_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Double_info(JavaClass* owner, double value = 0.0)
      : CONSTANT_info(owner, kDouble), value_(value) {}

  const unsigned char* materialize(const unsigned char* position) override;
  // The 8 IEEE bytes, big-endian.
  String consolidate() const override;
  String asString() const override;

  double value() const { return value_; }
  void value(double value) { value_ = value; }

 private:
  double value_;
};

class JKSTORE_API CONSTANT_Class_info : public CONSTANT_info {
 public:
  explicit CONSTANT_Class_info(JavaClass* owner) : CONSTANT_info(owner, kClass), name_(nullptr) {}
  // Holds `name` (counted; null for none).
  CONSTANT_Class_info(JavaClass* owner, CONSTANT_Utf8_info* name);
  CONSTANT_Class_info(const CONSTANT_Class_info& other);
  CONSTANT_Class_info& operator=(const CONSTANT_Class_info& other);
  ~CONSTANT_Class_info() override;

  // A name index that is not a Utf8 entry of the pool materializes no name.
  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The name.
  String asString() const override { return name(); }
  void internRefs() override;

  // The name's entry; null when there is none.
  CONSTANT_Utf8_info* nameInfo() const { return name_; }
  // The class name; empty when there is none.
  String name() const;

 private:
  CONSTANT_Utf8_info* name_;
};

class JKSTORE_API CONSTANT_String_info : public CONSTANT_info {
 public:
  explicit CONSTANT_String_info(JavaClass* owner) : CONSTANT_info(owner, kString), value_(nullptr) {}
  CONSTANT_String_info(JavaClass* owner, CONSTANT_Utf8_info* value);
  CONSTANT_String_info(const CONSTANT_String_info& other);
  CONSTANT_String_info& operator=(const CONSTANT_String_info& other);
  ~CONSTANT_String_info() override;

  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The text.
  String asString() const override;
  void internRefs() override;

  CONSTANT_Utf8_info* value() const { return value_; }

 private:
  CONSTANT_Utf8_info* value_;
};

class JKSTORE_API CONSTANT_NameAndType_info : public CONSTANT_info {
 public:
  explicit CONSTANT_NameAndType_info(JavaClass* owner)
      : CONSTANT_info(owner, kNameAndType), name_(nullptr), descriptor_(nullptr) {}
  CONSTANT_NameAndType_info(JavaClass* owner, CONSTANT_Utf8_info* name, CONSTANT_Utf8_info* descriptor);
  CONSTANT_NameAndType_info(const CONSTANT_NameAndType_info& other);
  CONSTANT_NameAndType_info& operator=(const CONSTANT_NameAndType_info& other);
  ~CONSTANT_NameAndType_info() override;

  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The descriptor text, a blank, the name text.
  String asString() const override;
  void internRefs() override;

  CONSTANT_Utf8_info* name() const { return name_; }
  CONSTANT_Utf8_info* descriptor() const { return descriptor_; }

 private:
  CONSTANT_Utf8_info* name_;
  CONSTANT_Utf8_info* descriptor_;
};

// The common form of the field, method and interface-method references.
class JKSTORE_API CONSTANT_Ref_info : public CONSTANT_info {
 public:
  CONSTANT_Ref_info(JavaClass* owner, int tag)
      : CONSTANT_info(owner, tag), classInfo_(nullptr), nameAndType_(nullptr) {}
  CONSTANT_Ref_info(JavaClass* owner, int tag, CONSTANT_Class_info* classInfo,
                    CONSTANT_NameAndType_info* nameAndType);
  CONSTANT_Ref_info(const CONSTANT_Ref_info& other);
  CONSTANT_Ref_info& operator=(const CONSTANT_Ref_info& other);
  ~CONSTANT_Ref_info() override;

  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The class text, a blank, the name-and-type text.
  String asString() const override;
  void internRefs() override;

  CONSTANT_Class_info* classInfo() const { return classInfo_; }
  CONSTANT_NameAndType_info* nameAndType() const { return nameAndType_; }

 private:
  CONSTANT_Class_info* classInfo_;
  CONSTANT_NameAndType_info* nameAndType_;
};

class JKSTORE_API CONSTANT_Fieldref_info : public CONSTANT_Ref_info {
 public:
  explicit CONSTANT_Fieldref_info(JavaClass* owner) : CONSTANT_Ref_info(owner, kFieldref) {}
  CONSTANT_Fieldref_info(JavaClass* owner, CONSTANT_Class_info* classInfo, CONSTANT_NameAndType_info* nameAndType)
      : CONSTANT_Ref_info(owner, kFieldref, classInfo, nameAndType) {}
};

class JKSTORE_API CONSTANT_Methodref_info : public CONSTANT_Ref_info {
 public:
  explicit CONSTANT_Methodref_info(JavaClass* owner) : CONSTANT_Ref_info(owner, kMethodref) {}
  CONSTANT_Methodref_info(JavaClass* owner, CONSTANT_Class_info* classInfo,
                          CONSTANT_NameAndType_info* nameAndType)
      : CONSTANT_Ref_info(owner, kMethodref, classInfo, nameAndType) {}
};

class JKSTORE_API CONSTANT_InterfaceMethodref_info : public CONSTANT_Ref_info {
 public:
  explicit CONSTANT_InterfaceMethodref_info(JavaClass* owner) : CONSTANT_Ref_info(owner, kInterfaceMethodref) {}
  CONSTANT_InterfaceMethodref_info(JavaClass* owner, CONSTANT_Class_info* classInfo,
                                   CONSTANT_NameAndType_info* nameAndType)
      : CONSTANT_Ref_info(owner, kInterfaceMethodref, classInfo, nameAndType) {}
};
