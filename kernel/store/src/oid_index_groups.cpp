// The parts of the object index that walk class descriptions: interning an object with the objects that it
// references, finding the description of an object's class by name, and sizing objects from descriptions.
#include <string.h>

#include "jkstore/generic_packing.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jutils/log.h"
#include "jutils/result.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const unsigned int kGenericFailure = 0x80000000u;

// Intern stops at objects that are interned already. Mark goes on through them to find new
// references behind them, and flags each described record it enters as visited; clear takes those
// flags off.
enum class GroupPass { intern, mark, clear };

struct GroupContext : JDParserContext {
  OIDIndex* index = nullptr;
  GroupPass pass = GroupPass::intern;
};

bool walkGroup(OIDIndex& index, const JtOIDRefBase& object, GroupPass pass);

JtMetaObject* metaOf(const JtProtectorBase& pin) { return static_cast<JtMetaObject*>(*pin); }

// The class named by a reference field's descriptor: the characters after the first up to the ';'.
String referencedClass(const char* descriptor) {
  const char* end = strchr(descriptor, ';');
  if (!descriptor[0]) return String();
  // For "LFoo;" the ';' is at offset 4, so the length is 3 and the name "Foo"; without a ';' the
  // text is taken to its end.
  unsigned int length =
      end ? static_cast<unsigned int>(end - descriptor) - 1 : static_cast<unsigned int>(strlen(descriptor)) - 1;
  return String(descriptor + 1, length);
}

// Callback of the parser that walkGroup starts; the two call each other to carry a pass from
// object to object.
unsigned int groupReferenceOp(int op, const char* descriptor, const void* data, unsigned int,
                              JDParserContext* context) {
  if (op != '@') return 0;
  GroupContext* group = static_cast<GroupContext*>(context);
  const JtOIDRefBase& reference = *static_cast<const JtOIDRefBase*>(data);
  if (!reference.valid()) return 0;
  if (group->pass == GroupPass::clear) {
    // Only visited records are entered, and walkGroup takes the flag off before it descends, so a
    // cycle ends.
    if (reference.visited()) walkGroup(*group->index, reference, GroupPass::clear);
    return 0;
  }
  if (reference.isInterned() && group->pass == GroupPass::intern) return 0;
  if (reference.isInterned() && reference.visited()) return 0;
  if (!reference.isInterned()) {
    String name = referencedClass(descriptor);
    JtOIDRef<JtMetaObject> meta = group->index->findClassByName(name);
    if (!meta.valid()) {
      Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                           "intern: Can't locate referenced class \"%s\".\n", static_cast<const char*>(name));
      return Utils::raiseError(kGenericFailure);
    }
    // Interned before it is walked, so that in the intern pass a reference back to it ends at the
    // check above.
    if (!group->index->intern(reference, meta)) return kGenericFailure;
  }
  return walkGroup(*group->index, reference, group->pass) ? 0 : kGenericFailure;
}

// Walks the fields of an interned object (and of the objects it points to) and takes the referenced objects
// along as the pass says. Objects that are not described are not walked.
bool walkGroup(OIDIndex& index, const JtOIDRefBase& object, GroupPass pass) {
  if (!object.isGeneric()) return true;
  OIDInfo* record = object.info();
  if (pass == GroupPass::mark) record->visited(true);
  if (pass == GroupPass::clear) record->visited(false);
  JtProtectorBase pin;
  JtProtectorBase metaPin;
  if (object.demand(pin) != 0 || object.meta().demand(metaPin) != 0) return false;
  GroupContext context;
  context.index = &index;
  context.pass = pass;
  // The parser gets the address of the whole object, which this cast yields even where the
  // JtStorableBase part does not lie at its start.
  JDParser parser(metaOf(metaPin), const_cast<void*>(dynamic_cast<const void*>(*pin)), groupReferenceOp, &context);
  parser.downcastRefs(true);
  unsigned int pointed = 0;
  return (parser.parseAll(true, pointed) & kGenericFailure) == 0;
}

}  // namespace

// Takes only an object that is not interned yet. When the walk fails, the objects taken along so
// far stay interned.
bool OIDIndex::internGroup(const JtOIDRefBase& object, const JtOIDRefBase& meta) {
  if (!object.valid() || object.isInterned()) return false;
  if (!intern(object, meta)) return false;
  return walkGroup(*this, object, GroupPass::intern);
}

// Picks up references an interned object has gained. The clear pass runs even after a failed mark
// pass, because a flag left behind would make a later mark pass skip that record.
bool OIDIndex::reinternGroup(const JtOIDRefBase& object, const JtOIDRefBase& meta) {
  if (!object.valid()) return false;
  if (!object.isInterned() && !intern(object, meta)) return false;
  bool result = walkGroup(*this, object, GroupPass::mark);
  walkGroup(*this, object, GroupPass::clear);
  return result;
}

JtOIDRef<JtMetaObject> OIDIndex::unknownMeta(JtStreamable* object) {
  String descriptor = JDParser::classToJava(object->className());
  // Two characters are cut off below, so a shorter text would make the unsigned length wrap.
  if (descriptor.size() < 2) return JtOIDRef<JtMetaObject>();
  return findClassByName(String(static_cast<const char*>(descriptor) + 1, descriptor.size() - 2));
}

// Never loads the object itself: one that is not resident has size 0. Its loadSize counts when the
// class is not described, the description cannot be loaded, or the description yields 0.
unsigned int OIDIndex::instanceSize(const JtProtectorBase& object) {
  JtStorableBase* resident = *object;
  if (!resident) return 0;
  JtProtectorBase metaPin;
  const JtOIDRefBase& meta = resident->meta();
  unsigned int size = 0;
  bool described = meta.valid() && static_cast<const Utils::UID&>(meta.metaOID()) == metaObjectOID();
  if (described && meta.demand(metaPin) == 0) {
    size = describedInstanceSize(metaOf(metaPin), resident);
  }
  return size != 0 ? size : resident->loadSize();
}

// When the description is invalid or cannot be loaded, the result is 0 and sizeFlag and alignment
// stay as the caller set them.
unsigned int OIDIndex::instanceMetaSize(const JtOIDRef<JtMetaObject>& meta, bool& sizeFlag, unsigned int& alignment) {
  JtProtectorBase pin;
  if (!meta.valid() || meta.demand(pin) != 0) return 0;
  return describedMetaSize(metaOf(pin), sizeFlag, alignment);
}
