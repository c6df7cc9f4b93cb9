// The clump views read the clumps, their slices and the world's clump trees directly; they change nothing
// in the databases. Starting the world's loader brings the attached volumes' clump trees into use.
#include "jds/clump_commands.h"

#include <cstdio>

#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_slice.h"
#include "jkstore/class_factory.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"

namespace {

// The pointer must not outlive the string it comes from. Passing a temporary is fine within one
// printf call, as temporaries last until the end of the full expression.
const char* text(const String& value) { return static_cast<const char*>(value); }

// Gives an empty string when the cell cannot be pinned, so the result can be printed without a
// further check.
String cellName(const JtOIDRef<JtCell>& cell) {
  const JtProtector<JtCell> pinned(cell.demand());
  return pinned.valid() ? pinned->name() : String();
}

// A to-zone without a name shows by the name of its root group.
void printToCell(const JtOIDRef<JtCell>& cell) {
  const JtProtector<JtCell> pinned(cell.demand());
  if (!pinned.valid()) {
    std::printf("0");
    return;
  }
  const String name = pinned->name();
  if (name.size() != 0) {
    std::printf("%s", text(name));
    return;
  }
  const JtProtector<JtMover> root(pinned->root().demand());
  std::printf("a zone with root %s", root.valid() ? text(root->name()) : "");
}

// A class built into the store has its description in memory only.
String classTextOf(const JtClump& clump, const JtClumpAsset& asset) {
  JtStoreState& store = JtStoreState::theStoreState();
  const OID& metaOID = clump.metaOID(asset.metaIndex);
  JtOIDRefBase meta;
  store.queryObject(metaOID, meta, nullptr);
  // The store is asked first; the class factory is the fallback for classes it does not hold.
  if (!meta.valid()) meta = ClassFactory::theClassFactory()->findRef(metaOID);
  if (!meta.valid()) {
    // This line comes out before the asset's own row, which then follows with an empty class text.
    std::printf("can't find meta\n");
    return String();
  }
  return meta.nameString();
}

String labelOf(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> concept;
  JtKB::theKB().findConcept(object, concept);
  return concept.valid() ? JtKB::labelOf(concept) : String();
}

// Prints one row per asset. The row number is hexadecimal, so the eleventh asset shows as "A", and
// it counts invalid assets as well, which keeps it equal to the index in the clump.
void printAssets(const JtClump& clump) {
  const Utils::Vector<JtClumpAsset>& assets = clump.assets();
  // The end of the last valid asset. A row gets a blank when a gap lies before it and a "*" when
  // it starts at or before that end: for 0-100, 100-150 and 160-200 the marks are "*", "*" and a
  // blank.
  unsigned int previousEnd = 0;
  for (unsigned int i = 0; i < assets.count(); ++i) {
    const JtClumpAsset& asset = assets[i];
    JtOIDRefBase object;
    JtStoreState::theStoreState().queryObject(asset.oid, object, nullptr);
    if (!object.valid()) {
      std::printf("invalid clump asset %s\n", text(asset.oid.asText()));
      // previousEnd is left alone here, so the next valid asset is compared with the last one that
      // was shown.
      continue;
    }
    const String classText = classTextOf(clump, asset);
    const unsigned int end = asset.position + asset.length;
    std::printf("%X: %c[%u-%u] %s %s %s%s%s%s\n", i, previousEnd < asset.position ? ' ' : '*', asset.position, end,
                text(asset.oid.asText()), text(classText), text(labelOf(object)),
                (asset.flags & JtClumpAsset::kNoData) ? " noData" : "",
                (asset.flags & JtClumpAsset::kPureRender) ? " pureRender" : "",
                (asset.flags & JtClumpAsset::kDependent) ? " assetDependent" : "");
    previousEnd = end;
  }
  std::printf("\n");
}

// Prints one fact as subject, relation and object, with the index of each in parentheses. The flag
// decides which table the object index belongs to: the slice's names or its values. Reading it
// from the wrong one would show an unrelated entry.
void printFact(const JtKBSlice& slice, const JtKBFactRec& fact) {
  const String subject = slice.name(fact.subject);
  const String relation = slice.name(fact.relation);
  if ((fact.flags & JtKBFactRec::kValueObject) == 0) {
    std::printf("%s(%u) %s(%u) %s(%u)\n", text(subject), fact.subject, text(relation), fact.relation,
                text(slice.name(fact.object)), fact.object);
    return;
  }
  const JtKBConstValueBase* constant = slice.value(fact.object).constant();
  // A value that holds no constant has no text to show, so such a fact leaves no row and the list
  // can be shorter than the count printed above it.
  if (!constant) return;
  // The wrapper is built around a clone, so the constant in the slice is not handed over to it.
  const JtProtector<JtKBConstValue> value(new JtKBConstValue(constant->clone()));
  std::printf("%s(%u) %s(%u) (%s)(%u)\n", text(subject), fact.subject, text(relation), fact.relation,
              text(value->asString()), fact.object);
}

}  // namespace

// Finds the clumps through their meta object and leaves the layout of each to printClump.
void showClumps(bool verbose) {
  JtStoreState& store = JtStoreState::theStoreState();
  const JtOIDRefBase meta = store.queryMetaObject("JtClump", nullptr);
  if (!meta.valid()) {
    std::printf("can't locate the JtClump object. check your J files.\n");
    return;
  }
  unsigned int count = 0;
  for (JtStoreIter clumps(store, meta.oid()); clumps.valid(); ++clumps) {
    const JtOIDRef<JtClump> clump = *clumps;
    if (!clump.valid()) continue;
    printClump(clump, verbose);
    ++count;
  }
  std::printf("%u clumps located.\n", count);
}

// Prints the clump for entering zoneName, from fromZoneName if that is given. Both names are
// resolved before the search, so an unknown zone is reported as such and not as a missing clump.
void showClump(const char* zoneName, const char* fromZoneName, bool verbose) {
  JtOIDRef<JtCell> zone;
  JtKnowable<JtCell>::findByName(zoneName, zone);
  if (!zone.valid()) {
    std::printf("No such zone: %s\n", zoneName);
    return;
  }
  JtWorld& world = *JtWorld::theWorld();
  // The loader has to be started before findClump, as the trees it brings in are the ones to be
  // searched.
  world.startLoader();
  // Stays invalid without a from-zone. The search then asks for the pair that has no origin, which
  // printClump and showClumpTree show as "0".
  JtOIDRef<JtCell> fromZone;
  if (fromZoneName) {
    JtKnowable<JtCell>::findByName(fromZoneName, fromZone);
    if (!fromZone.valid()) {
      std::printf("no such zone %s\n", fromZoneName);
      return;
    }
  }
  const JtClumpInfo* found = world.findClump(fromZone, zone);
  if (found) {
    printClump(found->clump, verbose);
  } else if (fromZoneName) {
    std::printf("no transition cell %s -> %s\n", fromZoneName, zoneName);
  } else {
    std::printf("Zone %s has no clump\n", zoneName);
  }
}

// Lists the zone pairs of each tree in the order JtCellPairOrder gives them, one per line, such as
// "A -> B", or "0  -> B" for a pair without an origin.
void showClumpTree() {
  JtWorld& world = *JtWorld::theWorld();
  world.startLoader();
  const Utils::Vector<JtProtector<JtClumpTree>>& trees = world.clumpTrees();
  for (unsigned int i = 0; i < trees.count(); ++i) {
    Utils::AVLTreeIter<JtCellPair, JtClumpInfo, JtCellPairOrder> at(trees[i]->tree());
    for (bool more = at.first(); more; more = at.next()) {
      const JtCellPair& pair = at.key();
      if (pair.from.valid()) {
        std::printf("%s -> ", text(cellName(pair.from)));
      } else {
        std::printf("0  -> ");
      }
      // The name is passed in either case; with the format "0\n" printf evaluates the surplus
      // argument and ignores it.
      std::printf(pair.to.valid() ? "%s\n" : "0\n", text(cellName(pair.to)));
    }
  }
}

// Prints the two zones, the number of assets and the physical span, then the knowledge slice.
// Without verbose the asset rows are left out and the slice is reduced to its counts.
void printClump(JtOIDRef<JtClump> clump, bool verbose) {
  const JtProtector<JtClump> pinned(clump.demand());
  if (!pinned.valid()) return;
  if (pinned->fromCell().valid()) {
    std::printf("\"%s\"", text(cellName(pinned->fromCell())));
  } else {
    std::printf("0");
  }
  std::printf(" -> ");
  printToCell(pinned->toCell());
  std::printf("\n");
  std::printf("%u assets\n", pinned->assets().count());
  std::printf("Physical Span: %u to %u\n", pinned->start(), pinned->end());
  if (verbose) printAssets(*pinned);
  printKnowledgeSlice(pinned->kbSlice(), verbose);
}

void printKnowledgeSlice(const JtOIDRef<JtKBSlice>& slice, bool verbose) {
  // An invalid reference is never demanded; an empty protector takes its place, so one test covers
  // a clump without a slice and a slice that cannot be pinned.
  const JtProtector<JtKBSlice> pinned(slice.valid() ? slice.demand() : JtProtectorBase());
  if (!pinned.valid()) return;
  std::printf("The slice contains %u concepts:\n", pinned->nameCount());
  // The test of verbose sits in the loop condition, so the count above prints either way. Names
  // are listed from index 0, so a "(3)" in a fact below refers to the fourth name here.
  for (unsigned int i = 0; verbose && i < pinned->nameCount(); ++i) {
    std::printf("%s ", text(pinned->name(i)));
    if (pinned->flags(i) != 0) std::printf("(complete) ");
    const OID& object = pinned->nameRec(i).object;
    if (object.valid()) std::printf("(obj:%s) ", text(object.asText()));
    std::printf("\n");
  }
  std::printf("\nThe slice contains %u facts:\n", pinned->factCount());
  for (unsigned int i = 0; verbose && i < pinned->factCount(); ++i) printFact(*pinned, pinned->fact(i));
}
