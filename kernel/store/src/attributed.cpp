/*
 * Keeps a list of attributes sorted by name and offers them as properties to get, set and delete.
 * Lookups are binary searches, so whatever adds or removes an attribute has to keep the order. The
 * list holds bare pointers, and each attribute is purged when it leaves. Setting or deleting a
 * property marks the owning class as modified and due for consolidation.
 */
#include "jkstore/attributed.h"

#include "class_image.h"
#include "jkstore/java_class.h"

using ClassImage::fits;
using ClassImage::u2;
using ClassImage::u4;

namespace {

void markEdited(JavaClass* owner) {
  if (!owner) return;
  owner->needConsolidate(true);
  owner->modified(true);
}

}  // namespace

Attributed::Attributed(const Attributed& other) { *this = other; }

// Each attribute is copied, so the two lists share no AttribInfo; the self-check matters because
// clearing comes first.
Attributed& Attributed::operator=(const Attributed& other) {
  if (this == &other) return *this;
  clearAttributes();
  for (unsigned int i = 0; i < other.attributes_.count(); ++i) attributes_.add(new AttribInfo(*other.attributes_[i]));
  return *this;
}

Attributed::~Attributed() { clearAttributes(); }

void Attributed::clearAttributes() {
  for (unsigned int i = 0; i < attributes_.count(); ++i) attributes_[i]->purge();
  attributes_.clear();
}

AttribInfo* Attributed::attribute(unsigned int i) const { return i < attributes_.count() ? attributes_[i] : nullptr; }

// Without a match the result is the place where the name would go: looking for B among A and C
// narrows to 1. With several attributes of one name, whichever the halving meets first is
// returned.
unsigned int Attributed::find(const char* name, bool& found) const {
  const String wanted(name);
  unsigned int low = 0;
  unsigned int high = attributes_.count();
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    const int order = attributes_[middle]->nameText().compare(wanted);
    if (order == 0) {
      found = true;
      return middle;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  found = false;
  return low;
}

String Attributed::getProperty(const char* name) const {
  bool found;
  const unsigned int i = find(name, found);
  return found ? attributes_[i]->attrib() : String();
}

// True when an existing value was replaced, false when the property was added.
bool Attributed::setProperty(const char* name, const String& value, JavaClass* owner) {
  bool found;
  const unsigned int i = find(name, found);
  if (found) {
    attributes_[i]->attrib(value);
  } else {
    CONSTANT_Utf8_info* text = new CONSTANT_Utf8_info(owner, String(name));
    internAttribute(new AttribInfo(owner, text, value));
    // The creator's share goes only now, after the attribute has taken its own hold on the name.
    text->purge();
  }
  markEdited(owner);
  return found;
}

bool Attributed::deleteProperty(const char* name) {
  bool found;
  const unsigned int i = find(name, found);
  if (!found) return false;
  AttribInfo* removed = attributes_[i];
  attributes_.removeAtOrdered(i);
  // The owner is read from the attribute, so this comes before the purge.
  markEdited(removed->owner());
  removed->purge();
  return true;
}

// The list takes over the pointer. An attribute of the same name is not replaced: the new one goes
// in beside it. False only for null.
bool Attributed::internAttribute(AttribInfo* attribute) {
  if (!attribute) return false;
  attribute->internRefs();
  insertInOrder(attributes_, attribute);
  return true;
}

// Searches from the end, so an equal name lands behind those already there, and attributes
// arriving in order need one comparison each.
void Attributed::insertInOrder(AttribVector& vector, AttribInfo* attribute) {
  unsigned int i = vector.count();
  while (i > 0 && !(*vector[i - 1] <= *attribute)) --i;
  vector.insert(attribute, i);
}

String Attributed::consolidate() const {
  String bytes;
  ClassImage::putU2(bytes, attributes_.count());
  for (unsigned int i = 0; i < attributes_.count(); ++i) bytes += attributes_[i]->consolidate();
  return bytes;
}

String Attributed::asString() const {
  String text;
  for (unsigned int i = 0; i < attributes_.count(); ++i) {
    text += ' ';
    text += attributes_[i]->asString();
  }
  return text;
}

// With a null vector the attributes are only stepped over. One attribute with 3 value bytes takes
// 2 + 6 + 3 = 11 bytes. On null, attributes read before the failure stay in the vector.
const unsigned char* Attributed::materialize(AttribVector* vector, const unsigned char* position, JavaClass* owner) {
  const unsigned char* end = ClassImage::imageEnd(owner);
  if (!fits(position, 2, end)) return nullptr;
  const uint32_t count = u2(position);
  position += 2;
  for (uint32_t i = 0; i < count; ++i) {
    if (!fits(position, 6, end) || !fits(position + 6, u4(position + 2), end)) return nullptr;
    if (vector) {
      AttribInfo* attribute = new AttribInfo(owner);
      // The result can be ignored, as the same ranges were checked above; the name must be read
      // before insertInOrder compares it.
      attribute->materialize(position);
      insertInOrder(*vector, attribute);
    }
    position += 6 + u4(position + 2);
  }
  return position;
}
