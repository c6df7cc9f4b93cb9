/*
 * Copies class descriptions from the process-wide table into a volume, so that the volume's own
 * index can find them by name. A lookup tries the volume's index first. On a miss in a creatable
 * volume, Adoption walks the class graph recursively: classes named by the parents and fields go
 * in first, then the class itself, then its children. One Adoption object serves the whole walk,
 * and its started_ set ends cycles.
 */
#include "jkstore/volume_descriptions.h"

#include <set>
#include <string>

#include "jkstore/class_descriptions.h"
#include "jkstore/jt_volume.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"

namespace {

bool isStoreBase(const std::string& name) { return name.compare(0, 10, "JtStorable") == 0 || name == "JtStreamable"; }

// The class names of a descriptor or parent list, each 'L' name ';' with template brackets inside; the class
// after a reference code ('@') and the field names of counts in parentheses are skipped.
void namedClasses(const char* text, std::set<std::string>& names) {
  // Stays set from '@' to the next 'L' name, so "@LFoo;LBar;" yields only Bar.
  bool reference = false;
  for (const char* c = text; c && *c; ++c) {
    if (*c == '(') {
      while (*c && *c != ')') ++c;
      if (!*c) return;
      continue;
    }
    if (*c == '@') {
      reference = true;
      continue;
    }
    if (*c != 'L') continue;
    const char* start = c + 1;
    int depth = 0;
    // A ';' inside brackets does not end the name: "LFoo<LBar;>;" yields the single name
    // Foo<LBar;>.
    for (++c; *c && !(*c == ';' && depth == 0); ++c) {
      if (*c == '<') ++depth;
      if (*c == '>') --depth;
    }
    if (!reference) names.insert(std::string(start, static_cast<std::string::size_type>(c - start)));
    reference = false;
    // Without this return, the outer loop would step past the terminating zero of an unclosed
    // name.
    if (!*c) return;
  }
}

class Adoption {
 public:
  explicit Adoption(JtVolume& volume) : volume_(volume) {}

  JtOIDRefBase adopt(const std::string& name) {
    const String className(name.c_str());
    JtOIDRefBase stored = volume_.index()->findClassByName(className);
    // A class already started but not yet interned comes back as an invalid reference, which
    // breaks cycles; adoptNamed ignores that result.
    if (stored.valid() || isStoreBase(name) || !started_.insert(name).second) return stored;
    JtClassDescriptions& descriptions = JtClassDescriptions::theDescriptions();
    JtProtectorBase own;
    if (descriptions.metaRef(className).demand(own) != 0 || !own.valid()) return JtOIDRefBase();
    const JtClassDescription* table = descriptions.tableOf(className);
    if (table) adoptNamed(*table);
    JtMetaObject* copy = static_cast<JtMetaObject*>(*own)->clone(nullptr);
    stored = copy->JtStorableBase::self();
    if (!volume_.index()->intern(stored, JtMetaObject::classKnownMeta())) return JtOIDRefBase();
    // Children are adopted only after their parent is interned, so their walk back up finds it in
    // the index.
    const Utils::Vector<String> children = descriptions.childrenOf(className);
    for (uint32_t i = 0; i < children.count(); ++i) adopt(std::string(static_cast<const char*>(children[i])));
    return stored;
  }

 private:
  // Parents and embedded classes go first: a description's identity comes from its layout walk.
  void adoptNamed(const JtClassDescription& table) {
    std::set<std::string> names;
    namedClasses(table.parents, names);
    for (uint32_t i = 0; i < table.fieldCount; ++i) namedClasses(table.fields[i].descriptor, names);
    for (const std::string& named : names) adopt(named);
  }

  JtVolume& volume_;
  std::set<std::string> started_;
};

}  // namespace

JtOIDRefBase jtVolumeDescription(const String& className, JtVolume& volume) {
  JtOIDRefBase stored = volume.index()->findClassByName(className);
  if (stored.valid() || !volume.creatable()) return stored;
  if (!JtClassDescriptions::theDescriptions().metaRef(className).valid()) return JtOIDRefBase();
  return Adoption(volume).adopt(std::string(static_cast<const char*>(className)));
}

bool jtIsProcessDescription(const JtOIDRefBase& meta) {
  // Compares index addresses, so a copy held by a volume's index gives false even for the same
  // class.
  return meta.valid() && meta.info()->mIndex() == &JtClassDescriptions::theDescriptions();
}
