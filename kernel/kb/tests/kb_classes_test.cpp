// The classes that the knowledge-base library makes known when it loads: each name in its form (a builder,
// or a blank image stored through a class description), class names and well-known references, one entry per
// name when a name is registered again, and the descriptions that a fresh volume receives.
#include "jkkb/kb_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../store/tests/store_files_support.h"
#include "../../store/tests/store_test_support.h"
#include "jkkb/concept.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_index_trees.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/class_factory.h"
#include "jkstore/meta_object.h"
#include "jkstore/store_state.h"
#include "jkstore/volume_descriptions.h"
#include "jutils/log.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The two forms are told apart by what the factory returns. A builder entry has no image and
// build() makes a live object from it; an image entry hands out a non-null blank image with a size
// above zero, and build() returns null for it.
enum class Form { builder, image };

struct Registration {
  const char* name;
  Form form;
};

// The spelling is significant down to commas and spaces: the well-known OID is derived from this
// exact string, and for a builder entry the object built must return the same string from
// className(). A new registration belongs here with its form, since the test below covers only the
// names listed.
const Registration kRegistrations[] = {
    {"JtConcept", Form::image},
    {"JtKBObjectMap", Form::image},
    {"JtKBScope", Form::image},
    {"JtKBConstValue", Form::image},
    {"JtKBConstValueInt", Form::image},
    {"JtKBConstValueFloat", Form::image},
    {"JtKBConstValueDouble", Form::image},
    {"JtKBConstValueString", Form::image},
    {"JtKBTerm", Form::builder},
    {"JtKBSlice", Form::builder},
    {"BTree<OID2,OID,1>", Form::builder},
    {"BTreeNode<OID2,OID,1>", Form::builder},
    {"StreamableOrderedVector<OID2>", Form::builder},
    {"StreamableVector<JtOIDRef<BTreeNode<OID2,OID,1>>>", Form::builder},
    {"BTree<OID3,OID,0>", Form::builder},
    {"BTreeNode<OID3,OID,0>", Form::builder},
    {"StreamableOrderedVector<OID3>", Form::builder},
    {"StreamableVector<JtOIDRef<BTreeNode<OID3,OID,0>>>", Form::builder},
    {"StreamableVector<OID>", Form::builder},
    {"SIntervalSet<unsigned int>", Form::builder},
    {"StreamableOrderedVector<VolumeRootEntry>", Form::builder},
    {"StreamableOrderedVector<OID>", Form::builder},
    {"StreamableOrderedVector<JtOIDiRef>", Form::builder},
    {"StreamableVector<JtOIDiRef>", Form::builder},
    {"StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>", Form::builder},
    {"BTreeNode<OID,JtOIDiRef,0>", Form::builder},
    {"BTree<OID,JtOIDiRef,0>", Form::builder},
    {"PS<IndexKey>", Form::builder},
    {"POS<IndexKey>", Form::builder},
};

// Walks the whole factory and counts instead of stopping at the first match, so that a name
// entered twice gives 2 and not just "found".
unsigned int entriesNamed(const char* name) {
  unsigned int count = 0;
  for (ClassFactoryIter it(*ClassFactory::theClassFactory()); *it; ++it) {
    if ((*it)->name() == name) ++count;
  }
  return count;
}

// Looks up each name, compares its reference with the OID generated from the name, then calls
// build() for both forms, because a null result is itself the expected answer for an image entry.
TEST(KBClasses, EveryClassIsRegisteredInItsFormUnderItsName) {
  ClassFactory& factory = *ClassFactory::theClassFactory();
  for (const Registration& registration : kRegistrations) {
    // Cleared for each entry: the builder branch expects a null image, and a pointer left over
    // from an earlier image entry would spoil that check.
    void* image = nullptr;
    unsigned int size = 0;
    const JtOIDRefBase& ref = factory.findWellKnownMeta(registration.name, &image, &size);
    ASSERT_TRUE(ref.valid()) << registration.name;
    EXPECT_TRUE(ref.oid() == genWellKnownOid(String(registration.name))) << registration.name;
    EXPECT_EQ(entriesNamed(registration.name), 1u) << registration.name;
    JtStreamable* built = factory.build(ref.oid());
    if (registration.form == Form::image) {
      EXPECT_NE(image, nullptr) << registration.name;
      EXPECT_GT(size, 0u) << registration.name;
      EXPECT_EQ(built, nullptr) << registration.name;
      // An image class must also be known to the class descriptions under the same name, as its
      // blank is stored through one.
      EXPECT_TRUE(JtClassDescriptions::theDescriptions().metaRef(String(registration.name)).valid())
          << registration.name;
    } else {
      EXPECT_EQ(image, nullptr) << registration.name;
      ASSERT_NE(built, nullptr) << registration.name;
      EXPECT_STREQ(built->className(), registration.name);
    }
    // The test owns what build() returns. For image entries the pointer is null and the delete
    // does nothing.
    delete built;
  }
}

TEST(KBClasses, ClassNamesAndWellKnownReferences) {
  JtConcept concept;
  EXPECT_STREQ(concept.className(), "JtConcept");
  // A concept object reports no known meta, even though its class is registered: the well-known
  // reference is reached through the static registrar reg_, as the next line shows. A tree object,
  // by contrast, returns the same reference as its class.
  EXPECT_FALSE(concept.knownMeta().valid());
  EXPECT_TRUE(JtConcept::reg_.ref().oid() == genWellKnownOid(String("JtConcept")));
  JtConnectionTree tree;
  EXPECT_STREQ(tree.className(), "BTree<OID2,OID,1>");
  EXPECT_TRUE(tree.knownMeta() == JtConnectionTree::classKnownMeta());
  EXPECT_TRUE(JtConnectionTree::classKnownMeta().oid() == genWellKnownOid(String("BTree<OID2,OID,1>")));
  JtObjectMapTree::Node::Children children;
  EXPECT_STREQ(children.className(), "StreamableVector<JtOIDRef<BTreeNode<OID3,OID,0>>>");
  // The wrapper and the value it points at are separate classes. The argument 2.5 is a double, so
  // the wrapper holds a JtKBConstValueDouble while its own name stays JtKBConstValue.
  JtKBConstValue constant(2.5);
  EXPECT_STREQ(constant.className(), "JtKBConstValue");
  EXPECT_STREQ(constant.value()->className(), "JtKBConstValueDouble");
}

TEST(KBClasses, ANameRegisteredAgainKeepsItsFirstEntry) {
  const JtOIDRefBase& before = StreamableOrderedVector<OID>::classKnownMeta();
  // The second registration passes the builder of a different class on purpose. Had it replaced
  // the first entry, the object built below would call itself "BTree<OID2,OID,1>"; had it been
  // added beside it, the count would be 2.
  StreamableRegistrar again(String("StreamableOrderedVector<OID>"), JtConnectionTree::builderFn, nullptr, 0);
  EXPECT_TRUE(again.ref() == before);
  EXPECT_EQ(entriesNamed("StreamableOrderedVector<OID>"), 1u);
  JtStreamable* built = ClassFactory::theClassFactory()->build(before.oid());
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->className(), "StreamableOrderedVector<OID>");
  delete built;
}

TEST(KBClasses, TheBlankConceptImageHasNoTopNoOrderNoFlagsAndNoLabel) {
  void* image = nullptr;
  unsigned int size = 0;
  ClassFactory::theClassFactory()->findWellKnownMeta("JtConcept", &image, &size);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(size, sizeof(JtConcept));
  // The image is read in place as a concept, without running a constructor, so the accessors below
  // see exactly the bytes that a new concept would start from.
  const JtConcept* blank = static_cast<const JtConcept*>(image);
  EXPECT_FALSE(blank->top().valid());
  EXPECT_EQ(blank->order(), 0u);
  EXPECT_EQ(blank->flags(), 0u);
  EXPECT_EQ(blank->label(), nullptr);
  EXPECT_FALSE(blank->self().valid());
}

// Compares the hand-described field layouts with those of the compiled classes. A field added,
// removed or moved in one of these classes must be matched in its description, or check() fails
// here.
TEST(KBClasses, DescribedLayoutsAgreeWithTheCompiler) {
  StoreTest::LogCapture log;
  JtClassDescriptions& descriptions = JtClassDescriptions::theDescriptions();
  for (const char* name : {"Label", "BTree<OID2,OID,1>", "BTree<OID3,OID,0>", "JtConcept", "JtKBConstValueBase",
                           "JtKBConstValueInt", "JtKBConstValueFloat", "JtKBConstValueDouble",
                           "JtKBConstValueString", "JtKBConstValue", "JtKB"}) {
    const JtClassDescription* table = descriptions.tableOf(String(name));
    ASSERT_NE(table, nullptr) << name;
    EXPECT_TRUE(descriptions.check(*table)) << name;
  }
  // The message indexes lines[0] although the vector is normally empty; gtest evaluates the
  // streamed part only when the expectation fails, and then there is at least one line.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  // The tree's order is described right behind its top reference.
  JtConnectionTree tree(1234u);
  uint32_t order = 0;
  // Reads the order through the described offset, not through the accessor. The value 1234 is
  // unlikely to turn up by chance, so a wrong offset shows at once; memcpy copies the bytes
  // without relying on alignment.
  memcpy(&order, reinterpret_cast<const char*>(&tree) + descriptions.tableOf(String("BTree<OID2,OID,1>"))->fields[1].offset,
         sizeof order);
  EXPECT_EQ(order, 1234u);
}

TEST(KBClasses, AFreshVolumeReceivesTheDescriptionsItIsAskedFor) {
  StoreTest::LogCapture log;
  StoreTest::TempFolder folder;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // Only the top bit of the result counts as failure here; a result with other bits set still
  // passes.
  ASSERT_EQ(state.attachVol(folder.file("fresh.j").c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  OIDIndex& index = *volume->index();
  EXPECT_FALSE(index.findClassByName(String("JtKB")).valid());
  // The description is absent from the fresh volume until this call puts it there. The reference
  // returned is the volume's own entry, found by name in its index, and not the process's
  // description.
  const JtOIDRefBase kb = jtVolumeDescription(String("JtKB"), *volume);
  ASSERT_TRUE(kb.valid());
  EXPECT_TRUE(kb.oid() == index.findClassByName(String("JtKB")).oid());
  EXPECT_FALSE(jtIsProcessDescription(kb));

  // A constant's description brings along the embedded label and every kind its value may point at.
  EXPECT_TRUE(state.queryMetaObject("JtKBConstValue", &volume).valid());
  for (const char* name : {"JtKBConstValueBase", "JtKBConstValueInt", "JtKBConstValueFloat", "JtKBConstValueDouble",
                           "JtKBConstValueString", "Label"}) {
    const JtOIDRefBase stored = index.findClassByName(String(name));
    ASSERT_TRUE(stored.valid()) << name;
    // The stored descriptions carry the same OIDs as the process's own ones, so a reference by OID
    // means the same class in both.
    EXPECT_TRUE(stored.oid() == JtClassDescriptions::theDescriptions().metaRef(String(name)).oid()) << name;
  }
  // A second request is answered from the volume.
  unsigned int described = 0;
  // Counts the volume's meta objects before and after a repeated request; equal counts show that
  // the second request added nothing.
  for (JtMetaObjIter it(index); (*it).valid(); ++it) ++described;
  EXPECT_TRUE(state.queryMetaObject("JtKBConstValueInt", &volume) == index.findClassByName(String("JtKBConstValueInt")));
  unsigned int after = 0;
  for (JtMetaObjIter it(index); (*it).valid(); ++it) ++after;
  EXPECT_EQ(after, described);

  // Only writable volumes are given descriptions; unknown names get none.
  JtVolume* readOnly = nullptr;
  // Attached with flags 0 in place of kCreatable, which makes this the volume that must refuse
  // descriptions.
  ASSERT_EQ(state.attachVol(folder.file("other.j").c_str(), 4, 1, 0, &readOnly) & 0x80000000u, 0u);
  EXPECT_FALSE(jtVolumeDescription(String("JtKB"), *readOnly).valid());
  EXPECT_FALSE(state.queryMetaObject("JtKBConstValue", &readOnly).valid());
  EXPECT_FALSE(state.queryMetaObject("NoSuchClass", &volume).valid());
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  // The store state is shared by the whole process, so both volumes are detached before the test
  // ends and its folder goes out of scope.
  state.detatchVol(readOnly);
  state.detatchVol(volume);
}

TEST(KBClasses, TheLogCategoryIsTheDatabaseCategory) {
  EXPECT_STREQ(Utils::Log::theLog()->getCategory(jtKBLogCategoryIndex()), "database");
}

}  // namespace
