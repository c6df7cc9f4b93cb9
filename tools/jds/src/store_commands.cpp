// The commands that show the store: they read the attached volumes, their class descriptions and the knowledge
// base directly, and change nothing but the links of class descriptions.
#include "jds/store_commands.h"

#include <cstdio>
#include <iostream>

#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkernelout/printers.h"
#include "jkstore/jc_linker.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jserverhelpers/object_locator.h"

namespace {

// Each pointer is used within the full expression that asks for it, since many of the strings
// passed in are temporaries that end there. Keeping one in a variable would need a String that
// outlives it.
const char* text(const String& value) { return static_cast<const char*>(value); }

// A range is printed as its position and its position plus its size, so a table at 100 of size 20
// shows as [100-120]. The free space intervals differ: they carry their own start and end, which
// are printed as stored.
void printVolumeLayout(const JtVolume& volume) {
  const Volume& file = volume.vol();
  const VolumeHeader& head = file.head();
  std::printf("volume %s:\n", text(volume.name()));
  std::printf("version %u.%u\n", head.versionMajor(), head.versionMinor());
  std::printf("info block (the freetable) = [%u-%u]\n", head.infoPos(), head.infoPos() + head.infoSize());
  std::printf("root table location = [%u-%u]\n", head.rootTablePos(), head.rootTablePos() + head.rootTableSize());
  std::printf("free space map [ ");
  // The intervals form a linked list that ends at a null next; an empty list prints nothing
  // between the brackets.
  for (auto* interval = file.freeSpace().head(); interval; interval = interval->next) {
    std::printf("%u-%u ", interval->start, interval->end);
  }
  std::printf("], total free space = %u\n", file.internalFreeSpace());
  std::printf(file.wrongEndian() ? "volume is wrong endian\n" : "volume is correct endian\n");
  std::printf("physical limit = %u\n", file.pLimit());
  std::printf("root table:\n");
  const VolumeRootTable& roots = file.rootTable();
  for (uint32_t i = 0; i < roots.count(); ++i) {
    // The key is padded on the left to 20 columns; a longer key is printed whole and pushes its
    // range to the right.
    std::printf("\t%20s [%u-%u]\n", text(roots[i].key()), roots[i].pos(), roots[i].pos() + roots[i].size());
  }
}

// An unknown name shows as a reference that is not valid, so callers test valid() before they use
// it. The link command does not come through here, because it searches the index of each volume
// separately.
JtOIDRefBase findClassDescription(const char* name) {
  return JtStoreState::theStoreState().queryMetaObject(name, nullptr);
}

// The knowledge-base name of the object that a concept stands for, else the concept's text in brackets.
void printNamedObject(JtKB& kb, const JtKBValue& value, const JtOIDRefBase& object) {
  // The lookup by object needs a valid one, so a concept without an object falls back to its own
  // text, as in "[Door]".
  if (!object.valid()) {
    std::printf("[%s]", text(value.asString()));
    return;
  }
  JtOIDRef<JtConcept> name;
  kb.findConcept(object, name);
  std::printf("%s", text(JtKB::queryName(name)));
}

// The totals that listType hands to whichever listing it picks. It reads the count afterwards to
// decide on the "No objects" line; only listQuery fills the size.
struct Listing {
  unsigned int count = 0;
  unsigned int totalSize = 0;
};

// Lists the answers of a type query; by engine type the objects show under their names.
void listQuery(JtKBQuery& query, bool byEngineType, bool verbose, Listing& listing) {
  JtKB& kb = JtKB::theKB();
  // The query is the caller's own and is used up by this loop: after it, the query stands past its
  // last answer.
  for (; query.currentOID().valid(); query.next()) {
    const JtKBValue value = query.current();
    // Counted before the object is looked up, so answers without an object count too. Three
    // answers, two of them with objects of sizes 40 and 24, give "3 objects listed, total size
    // 64".
    ++listing.count;
    if (!byEngineType) std::printf("%s", text(value.asString()));
    const JtOIDRef<JtConcept> concept = value.ifConcept();
    if (concept.valid()) {
      JtOIDRefBase object;
      kb.queryObject(concept, object);
      // This comes before the validity test because it also handles the missing object, by
      // printing the bracketed text with no size after it.
      if (byEngineType) printNamedObject(kb, value, object);
      if (object.valid()) {
        const unsigned int size = object.info()->objInstanceSize();
        std::printf(" size = %u", size);
        listing.totalSize += size;
        if (verbose) std::printf(" %s", text(object.oid().asText()));
      }
    }
    std::printf("\n");
  }
  std::printf("%u objects listed, total size %u\n", listing.count, listing.totalSize);
}

// The stored objects of a class that the knowledge base does not index.
void listStoredObjects(const char* className, Listing& listing) {
  const JtOIDRefBase meta = findClassDescription(className);
  // Nothing is printed for an unknown class: the count stays zero and listType reports that there
  // are no objects.
  if (!meta.valid()) return;
  for (JtStoreIter objects(JtStoreState::theStoreState(), meta.oid()); objects.valid(); ++objects) {
    // The heading waits for the first object, so a known class without objects prints only the
    // zero count, followed by listType's own message.
    if (listing.count == 0) std::printf("objects arent indexed..\n");
    std::printf("%s\n", text((*objects).oid().asText()));
    ++listing.count;
  }
  std::printf("%u objects listed\n", listing.count);
}

// The name is tried in three ways, each only when the one before finds nothing: as a type of the
// knowledge base, as a type name that maps to a kernel class, and as a stored class whose objects
// are scanned. The name must not be null, which listCommand ensures.
void listType(const JDSCommand& command) {
  JtKB& kb = JtKB::theKB();
  JtKBQuery query = kb.queryType(command.name);
  bool byEngineType = false;
  if (!query.currentOID().valid()) {
    const String kernelClass = JServerHelpers::ObjectLocator::instance()->kernelClassOfTypeName(command.name);
    if (kernelClass.size() != 0) {
      // The query is replaced, not extended. If the kernel class has no answers either, the test
      // below still falls through to the scan, which searches for the name as typed and not for
      // the kernel class.
      query = kb.queryType(text(kernelClass));
      byEngineType = true;
    }
  }
  Listing listing;
  if (query.currentOID().valid()) {
    listQuery(query, byEngineType, command.verbose != 0, listing);
  } else {
    listStoredObjects(command.name, listing);
  }
  if (listing.count == 0) std::printf("No objects of type %s\n", command.name);
}

struct HelpLine {
  const char* syntax;
  const char* description;
};

// printHelp walks the whole array in this order, so a row added here is shown without any other
// change.
const HelpLine kHelp[] = {
    {"show root table", "info about db headers"},
    {"show <internal classname>", "metadata class description"},
    {"show clumps [verbose]", "lists the clumps"},
    {"show clump <zone> [verbose]", "clump for zone"},
    {"show clump <zone> to <zone>", "transition clump"},
    {"display <internal classname> <object name>", "view Clips of text types"},
    {"import <file.class>", "import metaData "},
    {"import <file> [mimetype <mime>]", "import Clip data"},
    {"import <file> into <name> [mimetype <mime>]", "import to Clip as given mime-type"},
    {"list", "lists metadata objects"},
    {"size <internal classname>", "shows size of given class"},
    {"link", "link class info in metadata"},
    {"let concept relation value", "add concept relation"},
    {"property key attribute value", "add object projerty concepts"},
    {"query concept relation", "query concept relation"},
    {"query concept", "query all concept relations"},
    {"query all", "show all concepts"},
    {"[verbose] ls", "show all clip info"},
    {"rename <clipname> to <clipname>", "rename a clip"},
    {"createTextureFrom <name>", "create a texture from files/clip"},
    {"importXML ([overwrite|nooverwrite]) <name>", "import J xml data from file"},
    {"exportXML <filename>", "export J data to xml file"},
    {"database <concept>", "show the database of <concept>"},
    {"optimise clumps", "creates the mastering layout info"},
    {"audit", "list number of objects by type"},
    {"audit [className]", "list the objects of this type"},
    {"audit clumps for <zone>", "build clumps for the zone"},
};

}  // namespace

void showRootTable() {
  for (JtVolIter volumes(&JtStoreState::theStoreState()); volumes.valid(); ++volumes) {
    printVolumeLayout(**volumes);
  }
}

// Without a description, or with a reserved one, only a one-line message is printed; the reserved
// test comes before the description is dereferenced.
void showClass(const JDSCommand& command) {
  const JtOIDRef<JtMetaObject> meta = findClassDescription(command.name);
  if (!meta.valid()) {
    std::printf("Can't locate class %s\n", command.name);
  } else if (meta.oid().isReserved()) {
    std::printf("Well known meta.\n");
  } else {
    // Held in a local so that it lasts through both prints below.
    const JtProtector<JtMetaObject> description = meta.operator->();
    std::printf("fingerprint: %s", text(description->fingerprint()));
    // The fingerprint goes through stdio and the class through iostream. They come out in this
    // order because the two are synchronized by default; turning that off could swap them.
    std::cout << static_cast<const JavaClass&>(*description) << std::endl;
  }
}

// Class descriptions are themselves stored objects, so the iterator that lists the objects of a
// class lists them too, given the identifier of the meta object class.
void listMetaObjects() {
  unsigned int count = 0;
  for (JtStoreIter metas(JtStoreState::theStoreState(), OIDIndex::metaObjectOID()); metas.valid(); ++metas) {
    const JtOIDRef<JtMetaObject> meta = *metas;
    std::printf("%s %s\n", text(meta.oid().asText()), text(meta->name()));
    ++count;
  }
  std::printf("%u meta objects.\n", count);
}

void listCommand(const JDSCommand& command) {
  // A bare "list" leaves the name null, while "list JtMesh" sets it.
  if (command.name) {
    listType(command);
  } else {
    listMetaObjects();
  }
}

void sizeCommand(const JDSCommand& command) {
  const JtOIDRef<JtMetaObject> meta = findClassDescription(command.name);
  if (meta.valid()) {
    bool variable = false;
    unsigned int alignment = 0;
    // The call fills both variable and alignment; only the first is shown, as a suffix to the
    // size.
    const unsigned int size = OIDIndex::instanceMetaSize(meta, variable, alignment);
    std::printf("Size = %u%s\n", size, variable ? " variable" : "");
  } else {
    std::printf("can't size\n");
  }
}

void linkCommand(const JDSCommand& command) {
  bool found = false;
  for (JtVolIter volumes(&JtStoreState::theStoreState()); volumes.valid(); ++volumes) {
    JtVolume& volume = **volumes;
    // Volumes whose access flags equal 1 are passed over in both forms, so a class found only in
    // such a volume is reported as not located.
    if (volume.accessFlags() == 1) continue;
    JCLinker linker(*volume.index());
    if (!command.name) {
      std::printf("Linking volume %s\n", text(volume.name()));
      std::printf(linker.link() ? "Done.\n" : "Link Failed.\n");
      // Without a name the whole volume is linked and the search below is skipped.
      continue;
    }
    const JtOIDRef<JtMetaObject> meta = volume.index()->findClassByName(String(command.name));
    if (!meta.valid()) continue;
    std::printf("Located %s in volume %s\n", command.name, text(volume.name()));
    // Set before the link is tried, so a class that is found but does not link is not reported as
    // missing. The search goes on, and the class is linked in each volume that holds it.
    found = true;
    if (linker.link(meta)) std::printf("Linked %s\n", command.name);
  }
  if (command.name && !found) std::printf("Unable to locate class %s\n", command.name);
}

void printHelp() {
  std::printf("JDS Help:\n\n");
  // The syntax is padded to 44 columns to line up the descriptions; a longer one would be printed
  // whole and shift its colon.
  for (const HelpLine& line : kHelp) std::printf("%-44s: %s\n", line.syntax, line.description);
}
