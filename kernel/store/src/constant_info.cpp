/*
 * Reads Java constant pool entries from the image their owner holds and writes them back as bytes.
 * In each entry type, materialize takes the position of the tag byte, checks that the entry fits
 * the image and returns the position just after it, or null when it does not fit. consolidate
 * writes the payload alone, and image puts the tag in front. Entries that refer to others hold
 * counted pointers instead of slot numbers, so slots are asked for again on writing, and
 * internRefs exchanges those pointers for the pool's own entries.
 */
#include "jkstore/constant_info.h"

#include <string.h>

#include "class_image.h"
#include "jkstore/java_class.h"

using ClassImage::fits;
using ClassImage::imageEnd;
using ClassImage::putU2;
using ClassImage::putU4;
using ClassImage::u2;
using ClassImage::u4;

namespace {

// Interns a counted entry held by `holder` into the owner's pool; `holder` then holds the pool's entry.
template <class Entry>
void internHeld(JavaClass* owner, Entry*& holder) {
  if (!owner || !holder) return;
  // intern may replace the pointer it is given, and a reference to a base pointer cannot bind to
  // an Entry*, hence the local and the cast back.
  CONSTANT_info* entry = holder;
  owner->intern(entry);
  holder = static_cast<Entry*>(entry);
}

// Copies the bit pattern instead of converting the number: 1.0f gives 0x3F800000, not 1.
uint32_t floatBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

float bitsFloat(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

String CONSTANT_info::image() const {
  String bytes;
  ClassImage::putU1(bytes, static_cast<uint32_t>(tag_));
  bytes += consolidate();
  return bytes;
}

// The new entry has no content yet; materialize fills it. Callers must expect null for a tag not
// listed here.
CONSTANT_info* CONSTANT_info::make(JavaClass* owner, int tag) {
  switch (tag) {
    case kUtf8: return new CONSTANT_Utf8_info(owner);
    case kInteger: return new CONSTANT_Integer_info(owner);
    case kFloat: return new CONSTANT_Float_info(owner);
    case kLong: return new CONSTANT_Long_info(owner);
    case kDouble: return new CONSTANT_Double_info(owner);
    case kClass: return new CONSTANT_Class_info(owner);
    case kString: return new CONSTANT_String_info(owner);
    case kFieldref: return new CONSTANT_Fieldref_info(owner);
    case kMethodref: return new CONSTANT_Methodref_info(owner);
    case kInterfaceMethodref: return new CONSTANT_InterfaceMethodref_info(owner);
    case kNameAndType: return new CONSTANT_NameAndType_info(owner);
    default: return nullptr;
  }
}

// Counts the tag byte: a Long is 1 + 4 + 4 = 9. For Utf8 the 3 covers only the tag and the length
// word, with the text still to be added. 0 means the tag is unknown.
unsigned int CONSTANT_info::imageLength(int tag) {
  switch (tag) {
    case kUtf8:
    case kClass:
    case kString: return 3;
    case kInteger:
    case kFloat:
    case kFieldref:
    case kMethodref:
    case kInterfaceMethodref:
    case kNameAndType: return 5;
    case kLong:
    case kDouble: return 9;
    default: return 0;
  }
}

// The bounds are checked twice, because the length word must itself lie in the image before it can
// be read. For 01 00 02 48 69 the length is 2, the text is "Hi" and the result is position + 5.
// The old text stays when either check fails.
const unsigned char* CONSTANT_Utf8_info::materialize(const unsigned char* position) {
  const unsigned char* end = imageEnd(owner_);
  if (!fits(position, 3, end)) return nullptr;
  const uint32_t length = u2(position + 1);
  if (!fits(position + 3, length, end)) return nullptr;
  String text;
  ClassImage::putBytes(text, position + 3, length);
  text_ = text;
  return position + 3 + length;
}

String CONSTANT_Utf8_info::consolidate() const {
  String bytes;
  putU2(bytes, text_.size());
  bytes += text_;
  return bytes;
}

const unsigned char* CONSTANT_Integer_info::materialize(const unsigned char* position) {
  if (!fits(position, 5, imageEnd(owner_))) return nullptr;
  // Read as unsigned and then cast, so FF FF FF FF becomes -1.
  value_ = static_cast<int32_t>(u4(position + 1));
  return position + 5;
}

String CONSTANT_Integer_info::consolidate() const {
  String bytes;
  putU4(bytes, static_cast<uint32_t>(value_));
  return bytes;
}

String CONSTANT_Integer_info::asString() const { return String(static_cast<int>(value_)); }

const unsigned char* CONSTANT_Float_info::materialize(const unsigned char* position) {
  if (!fits(position, 5, imageEnd(owner_))) return nullptr;
  value_ = bitsFloat(u4(position + 1));
  return position + 5;
}

String CONSTANT_Float_info::consolidate() const {
  String bytes;
  putU4(bytes, floatBits(value_));
  return bytes;
}

String CONSTANT_Float_info::asString() const { return String(static_cast<double>(value_)); }

const unsigned char* CONSTANT_Long_info::materialize(const unsigned char* position) {
  if (!fits(position, 9, imageEnd(owner_))) return nullptr;
  // The high word comes first in the image, the order in which consolidate writes it.
  value_ = LongLong(u4(position + 1), u4(position + 5));
  return position + 9;
}

String CONSTANT_Long_info::consolidate() const {
  String bytes;
  putU4(bytes, value_.hi());
  putU4(bytes, value_.lo());
  return bytes;
}

const unsigned char* CONSTANT_Double_info::materialize(const unsigned char* position) {
  if (!fits(position, 9, imageEnd(owner_))) return nullptr;
  // The first word must be widened before the shift, since shifting a 32-bit value by 32 is
  // undefined. 3F F0 followed by six zero bytes gives 1.0.
  const uint64_t bits = (static_cast<uint64_t>(u4(position + 1)) << 32) | u4(position + 5);
  memcpy(&value_, &bits, sizeof value_);
  return position + 9;
}

String CONSTANT_Double_info::consolidate() const {
  // The bits are split by shifting, so the byte order written does not depend on the machine.
  uint64_t bits;
  memcpy(&bits, &value_, sizeof bits);
  String bytes;
  putU4(bytes, static_cast<uint32_t>(bits >> 32));
  putU4(bytes, static_cast<uint32_t>(bits));
  return bytes;
}

String CONSTANT_Double_info::asString() const { return String(value_); }

// name_ has to be null before hold, which releases whatever the pointer already holds.
CONSTANT_Class_info::CONSTANT_Class_info(JavaClass* owner, CONSTANT_Utf8_info* name)
    : CONSTANT_info(owner, kClass), name_(nullptr) {
  ClassImage::hold(name_, name);
}

// The copy shares the name entry with the source and adds its own count, which its destructor
// gives back.
CONSTANT_Class_info::CONSTANT_Class_info(const CONSTANT_Class_info& other) : CONSTANT_info(other), name_(nullptr) {
  ClassImage::hold(name_, other.name_);
}

// hold counts the incoming entry before it releases the old one, so assigning an entry to itself
// does not drop the last count.
CONSTANT_Class_info& CONSTANT_Class_info::operator=(const CONSTANT_Class_info& other) {
  CONSTANT_info::operator=(other);
  ClassImage::hold(name_, other.name_);
  return *this;
}

CONSTANT_Class_info::~CONSTANT_Class_info() { ClassImage::release(name_); }

// A slot that holds no Utf8 entry is not an error here: name_ becomes null, name() is empty and
// consolidate writes slot 0. The old entry is released first, as materialize may run on an entry
// that already has a name.
const unsigned char* CONSTANT_Class_info::materialize(const unsigned char* position) {
  if (!fits(position, 3, imageEnd(owner_))) return nullptr;
  ClassImage::release(name_);
  // takeUtf8 has already counted the entry for us; going through hold would count it twice.
  name_ = ClassImage::takeUtf8(owner_, u2(position + 1));
  return position + 3;
}

String CONSTANT_Class_info::consolidate() const {
  String bytes;
  putU2(bytes, ClassImage::slotOf(name_));
  return bytes;
}

// Needs an owner; without one the name stays as it is.
void CONSTANT_Class_info::internRefs() { internHeld(owner_, name_); }

String CONSTANT_Class_info::name() const { return name_ ? name_->text() : String(); }

CONSTANT_String_info::CONSTANT_String_info(JavaClass* owner, CONSTANT_Utf8_info* value)
    : CONSTANT_info(owner, kString), value_(nullptr) {
  ClassImage::hold(value_, value);
}

CONSTANT_String_info::CONSTANT_String_info(const CONSTANT_String_info& other)
    : CONSTANT_info(other), value_(nullptr) {
  ClassImage::hold(value_, other.value_);
}

CONSTANT_String_info& CONSTANT_String_info::operator=(const CONSTANT_String_info& other) {
  CONSTANT_info::operator=(other);
  ClassImage::hold(value_, other.value_);
  return *this;
}

CONSTANT_String_info::~CONSTANT_String_info() { ClassImage::release(value_); }

// As with a class entry, a slot of the wrong kind leaves value_ null and asString empty, while
// reading goes on behind the entry.
const unsigned char* CONSTANT_String_info::materialize(const unsigned char* position) {
  if (!fits(position, 3, imageEnd(owner_))) return nullptr;
  ClassImage::release(value_);
  value_ = ClassImage::takeUtf8(owner_, u2(position + 1));
  return position + 3;
}

String CONSTANT_String_info::consolidate() const {
  String bytes;
  // The slot is taken from the entry at this moment, so it must already have its final place in
  // the pool when the bytes are written.
  putU2(bytes, ClassImage::slotOf(value_));
  return bytes;
}

String CONSTANT_String_info::asString() const { return value_ ? value_->text() : String(); }

void CONSTANT_String_info::internRefs() { internHeld(owner_, value_); }

// Either part may be null; hold then leaves the pointer null and its slot is written as 0.
CONSTANT_NameAndType_info::CONSTANT_NameAndType_info(JavaClass* owner, CONSTANT_Utf8_info* name,
                                                     CONSTANT_Utf8_info* descriptor)
    : CONSTANT_info(owner, kNameAndType), name_(nullptr), descriptor_(nullptr) {
  ClassImage::hold(name_, name);
  ClassImage::hold(descriptor_, descriptor);
}

CONSTANT_NameAndType_info::CONSTANT_NameAndType_info(const CONSTANT_NameAndType_info& other)
    : CONSTANT_info(other), name_(nullptr), descriptor_(nullptr) {
  ClassImage::hold(name_, other.name_);
  ClassImage::hold(descriptor_, other.descriptor_);
}

CONSTANT_NameAndType_info& CONSTANT_NameAndType_info::operator=(const CONSTANT_NameAndType_info& other) {
  CONSTANT_info::operator=(other);
  ClassImage::hold(name_, other.name_);
  ClassImage::hold(descriptor_, other.descriptor_);
  return *this;
}

CONSTANT_NameAndType_info::~CONSTANT_NameAndType_info() {
  ClassImage::release(name_);
  ClassImage::release(descriptor_);
}

// The name's slot is at offset 1 and the descriptor's at offset 3. They are resolved separately,
// so one may end up null while the other is set.
const unsigned char* CONSTANT_NameAndType_info::materialize(const unsigned char* position) {
  if (!fits(position, 5, imageEnd(owner_))) return nullptr;
  ClassImage::release(name_);
  ClassImage::release(descriptor_);
  name_ = ClassImage::takeUtf8(owner_, u2(position + 1));
  descriptor_ = ClassImage::takeUtf8(owner_, u2(position + 3));
  return position + 5;
}

String CONSTANT_NameAndType_info::consolidate() const {
  String bytes;
  putU2(bytes, ClassImage::slotOf(name_));
  putU2(bytes, ClassImage::slotOf(descriptor_));
  return bytes;
}

// The descriptor comes before the name, as in "(I)V run". The space is written even when a part is
// missing, so an entry with neither gives a single space.
String CONSTANT_NameAndType_info::asString() const {
  String text = descriptor_ ? descriptor_->text() : String();
  text += ' ';
  if (name_) text += name_->text();
  return text;
}

void CONSTANT_NameAndType_info::internRefs() {
  internHeld(owner_, name_);
  internHeld(owner_, descriptor_);
}

// The tag is a parameter because this layout serves several kinds of entry, unlike the
// constructors above, which fix their own.
CONSTANT_Ref_info::CONSTANT_Ref_info(JavaClass* owner, int tag, CONSTANT_Class_info* classInfo,
                                     CONSTANT_NameAndType_info* nameAndType)
    : CONSTANT_info(owner, tag), classInfo_(nullptr), nameAndType_(nullptr) {
  ClassImage::hold(classInfo_, classInfo);
  ClassImage::hold(nameAndType_, nameAndType);
}

CONSTANT_Ref_info::CONSTANT_Ref_info(const CONSTANT_Ref_info& other)
    : CONSTANT_info(other), classInfo_(nullptr), nameAndType_(nullptr) {
  ClassImage::hold(classInfo_, other.classInfo_);
  ClassImage::hold(nameAndType_, other.nameAndType_);
}

CONSTANT_Ref_info& CONSTANT_Ref_info::operator=(const CONSTANT_Ref_info& other) {
  CONSTANT_info::operator=(other);
  ClassImage::hold(classInfo_, other.classInfo_);
  ClassImage::hold(nameAndType_, other.nameAndType_);
  return *this;
}

CONSTANT_Ref_info::~CONSTANT_Ref_info() {
  ClassImage::release(classInfo_);
  ClassImage::release(nameAndType_);
}

// The two slots must carry different tags, Class and NameAndType. takeEntry returns null for any
// other tag, and this check is what makes the casts valid.
const unsigned char* CONSTANT_Ref_info::materialize(const unsigned char* position) {
  if (!fits(position, 5, imageEnd(owner_))) return nullptr;
  ClassImage::release(classInfo_);
  ClassImage::release(nameAndType_);
  classInfo_ = static_cast<CONSTANT_Class_info*>(ClassImage::takeEntry(owner_, u2(position + 1), kClass));
  nameAndType_ =
      static_cast<CONSTANT_NameAndType_info*>(ClassImage::takeEntry(owner_, u2(position + 3), kNameAndType));
  return position + 5;
}

String CONSTANT_Ref_info::consolidate() const {
  String bytes;
  putU2(bytes, ClassImage::slotOf(classInfo_));
  putU2(bytes, ClassImage::slotOf(nameAndType_));
  return bytes;
}

// Gives the class text, then the descriptor and name of the second part, with a space between that
// stays even when both are null.
String CONSTANT_Ref_info::asString() const {
  String text = classInfo_ ? classInfo_->asString() : String();
  text += ' ';
  if (nameAndType_) text += nameAndType_->asString();
  return text;
}

// Exchanges only the two direct references; the Utf8 entries below them are the business of those
// entries' own internRefs.
void CONSTANT_Ref_info::internRefs() {
  internHeld(owner_, classInfo_);
  internHeld(owner_, nameAndType_);
}
