// Meta objects: fingerprints and meta OIDs, the atomic decision, alignment, virtual tables and destructors.
#include "jkstore/meta_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jdparser_test_support.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/field_info.h"
#include "jkstore/oid.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using JdpTest::describeClass;
using JdpTest::FieldEntry;

// The raw fingerprint joins the field codes, the full one puts the class name before them, and the
// meta OID is a hash of the full one. Describing the same fields again therefore gives a new
// object with the same OID.
TEST(JtMetaObject, FingerprintAndMetaOID) {
  JtMetaObject* pt = describeClass("Pt", nullptr, {{"x", "F", 0}, {"y", "F", 0}, {"z", "F", 0}});
  EXPECT_STREQ(pt->rawFingerprint(), "FFF");
  EXPECT_STREQ(pt->fingerprint(), "Pt_FFF");
  EXPECT_TRUE(pt->self().oid() == OID::hash("Pt_FFF", OID::kMetaSpace));
  EXPECT_TRUE(pt->self().oid().isMetaOID());
  EXPECT_EQ(pt->findAlignment(), 4u);
  pt->checkAtomic();
  EXPECT_TRUE(pt->atomic());
  EXPECT_FALSE(pt->nonAtomic());

  OID first = pt->self().oid();
  JtMetaObject* again = describeClass("Pt", nullptr, {{"x", "F", 0}, {"y", "F", 0}, {"z", "F", 0}});
  EXPECT_NE(again, pt);
  EXPECT_TRUE(again->self().oid() == first);
  // Turning z from F to D changes the hashed text from Pt_FFF to Pt_FFD, and so the OID.
  JtMetaObject* changed = describeClass("Pt", nullptr, {{"x", "F", 0}, {"y", "F", 0}, {"z", "D", 0}});
  EXPECT_FALSE(changed->self().oid() == first);
}

TEST(JtMetaObject, FingerprintsOfPointersReferencesAndPadding) {
  // Described first because the cases below name it. b sits at 0 and d at 8, so embedding it shows
  // the seven padding bytes as seven p codes. An inline array of two pointers gives two stars,
  // while the run of four bytes gives a single B.
  describeClass("JdmEight", nullptr, {{"b", "B", 0}, {"d", "D", 0}});
  const struct {
    const char* name;
    std::vector<FieldEntry> fields;
    const char* fingerprint;
  } kCases[] = {
      {"JdmPointer", {{"i", "I", 0}, {"p", "*I", 0}}, "I*"},
      {"JdmRefs", {{"r", "@2LJdmEight;", 0}, {"a", "[2*B", 0}}, "&**"},
      {"JdmEmbeds", {{"e", "LJdmEight;", 0}, {"i", "I", 0}}, "pppppppBDI"},
      {"JdmBytes", {{"tag", "[4B", 0}, {"i", "I", 0}}, "BI"},
  };
  for (const auto& entry : kCases) {
    JtMetaObject* meta = describeClass(entry.name, nullptr, entry.fields);
    EXPECT_STREQ(meta->rawFingerprint(), entry.fingerprint) << entry.name;
  }
  JtMetaObject* box = describeClass("JdmBox", nullptr, {{"value", "I", 0}});
  // With a signature property the class counts as a template, and its fingerprint is the bare name
  // without field codes.
  box->setProperty("signature", String("<class T>"), box);
  EXPECT_TRUE(box->isTemplate());
  EXPECT_STREQ(box->fingerprint(), "JdmBox");
}

// A class is atomic when its fields fill it without gaps. JdaMixed packs to offsets 0, 1, 2, 4 and
// 8 and ends at 16. JdaSkips has a gap of 7 bytes after b, and JdaTail has 12 bytes of fields in a
// size of 16.
TEST(JtMetaObject, AtomicDecisions) {
  const struct {
    const char* name;
    const char* parents;
    std::vector<FieldEntry> fields;
    bool atomic;
  } kCases[] = {
      {"JdaFloats", nullptr, {{"x", "F", 0}, {"y", "F", 0}}, true},
      {"JdaMixed", nullptr, {{"a", "B", 0}, {"b", "B", 0}, {"s", "S", 0}, {"i", "I", 0}, {"d", "D", 0}}, true},
      {"JdaIntArray", nullptr, {{"v", "[3I", 0}}, true},
      {"JdaPointer", nullptr, {{"i", "I", 0}, {"p", "*I", 0}}, false},
      {"JdaSkips", nullptr, {{"b", "B", 0}, {"d", "D", 0}}, false},
      {"JdaTail", nullptr, {{"d", "D", 0}, {"i", "I", 0}}, false},
      // Classes whose flat walk would cover other bytes than their field walk.
      {"JdaByteRun", nullptr, {{"tag", "[4B", 0}, {"i", "I", 0}}, false},
      {"JdaTransient", nullptr, {{"cache", "I", FieldInfo::kTransient}, {"f", "F", 0}}, false},
      {"JdaCounted", nullptr, {{"n", "I", 0}, {"v", "[(n)I", 0}}, false},
      {"JdaStorable", "LJtStorable<JdaStorable>;", {{"i", "I", 0}}, false},
  };
  for (const auto& entry : kCases) {
    JtMetaObject* meta = describeClass(entry.name, entry.parents, entry.fields);
    meta->checkAtomic();
    EXPECT_EQ(meta->atomic(), entry.atomic) << entry.name;
    // Once checked, exactly one of the two answers holds.
    EXPECT_NE(meta->atomic(), meta->nonAtomic()) << entry.name;
  }
  JtMetaObject* walked = describeClass("JdaWalked", nullptr, {{"b", "B", 0}, {"d", "D", 0}});
  // Already decided without a call to checkAtomic in this test; the call below must then leave the
  // flags as they are.
  EXPECT_TRUE(walked->nonAtomic());
  EXPECT_STREQ(walked->rawFingerprint(), "BD");
  uint32_t flags = walked->flags();
  walked->checkAtomic();
  EXPECT_EQ(walked->flags(), flags);

  // A single float would be flat, but the virtual destructor brings a virtual table pointer that a
  // flat walk must not cover.
  JtMetaObject* virtualClass =
      describeClass("JdaVirtual", nullptr, {{"x", "F", 0}}, JtClassDescription::kVirtualDestructor);
  virtualClass->checkAtomic();
  EXPECT_TRUE(virtualClass->nonAtomic());
}

TEST(JtMetaObject, AlignmentVirtualTablesAndDestructors) {
  JtMetaObject* wide = describeClass("JdvWide", nullptr, {{"b", "B", 0}, {"k", "K", 0}});
  EXPECT_EQ(wide->findAlignment(), 8u);
  // A reference aligns to 4 even though the class it refers to aligns to 8.
  EXPECT_EQ(describeClass("JdvRefs", nullptr, {{"r", "@LJdvWide;", 0}})->findAlignment(), 4u);
  EXPECT_EQ(describeClass("JdvBytes", nullptr, {{"b", "[3B", 0}})->findAlignment(), 1u);

  JtMetaObject* owner = describeClass("JdvOwner", nullptr, {{"i", "I", 0}}, JtClassDescription::kVirtualDestructor);
  EXPECT_TRUE(owner->definesVTable());
  EXPECT_TRUE(owner->hasDestructor());
  JDParser canonical(owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(canonical.parse(), 0u);
  EXPECT_EQ(canonical.dataOffset(), 8u);
  JDParser host(owner, nullptr, nullptr, nullptr);
  // The default layout ends at 8. In the host layout the virtual table pointer takes 8 bytes and
  // the integer 4, and the 12 are rounded up to 16.
  host.layout(JDLayout::host);
  EXPECT_EQ(host.parse(), 0u);
  EXPECT_EQ(host.dataOffset(), 16u);

  // The destructor comes from the embedded field, so it counts for the class but not as declared
  // here, and the field's virtual table does not become the holder's own.
  JtMetaObject* holder = describeClass("JdvHolder", nullptr, {{"o", "LJdvOwner;", 0}});
  EXPECT_FALSE(holder->hasDestructorHere());
  EXPECT_TRUE(holder->hasDestructor());
  EXPECT_FALSE(holder->definesVTable());
  EXPECT_FALSE(wide->hasDestructor());

  // It has a virtual destructor like JdvOwner, but its storable parent already brings the virtual
  // table, so the class does not define one.
  JtMetaObject* stored =
      describeClass("JdvStored", "LJtStorable<JdvStored>;", {{"i", "I", 0}}, JtClassDescription::kVirtualDestructor);
  EXPECT_FALSE(stored->definesVTable());
}

}  // namespace
