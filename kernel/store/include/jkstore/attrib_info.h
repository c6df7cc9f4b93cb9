// A named attribute of a class-file image: the name is a Utf8 entry of the class's pool, the value the
// attribute's raw bytes. Class descriptions keep named text properties in them.
#pragma once

#include "jkstore/constant_info.h"
#include "jkstore/export.h"
#include "jkstore/jcf_info.h"
#include "jutils/kernel_string.h"

class JKSTORE_API AttribInfo : public JCFInfo {
 public:
  explicit AttribInfo(JavaClass* owner) : JCFInfo(owner), name_(nullptr) {}
  // Holds `name` (counted).
  AttribInfo(JavaClass* owner, CONSTANT_Utf8_info* name, const String& value);
  AttribInfo(const AttribInfo& other);
  AttribInfo& operator=(const AttribInfo& other);
  ~AttribInfo() override;

  // u2 name index (a Utf8 entry of the owner's pool), u4 length, the bytes.
  const unsigned char* materialize(const unsigned char* position) override;
  String consolidate() const override;
  // The name, then ':' and the value when the value is not empty; a value byte below 32 or above 127 is
  // written as '\' and two characters, 0x30 plus its high four bits and 0x30 plus its low four bits.
  String asString() const override;
  void internRefs() override;

  const String& attrib() const { return value_; }
  void attrib(const char* value) { value_ = value; }
  void attrib(const String& value) { value_ = value; }
  CONSTANT_Utf8_info* name() const { return name_; }
  // The name's text; empty without a name.
  String nameText() const;

  // By the names' texts.
  bool operator==(const AttribInfo& other) const;
  // The name sorts at or before the other's (byte order).
  bool operator<=(const AttribInfo& other) const;

 private:
  friend class Attributed;
  // Replaces the name entry (counted).
  void name(CONSTANT_Utf8_info* name);

  CONSTANT_Utf8_info* name_;
  String value_;
};
