// The audit: every object of the audited classes is made resident, pinned and measured by the store's
// class-description walker in turn; nothing is kept between objects.
#include "jds/audit_command.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "jds/command_language.h"
#include "jkkb/kb.h"
#include "jkkernelout/printers.h"
#include "jkstore/attrib_info.h"
#include "jkstore/constant_info.h"
#include "jkstore/dstream.h"
#include "jkstore/jdp_pointer.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/client.h"
#include "jkworld/world.h"
#include "jserver/clump.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/scope.h"
#include "jserver/zone.h"
#include "jserverhelpers/object_locator.h"
#include "jutils/log.h"

namespace {

const char kCategory[] = "jds";
const char kSourceFile[] = "tools/jds/audit_command";

// The pointer belongs to the String, so it may be used only while that String lives. Passing a
// temporary, as in text(object.oid().asText()), works because the temporary lasts until the end of
// the full expression.
const char* text(const String& value) { return static_cast<const char*>(value); }

JServerHelpers::ObjectLocator& locator() { return *JServerHelpers::ObjectLocator::instance(); }

// Prints one line such as "class A extends B [x,y]". The display name goes straight to printf, so
// callers must not pass null.
void printClassHeader(const JavaClass& description, const char* displayName, bool superclassHidden) {
  std::printf("class %s", displayName);
  if (!superclassHidden) {
    const CONSTANT_Class_info* parent = description.superClass();
    // The auxiliary superclass is asked only when the first lookup gives none; if both are null,
    // "extends" is followed by an empty name.
    if (!parent) parent = description.superClassAux();
    std::printf(" extends %s", parent ? text(parent->name()) : "");
  }
  const unsigned int attributes = description.attributesCount();
  if (attributes != 0) {
    std::printf(" [");
    for (unsigned int i = 0; i < attributes; ++i) {
      std::printf("%s%s", i ? "," : "", text(description.attribute(i)->asString()));
    }
    std::printf("]");
  }
  std::printf("\n");
}

// The walker over the resident object: its fields as its class lays them out, then the blocks that its
// pointers reach; the object itself is interned as "self" so that a pointer back to it is not measured.
unsigned int measureResident(const JtOIDRefBase& object, const JtProtectorBase& pin) {
  const JtOIDRef<JtMetaObject> meta(object.meta());
  JtProtectorBase metaPin;
  // A class description that cannot be pinned makes the object count 0 without a log entry, unlike
  // an object that cannot be loaded, which auditObjectSize reports.
  if (meta.demand(metaPin) != 0 || !metaPin.valid()) return 0;
  // dynamic_cast to void* gives the start of the complete object, whatever base the pin points to.
  // The walker lays fields out from this address, and the "self" entry must carry the same one.
  void* const address = dynamic_cast<void*>(*pin);
  DStream empty;
  JDParserContext context(empty);
  JDParser walker(static_cast<JtMetaObject*>(*metaPin), address, nullptr, &context);
  JDPointerKeeper* keeper = new JDPointerKeeper;
  // This entry has to be in the keeper before parse runs, or a field pointing back to the object
  // would be taken for a new block.
  keeper->add(JDPPointer(address, nullptr, keeper->nextId(), String("self"), 1, nullptr, false));
  walker.ptrKeeper(keeper);
  // Gives up this function's own hold, and only after the walker has been handed the keeper,
  // because parse and processPointers below still work with it.
  keeper->release();
  walker.parse();
  unsigned int pointed = 0;
  // Taken after parse and before processPointers, so it covers the object's own fields; the blocks
  // behind its pointers are summed separately in pointed.
  const unsigned int fields = walker.dataOffset();
  walker.processPointers(pointed);
  return fields + pointed;
}

// Switching off disables the category and sets level 0, whatever its setting was before the audit.
void setDatabaseTrace(int category, bool on) {
  Utils::Log::theLog()->setEnabled(category, on);
  Utils::Log::theLog()->setLevel(category, on ? 2 : 0);
}

// One stored class description's share of the whole-store audit; an internal class has no display name.
struct ClassShare {
  JtOIDRefBase meta;
  String displayName;
  // A well-known class has its description only in the class factory and no share of the audit.
  bool measured = true;
  // Filled by gatherShares with references only; each object is pinned later, one at a time, in
  // auditObjectSize.
  std::vector<JtOIDRefBase> objects;
};

std::vector<ClassShare> storedClasses() {
  std::vector<ClassShare> classes;
  for (JtStoreIter metas(JtStoreState::theStoreState(), OIDIndex::metaObjectOID()); metas.valid(); ++metas) {
    const JtOIDRef<JtMetaObject> meta = *metas;
    if (!meta.valid()) continue;
    // The braces fill ClassShare by position, so the order here must follow the order of its
    // fields. A reserved identifier marks a well-known class and sets measured to false.
    classes.push_back({meta, locator().typeNameOfKernelClass(text(meta->name())), !meta.oid().isReserved(), {}});
  }
  return classes;
}

// Taking both arguments as Utils::UID makes the comparison the one defined for that type, even
// when an argument is of a class derived from it.
bool sameIdentifier(const Utils::UID& one, const Utils::UID& other) { return one == other; }

// One walk over the store files every object under each share whose description it has, in the order a walk
// per class would find them, rather than one walk over the whole store per class.
void gatherShares(std::vector<ClassShare>& classes) {
  for (JtStoreIter objects(JtStoreState::theStoreState(), OID::nullOID()); objects.valid(); ++objects) {
    const JtOIDRefBase object = *objects;
    OIDInfo* record = object.info();
    // An object without an information record has no class to compare, so it enters neither the
    // sizes nor the counts.
    if (!record) continue;
    const Utils::UID& meta = record->metaOID();
    for (ClassShare& share : classes) {
      if (share.measured && sameIdentifier(share.meta.oid(), meta)) share.objects.push_back(object);
    }
  }
}

// Gathers the objects first, then measures them class by class in summary mode, so auditObjectSize
// prints no line per object. Internal classes are folded into one line but still enter the totals.
void auditWholeStore() {
  std::vector<ClassShare> classes = storedClasses();
  gatherShares(classes);
  unsigned int totalSize = 0;
  unsigned int totalCount = 0;
  unsigned int internalSize = 0;
  unsigned int internalCount = 0;
  for (const ClassShare& share : classes) {
    // An unmeasured share received no objects from gatherShares, so after this notice it adds 0 to
    // both totals.
    if (!share.measured) std::printf("Well known meta.\n");
    unsigned int size = 0;
    for (const JtOIDRefBase& object : share.objects) size += auditObjectSize(object, false, true);
    // Counts the objects found, not those measured: one that fails to load adds 1 here and 0 to
    // the size.
    const unsigned int count = static_cast<unsigned int>(share.objects.size());
    const bool internal = share.displayName.size() == 0;
    if (!internal && count != 0) std::printf("class %s %u objects totaling %u\n", text(share.displayName), count, size);
    totalSize += size;
    totalCount += count;
    if (internal) {
      internalSize += size;
      internalCount += count;
    }
  }
  if (internalCount != 0) {
    std::printf("internal classes %u objects totaling %u\n", internalCount, internalSize);
  }
  // The division is done in double to keep the fraction: 1572864 bytes print as 1.5Mb.
  std::cout << "Total audit = " << static_cast<double>(totalSize) / 1048576 << "Mb" << std::endl;
  std::printf("Total count = %u\n", totalCount);
}

// Tries the name as a stored class first, and only then as an engine type name translated by the
// locator. In the second case the superclass is hidden from the header. The size and count are not
// used here, since auditClass prints them itself.
void auditNamedClass(const char* name) {
  JtStoreState& store = JtStoreState::theStoreState();
  unsigned int size = 0;
  unsigned int count = 0;
  const JtOIDRefBase meta = store.queryMetaObject(name, nullptr);
  if (meta.valid()) {
    auditClass(meta, name, false, false, size, count);
    return;
  }
  const String kernelClass = locator().kernelClassOfTypeName(name);
  // A name the locator does not know yields an empty kernel class; the invalid reference then
  // leads to the "Can't locate" message.
  const JtOIDRefBase engineMeta =
      kernelClass.size() != 0 ? store.queryMetaObject(text(kernelClass), nullptr) : JtOIDRefBase();
  if (engineMeta.valid()) {
    auditClass(engineMeta, name, true, false, size, count);
  } else {
    std::printf("Can't locate class %s\n", name);
  }
}

void printScopeZones(const J::List& zones) {
  if (zones.size() == 0) return;
  std::printf("scope has %u zones \n", zones.size());
  for (unsigned int i = 0; i < zones.size(); ++i) {
    std::printf("%u\t%s\n", i + 1, static_cast<const char*>(J::Zone::cast(zones.at(i)).name()));
  }
}

// The world has a plain client of its own only while the clumps are built.
J::List buildClumpsWithClient(const J::Scope& scope) {
  JtWorld* world = JtWorld::theWorld();
  JtClient* client = new JtClient(nullptr, nullptr, nullptr);
  world->add(client);
  const J::List clumps = J::Clump::buildClumps(scope);
  // The client must leave the world before it is deleted, or the world would be left with a
  // pointer to a destroyed object.
  world->remove(client);
  delete client;
  return clumps;
}

void printKilobytes(const char* what, unsigned int bytes) {
  std::cout << what << static_cast<float>(bytes) / 1024 << "kB." << std::endl;
}

// Prints one clump, its assets numbered from 1, and the sums. With assets of 2048 and 1024 bytes
// on disk and a knowledge slice of 512, the disk total is 3584 and prints as 3.5kB.
void printClumpAudit(const J::Clump& clump) {
  const J::List assets = clump.assets();
  const J::Zone from = clump.fromZone();
  const J::Text fromName = from.valid() ? from.name() : J::Text();
  const J::Text toName = clump.toZone().name();
  // The heading is chosen by the name, not the zone: without a from-zone the name stays empty, and
  // a from-zone that has no name is shown as non-transition too.
  if (fromName.size() != 0) {
    std::printf("Clump %s to %s with %u assets\n", static_cast<const char*>(fromName),
                static_cast<const char*>(toName), assets.size());
  } else {
    std::printf("non-transition Clump to %s with %u assets\n", static_cast<const char*>(toName), assets.size());
  }
  unsigned int diskTotal = 0;
  unsigned int memoryTotal = 0;
  for (unsigned int i = 0; i < assets.size(); ++i) {
    const J::Object asset = assets.at(i);
    const unsigned int disk = asset.diskSize();
    const unsigned int memory = asset.memorySize();
    const J::Text name = asset.name();
    if (name.size() != 0) {
      std::printf("%u %s, disk size %u, memory size %u\n", i + 1, static_cast<const char*>(name), disk, memory);
    } else {
      std::printf("%u object with no name, disk size %u, memory size %u\n", i + 1, disk, memory);
    }
    diskTotal += disk;
    memoryTotal += memory;
  }
  const J::KnowledgeSlice knowledge = clump.knowledge();
  if (knowledge.valid()) {
    std::printf("Knowledge disk size %u\n", knowledge.diskSize());
    // The knowledge slice adds to the disk total only; the memory total covers just the assets.
    diskTotal += knowledge.diskSize();
    std::printf("%u concepts and %u facts.\n", knowledge.nameCount(), knowledge.factCount());
  }
  printKilobytes("clump disk size ", diskTotal);
  printKilobytes("clump memory size ", memoryTotal);
  std::printf("\n");
}

}  // namespace

void auditCommand(const JDSCommand& command) {
  // The variant is tested before the name because the zone form also uses the name, there as the
  // name of the zone.
  if (command.variant == JDSCommand::AuditClumpsForZone) {
    auditClumpsForZone(command);
  } else if (command.name) {
    auditNamedClass(command.name);
  } else {
    auditWholeStore();
  }
}

void auditClass(const JtOIDRefBase& meta, const char* displayName, bool superclassHidden, bool summaryOnly,
                unsigned int& size, unsigned int& count) {
  // Both results are cleared before the early return below, so a well-known class reports 0 and 0
  // to the caller.
  size = 0;
  count = 0;
  if (meta.oid().isReserved()) {
    std::printf("Well known meta.\n");
    return;
  }
  if (!summaryOnly && displayName) {
    const JtOIDRef<JtMetaObject> description(meta);
    printClassHeader(*description.operator->(), displayName, superclassHidden);
  }
  // The flag comes from the record of the last parse, as no command is passed in; that record must
  // still be the audit's while this runs.
  const bool verbose = currentCommand().verbose != 0;
  for (JtStoreIter objects(JtStoreState::theStoreState(), meta.oid()); objects.valid(); ++objects) {
    size += auditObjectSize(*objects, verbose, summaryOnly);
    ++count;
  }
  if (summaryOnly) {
    // In summary mode an internal or empty class prints nothing, yet size and count are already
    // set for the caller.
    if (!displayName || count == 0) return;
    std::printf("class %s ", displayName);
  }
  std::printf("%u objects totaling %u\n", count, size);
}

unsigned int auditObjectSize(const JtOIDRefBase& object, bool verbose, bool summaryOnly) {
  Utils::Log& log = *Utils::Log::theLog();
  const int database = log.getCategory("database");
  if (verbose) {
    std::cout << "################ AUDIT For " << object << std::endl << std::endl;
    // Tracing starts before the object is demanded, so loading it is traced as well as measuring
    // it. No path returns before the matching switch-off below.
    setDatabaseTrace(database, true);
  }
  // The pin lives until the function returns, which keeps the object resident while
  // measureResident reads its memory.
  JtProtectorBase pin;
  unsigned int size = 0;
  if (object.demand(pin) == 0 && pin.valid()) {
    size = measureResident(object, pin);
  } else {
    log.print(Utils::MessageClass::Error, kCategory, -3, kSourceFile, __LINE__, "Can't load object %s",
              text(object.oid().asText()));
  }
  // Verbose wins over summaryOnly: the total is printed even in summary mode, and the line with
  // the object's name and reference is then left out.
  if (verbose) {
    std::printf("Total Size = %u\n", size);
    setDatabaseTrace(database, false);
  } else if (!summaryOnly) {
    const String name = JtKB::theKB().queryObjectName(object);
    if (name.size() != 0) std::printf("%s ", text(name));
    std::cout << object << " " << size << std::endl;
  }
  return size;
}

void auditClumpsForZone(const JDSCommand& command) {
  const J::Zone zone = J::Zone::find(command.name);
  if (!zone.valid()) {
    std::printf("Can't find zone %s\n", command.name);
    return;
  }
  const J::Database database = zone.database();
  // Only a valid database that is mastered is refused; a zone whose database handle is invalid
  // goes on to the build.
  if (database.valid() && database.mastered()) {
    std::printf("Cannot audit clumps for zones in mastered databases\n");
    std::printf("Use the 'show clumps' command to examine existing ones\n");
    return;
  }
  std::printf("audit clumps for %s\n", static_cast<const char*>(zone.name()));
  const J::Scope scope = J::Scope::create(zone.root(), 0);
  printScopeZones(scope.zones());
  const J::List clumps = buildClumpsWithClient(scope);
  std::printf("built %u clumps.\n", clumps.size());
  for (unsigned int i = 0; i < clumps.size(); ++i) printClumpAudit(J::Clump::cast(clumps.at(i)));
}
