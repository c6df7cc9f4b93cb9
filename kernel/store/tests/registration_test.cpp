/*
 * Checks the names under which classes register: how a run-time type name is normalized, that a
 * class's meta record carries the OID derived from its name, and what builders and repeated
 * registrations give. A template shaped like the store's own supplies a type name with nested
 * arguments and a bool, and its static registrar passes that name and the builder to
 * StreamableRegistrar. The tests then compare the name, the OID from genWellKnownOid and the
 * objects that the builders or the class factory return.
 */
#include "jkstore/class_registrar.h"

#include <gtest/gtest.h>

#include <string>

#include "jkstore/class_factory.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "store_test_support.h"

// Shapes of the store's template classes, outside any namespace, so that their run-time names take the
// form the store's own classes will have.
struct RegistrationShapeKey {};
template <class T>
struct RegistrationShapePos {};
template <class K, class V, bool multi>
class RegistrationShapeTree : public JtStorable<RegistrationShapeTree<K, V, multi>> {
 public:
  JT_STREAMABLE_MEMBERS(RegistrationShapeTree)

  explicit RegistrationShapeTree(JtRegBlank* blank) : JtStorable<RegistrationShapeTree>(blank) {}
};

template <class K, class V, bool multi>
RegistrationShapeTree<K, V, multi>::RegMan::RegMan()
    : StreamableRegistrar(RegistrationShapeTree::thisClassName(), RegistrationShapeTree::builderFn, nullptr, 0) {}

// Constructing this static object is what registers an instantiation; as a member of a class
// template it is instantiated only for types whose code refers to it.
template <class K, class V, bool multi>
typename RegistrationShapeTree<K, V, multi>::RegMan RegistrationShapeTree<K, V, multi>::reg_;

template <class K, class V, bool multi>
JtStreamable* RegistrationShapeTree<K, V, multi>::builderFn() {
  // The typed null pointer selects the blank constructor, so the built object has no OID of its
  // own.
  return new RegistrationShapeTree(static_cast<JtRegBlank*>(nullptr));
}

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using ShapeTree = RegistrationShapeTree<RegistrationShapePos<RegistrationShapeKey>, OID, false>;

TEST(NormalizeName, ReplacesInOrderOverTheWholeText) {
  // Replacement works on plain text, not on whole words, and heeds case: "Untrue" becomes "Un1"
  // and "falsetto" becomes "0tto", while "Falsetto" stays.
  const struct {
    const char* typeName;
    const char* normalized;
  } cases[] = {
      {"struct BTree<struct POS<struct IndexKey>,struct OID,0>", "BTree<POS<IndexKey>,OID,0>"},
      {"class Foo::Bar", "Foo_Bar"},
      {"struct A<struct B<int> >", "A<B<int>>"},
      {"struct X<true>", "X<1>"},
      {"BTree<OID, JtOIDiRef, false>", "BTree<OID,JtOIDiRef,0>"},
      {"struct Untrue", "Un1"},
      {"struct falsetto", "0tto"},
      {"struct Falsetto", "Falsetto"},
      {"StreamableVector<JtOIDRef<BTreeNode<OID, JtOIDiRef, false> > >",
       "StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>"},
      {"", ""},
  };
  for (const auto& entry : cases) EXPECT_STREQ(entry.normalized, normalizeName(entry.typeName)) << entry.typeName;
}

TEST(ClassNames, StoreClassesCarryTheirPersistentNames) {
  EXPECT_STREQ("OIDInfo", OIDInfo::thisClassName());
  OIDInfo record;
  EXPECT_STREQ("OIDInfo", record.className());
  EXPECT_TRUE(OIDInfo::classKnownMeta().oid() == genWellKnownOid("OIDInfo"));
  EXPECT_TRUE(record.knownMeta() == OIDInfo::classKnownMeta());
}

TEST(ClassNames, TemplateNamesAreNormalizedUnderThisCompiler) {
  EXPECT_STREQ("RegistrationShapeTree<RegistrationShapePos<RegistrationShapeKey>,OID,0>", ShapeTree::thisClassName());
  ShapeTree blank(static_cast<JtRegBlank*>(nullptr));
  EXPECT_STREQ(ShapeTree::thisClassName(), blank.className());
  EXPECT_TRUE(ShapeTree::classKnownMeta().oid() == genWellKnownOid(ShapeTree::thisClassName()));
}

TEST(ClassNames, StorableBuilderGivesAnObjectWithoutIdentity) {
  JtStreamable* built = ShapeTree::builderFn();
  // The type is asserted before the static_cast below relies on it.
  ASSERT_NE(nullptr, dynamic_cast<ShapeTree*>(built));
  EXPECT_TRUE(static_cast<ShapeTree*>(built)->oid() == OID::nullOID());
  delete built;
  JtStreamable* record = OIDInfo::builderFn();
  EXPECT_NE(nullptr, dynamic_cast<OIDInfo*>(record));
  delete record;
}

// The two builders differ in the last word of the OID they give, so a built object tells which of
// them made it.
JtStreamable* buildFirst() { return new OIDInfo(OID(1, 0x20000000u, 1)); }
JtStreamable* buildSecond() { return new OIDInfo(OID(1, 0x20000000u, 2)); }

TEST(Registration, SecondRegistrationKeepsTheFirst) {
  const String before = OIDInfo::thisClassName();
  StreamableRegistrar first("RegistrationTestClass", buildFirst, nullptr, 0);
  StreamableRegistrar second("RegistrationTestClass", buildSecond, nullptr, 0);
  EXPECT_TRUE(first.ref().valid());
  EXPECT_TRUE(first.ref() == second.ref());
  EXPECT_TRUE(first.ref().oid() == genWellKnownOid("RegistrationTestClass"));
  JtStreamable* built = ClassFactory::theClassFactory()->build(first.ref().oid());
  ASSERT_NE(nullptr, built);
  EXPECT_TRUE(static_cast<OIDInfo*>(built)->oid() == OID(1, 0x20000000u, 1));
  delete built;

  // Claims a name that a real class already holds: the registrar must resolve to that class's meta
  // record and leave its name as it was.
  StreamableRegistrar again(OIDInfo::thisClassName(), buildSecond, nullptr, 0);
  EXPECT_TRUE(again.ref() == OIDInfo::classKnownMeta());
  EXPECT_STREQ(before, OIDInfo::thisClassName());
}

}  // namespace
