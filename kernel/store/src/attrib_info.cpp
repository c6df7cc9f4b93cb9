/*
 * Holds one named attribute of a class image: its name entry and its value bytes. materialize
 * reads both from the owner's image, and consolidate writes them back in the same layout.
 * Comparisons go by the name's text alone, which is the order Attributed sorts and searches by.
 */
#include "jkstore/attrib_info.h"

#include "class_image.h"
#include "jkstore/java_class.h"

using ClassImage::fits;
using ClassImage::imageEnd;
using ClassImage::u2;
using ClassImage::u4;

AttribInfo::AttribInfo(JavaClass* owner, CONSTANT_Utf8_info* name, const String& value)
    : JCFInfo(owner), name_(nullptr), value_(value) {
  ClassImage::hold(name_, name);
}

AttribInfo::AttribInfo(const AttribInfo& other) : JCFInfo(other), name_(nullptr), value_(other.value_) {
  ClassImage::hold(name_, other.name_);
}

AttribInfo& AttribInfo::operator=(const AttribInfo& other) {
  JCFInfo::operator=(other);
  ClassImage::hold(name_, other.name_);
  value_ = other.value_;
  return *this;
}

AttribInfo::~AttribInfo() { ClassImage::release(name_); }

// Reads a two-byte name slot, a four-byte length and that many value bytes; a length of 3 returns
// position + 9. Both range checks come before the first change, so an image that ends too soon
// gives null and leaves name and value as they were.
const unsigned char* AttribInfo::materialize(const unsigned char* position) {
  const unsigned char* end = imageEnd(owner_);
  if (!fits(position, 6, end)) return nullptr;
  const uint32_t length = u4(position + 2);
  if (!fits(position + 6, length, end)) return nullptr;
  ClassImage::release(name_);
  name_ = ClassImage::takeUtf8(owner_, u2(position));
  String value;
  ClassImage::putBytes(value, position + 6, length);
  value_ = value;
  return position + 6 + length;
}

String AttribInfo::consolidate() const {
  String bytes;
  ClassImage::putU2(bytes, ClassImage::slotOf(name_));
  ClassImage::putU4(bytes, value_.size());
  bytes += value_;
  return bytes;
}

String AttribInfo::asString() const {
  String text = nameText();
  if (value_.size() == 0) return text;
  text += ':';
  for (unsigned int i = 0; i < value_.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(value_[i]);
    // The two characters are 0x30 plus each half of the byte, not hex digits: 0x1F comes out as a
    // backslash, 1 and a question mark (0x3F).
    if (byte < 32 || byte > 127) {
      text += '\\';
      text += static_cast<char>(0x30 + (byte >> 4));
      text += static_cast<char>(0x30 + (byte & 0x0F));
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

void AttribInfo::internRefs() {
  if (!owner_ || !name_) return;
  // intern can put another entry in this pointer, so name_ is read back from it afterwards.
  CONSTANT_info* entry = name_;
  owner_->intern(entry);
  name_ = static_cast<CONSTANT_Utf8_info*>(entry);
}

String AttribInfo::nameText() const { return name_ ? name_->text() : String(); }

bool AttribInfo::operator==(const AttribInfo& other) const { return nameText() == other.nameText(); }

bool AttribInfo::operator<=(const AttribInfo& other) const { return nameText().compare(other.nameText()) <= 0; }

void AttribInfo::name(CONSTANT_Utf8_info* name) { ClassImage::hold(name_, name); }
