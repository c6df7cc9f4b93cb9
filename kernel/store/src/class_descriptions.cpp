/*
 * Keeps the process's own class descriptions by class name. A compiled table is registered first,
 * and its meta object is built when metaRef first asks for it, then parsed and compared with the
 * offsets and size the compiler gave. A description that disagrees stays in the map marked as
 * refused, and lookups treat it as absent. The registry is also the index of the records it holds,
 * so find answers for their OIDs.
 */
#include "jkstore/class_descriptions.h"

#include <map>
#include <string>

#include "jkstore/field_info.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/jdplan.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jutils/log.h"
#include "jutils/result.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const char kNoParent[] = "Object";
const char kDestructorDescriptor[] = "()V";

const Utils::ResultString kLayoutMismatchText(JtClassDescriptions::kLayoutMismatch,
                                              "Class description disagrees with the compiled class");

JtMetaObject* metaOf(const JtProtectorBase& pin) { return static_cast<JtMetaObject*>(*pin); }

}  // namespace

struct JtClassDescriptions::Impl {
  struct Entry {
    const JtClassDescription* description = nullptr;
    JtOIDRefBase ref;
    JtProtectorBase pin;
    // The description disagrees with the compiler's layout: it is kept, never handed out.
    bool refused = false;
  };
  // metaRef keeps a reference to its entry, and checkAll an iterator, while a build adds entries;
  // std::map leaves both valid on insertion, which a vector or a hash map's iterators would not.
  std::map<std::string, Entry> entries;
};

// Made on first use, so it can be called during static initialization, and not deleted, so it
// outlasts the static objects that are destroyed at exit.
JtClassDescriptions& JtClassDescriptions::theDescriptions() {
  static JtClassDescriptions* const descriptions = new JtClassDescriptions;
  return *descriptions;
}

JtClassDescriptions::JtClassDescriptions() : impl_(new Impl) {}

JtClassDescriptions::~JtClassDescriptions() { delete impl_; }

void JtClassDescriptions::add(const JtClassDescription* description) {
  std::string name(static_cast<const char*>(description->className()));
  Impl::Entry& entry = impl_->entries[name];
  // The first table for a name wins, and a table arriving after a meta object is dropped.
  if (!entry.description && !entry.ref.valid()) entry.description = description;
  JDPlan::descriptionsChanged();
}

// Replaces any meta object held under the name and pins the new one for as long as the entry keeps
// it. It clears the refused mark, so build can set that mark only after this call.
void JtClassDescriptions::add(JtMetaObject* meta) {
  Impl::Entry& entry = impl_->entries[std::string(static_cast<const char*>(meta->name()))];
  entry.pin = JtProtectorBase(meta);
  entry.refused = false;
  entry.ref = meta->self();
  OIDInfo* record = meta->self().info();
  record->mIndex(this);
  record->metaRef(JtMetaObject::classKnownMeta());
  meta->reidentify();
  JDPlan::descriptionsChanged();
}

const JtOIDRefBase& JtClassDescriptions::metaRef(const String& name) {
  auto found = impl_->entries.find(std::string(static_cast<const char*>(name)));
  if (found == impl_->entries.end()) return JtOIDRefBase::nullRef();
  Impl::Entry& entry = found->second;
  // A refused entry keeps its reference, so a mismatch is built and raised once, and later calls
  // just return the null reference.
  if (!entry.ref.valid() && entry.description) build(*entry.description);
  return entry.refused ? JtOIDRefBase::nullRef() : entry.ref;
}

// describe has already registered the meta object when the layout is checked, so a request for the
// same class during the parse finds the reference instead of building again.
JtMetaObject* JtClassDescriptions::build(const JtClassDescription& description) {
  JtMetaObject* meta = describe(description);
  if (checkLayout(meta, description)) return meta;
  impl_->entries[std::string(static_cast<const char*>(description.className()))].refused = true;
  Utils::raiseError(kLayoutMismatch);
  return nullptr;
}

// Turns the table into a meta object: parents (Object when null or empty), fields in table order,
// and a destructor method if the table has one. It is registered last, once its size is set.
JtMetaObject* JtClassDescriptions::describe(const JtClassDescription& description) {
  String name = description.className();
  JtMetaObject* meta = new JtMetaObject;
  meta->buildBlank();
  meta->thisClass(name);
  meta->superClass(String(description.parents && *description.parents ? description.parents : kNoParent));
  for (uint32_t i = 0; i < description.fieldCount; ++i) {
    const JtFieldDescription& field = description.fields[i];
    FieldInfo* info = new FieldInfo(meta, field.name, field.descriptor);
    info->accessFlags(FieldInfo::kPublic | field.access);
    meta->intern(info);
  }
  if (description.methods & JtClassDescription::kDestructor) {
    String destructor = String("~") + name;
    FieldInfo* method = new FieldInfo(meta, destructor, kDestructorDescriptor);
    uint32_t isVirtual =
        (description.methods & JtClassDescription::kVirtualDestructor) == JtClassDescription::kVirtualDestructor
            ? static_cast<uint32_t>(FieldInfo::kVirtual)
            : 0u;
    method->accessFlags(FieldInfo::kPublic | isVirtual);
    meta->internMethod(method);
  }
  meta->consolidate();
  meta->instanceSize(description.size);
  add(meta);
  return meta;
}

// Parses the description with the host's layout rules and compares the result with the compiler's
// numbers. It goes on after a mismatch, so that one run logs every field that differs.
bool JtClassDescriptions::checkLayout(JtMetaObject* meta, const JtClassDescription& description) {
  JDParserContext context;
  JDParser parser(meta, nullptr, nullptr, &context);
  parser.layout(JDLayout::host);
  // The high bit of the result marks a failure.
  bool agrees = (parser.parse() & 0x80000000u) == 0;
  String name = description.className();
  for (uint32_t i = 0; i < description.fieldCount; ++i) {
    const JtFieldDescription& field = description.fields[i];
    // Static fields take no space in an instance, so there is no offset to compare.
    if (field.access & FieldInfo::kStatic) continue;
    unsigned int offset = 0;
    if (parser.fieldOffset(String(field.name), offset) && offset == field.offset) continue;
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                         "Described layout of %s: field %s lies at %u in memory, not at %u",
                         static_cast<const char*>(name), field.name, field.offset, offset);
    agrees = false;
  }
  // Catches what the offsets cannot show, such as a last member left out of the table: the fields
  // may end at 20 bytes while the object has 24.
  if (parser.dataOffset() != description.size) {
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                         "Described layout of %s: %u bytes in memory, not %u", static_cast<const char*>(name),
                         description.size, parser.dataOffset());
    agrees = false;
  }
  return agrees;
}

bool JtClassDescriptions::check(const JtClassDescription& description) {
  JtProtectorBase pin;
  if (metaRef(description.className()).demand(pin) != 0) return false;
  // For a meta object given through add this is the first comparison with the table, since add
  // itself checks nothing.
  return checkLayout(metaOf(pin), description);
}

// Null for an unknown name and also for a class known only by its meta object.
const JtClassDescription* JtClassDescriptions::tableOf(const String& name) const {
  auto found = impl_->entries.find(std::string(static_cast<const char*>(name)));
  return found == impl_->entries.end() ? nullptr : found->second.description;
}

// Finds direct children only, in name order. The parents text is split at spaces and whole items
// are compared: for Base the item is LBase; so LBase2; does not match.
Utils::Vector<String> JtClassDescriptions::childrenOf(const String& parent) const {
  const std::string wanted = std::string("L") + static_cast<const char*>(parent) + ";";
  Utils::Vector<String> children;
  for (const auto& named : impl_->entries) {
    const JtClassDescription* description = named.second.description;
    if (!description || !description->parents) continue;
    const std::string parents(description->parents);
    for (std::string::size_type start = 0; start < parents.size();) {
      std::string::size_type end = parents.find(' ', start);
      if (end == std::string::npos) end = parents.size();
      if (parents.compare(start, end - start, wanted) == 0) {
        children.add(String(named.first.c_str()));
        break;
      }
      start = end + 1;
    }
  }
  return children;
}

// Builds the descriptions not yet built as it goes. Classes without a table are not counted.
unsigned int JtClassDescriptions::checkAll() {
  unsigned int mismatches = 0;
  for (auto& named : impl_->entries) {
    if (named.second.description && !check(*named.second.description)) ++mismatches;
  }
  return mismatches;
}

// Looks only at descriptions already built: an entry not yet asked for by name has no record here,
// and none is built for it.
OIDInfo* JtClassDescriptions::find(const OID& oid) {
  for (auto& named : impl_->entries) {
    OIDInfo* record = named.second.ref.info();
    if (record && !named.second.refused && record->oid() == oid) return record;
  }
  return nullptr;
}

// find loads nothing, so the two lookups are the same.
OIDInfo* JtClassDescriptions::findIfResident(const OID& oid) { return find(oid); }

// Refuses each removal; a description stays registered.
bool JtClassDescriptions::remove(const JtOIDRefBase&) { return false; }

JtOIDRef<JtMetaObject> JtClassDescriptions::findClassByName(const String& name) {
  return JtOIDRef<JtMetaObject>(metaRef(name));
}
