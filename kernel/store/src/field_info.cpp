/*
 * Holds one field entry of a class image: access flags, name, descriptor and attributes.
 * materialize reads these from the bytes, and consolidate writes them back in the same order, with
 * the two texts as constant slots. The texts are held through ClassImage, so the setters release
 * the old entry before putting a new one in its place. They also announce the layout change,
 * intern the new text and mark the owner for consolidation.
 */
#include "jkstore/field_info.h"

#include "class_image.h"
#include "jkstore/java_class.h"
#include "jkstore/jdplan.h"

using ClassImage::fits;
using ClassImage::u2;

namespace {

struct FlagText {
  uint32_t flag;
  const char* text;
};

// The print order of the flag texts.
const FlagText kFlagTexts[] = {
    {FieldInfo::kPublic, "public "},       {FieldInfo::kPrivate, "private "},
    {FieldInfo::kProtected, "protected "}, {FieldInfo::kPublished, "published "},
    {FieldInfo::kStatic, "static "},       {FieldInfo::kVirtual, "virtual "},
    {FieldInfo::kConst, "const "},         {FieldInfo::kFinal, "final "},
    {FieldInfo::kVolatile, "volatile "},   {FieldInfo::kTransient, "transient "},
    {FieldInfo::kTypeLinked, "typelinked "},
};

// Compares by text, so two separate entries can match. A missing entry equals only another missing
// one, not an empty text.
bool sameText(const CONSTANT_Utf8_info* a, const CONSTANT_Utf8_info* b) {
  if (!a || !b) return a == b;
  return a->text() == b->text();
}

CONSTANT_Utf8_info* newText(JavaClass* owner, const char* text) {
  return text ? new CONSTANT_Utf8_info(owner, String(text)) : nullptr;
}

// intern takes the pointer by reference and may put another entry in its place, so the holder is
// written back afterwards. The cast relies on getting a CONSTANT_Utf8_info back.
void internHeld(JavaClass* owner, CONSTANT_Utf8_info*& holder) {
  if (!owner || !holder) return;
  CONSTANT_info* entry = holder;
  owner->intern(entry);
  holder = static_cast<CONSTANT_Utf8_info*>(entry);
}

}  // namespace

FieldInfo::FieldInfo(JavaClass* owner) : JCFInfo(owner), access_(kPublic), name_(nullptr), descriptor_(nullptr) {}

FieldInfo::FieldInfo(JavaClass* owner, const char* name, const char* descriptor)
    : JCFInfo(owner),
      access_(kPublic),
      name_(newText(owner, name)),
      descriptor_(newText(owner, descriptor ? descriptor : "")) {}

// The slots start as null because hold takes them by reference and would otherwise be handed an
// indeterminate pointer.
FieldInfo::FieldInfo(const FieldInfo& other)
    : JCFInfo(other),
      Attributed(other),
      access_(other.access_),
      name_(nullptr),
      descriptor_(nullptr),
      classRef_(other.classRef_) {
  hold(name_, other.name_);
  hold(descriptor_, other.descriptor_);
}

FieldInfo& FieldInfo::operator=(const FieldInfo& other) {
  JCFInfo::operator=(other);
  Attributed::operator=(other);
  access_ = other.access_;
  hold(name_, other.name_);
  hold(descriptor_, other.descriptor_);
  classRef_ = other.classRef_;
  return *this;
}

FieldInfo::~FieldInfo() {
  ClassImage::release(name_);
  ClassImage::release(descriptor_);
}

void FieldInfo::hold(CONSTANT_Utf8_info*& slot, CONSTANT_Utf8_info* entry) { ClassImage::hold(slot, entry); }

const unsigned char* FieldInfo::materialize(const unsigned char* position) {
  // The eight bytes are flags, name index, descriptor index and, at offset 6, the start of the
  // attributes. The check comes before the releases, so an image that is too short leaves the
  // field untouched.
  if (!fits(position, 8, ClassImage::imageEnd(owner_))) return nullptr;
  ClassImage::release(name_);
  ClassImage::release(descriptor_);
  clearAttributes();
  access_ = u2(position);
  const uint32_t nameIndex = u2(position + 2);
  // Index 0 means the field has no name, so no entry is looked up; the descriptor has no such
  // exception.
  if (nameIndex != 0) name_ = ClassImage::takeUtf8(owner_, nameIndex);
  descriptor_ = ClassImage::takeUtf8(owner_, u2(position + 4));
  return Attributed::materialize(&attributes(), position + 6, owner_);
}

String FieldInfo::consolidate() const {
  String bytes;
  ClassImage::putU2(bytes, access_);
  ClassImage::putU2(bytes, ClassImage::slotOf(name_));
  ClassImage::putU2(bytes, ClassImage::slotOf(descriptor_));
  bytes += Attributed::consolidate();
  return bytes;
}

String FieldInfo::asString() const {
  String text;
  for (const FlagText& entry : kFlagTexts) {
    if (access_ & entry.flag) text += entry.text;
  }
  text += descriptorText();
  if (name_) {
    text += ' ';
    text += name_->text();
  }
  text += Attributed::asString();
  return text;
}

void FieldInfo::internRefs() {
  internHeld(owner_, name_);
  internHeld(owner_, descriptor_);
}

bool FieldInfo::operator==(const FieldInfo& other) const {
  // Attributes and classRef_ take no part, so fields that differ only there are equal.
  return access_ == other.access_ && sameText(name_, other.name_) && sameText(descriptor_, other.descriptor_);
}

String FieldInfo::nameText() const { return name_ ? name_->text() : String(); }

String FieldInfo::descriptorText() const { return descriptor_ ? descriptor_->text() : String(); }

void FieldInfo::layoutChanged() { JDPlan::descriptionsChanged(); }

void FieldInfo::name(const char* name) {
  layoutChanged();
  ClassImage::release(name_);
  name_ = newText(owner_, name);
  internHeld(owner_, name_);
  if (owner_) owner_->needConsolidate(true);
}

void FieldInfo::descriptor(const char* descriptor) {
  layoutChanged();
  ClassImage::release(descriptor_);
  // A null descriptor becomes an empty text, whereas a null name leaves the field without a name
  // entry.
  descriptor_ = newText(owner_, descriptor ? descriptor : "");
  internHeld(owner_, descriptor_);
  if (owner_) owner_->needConsolidate(true);
}
