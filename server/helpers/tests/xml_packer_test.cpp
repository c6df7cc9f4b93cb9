// Writing JML documents: the order in which objects and what they refer to are written, each object once,
// the filter, references, creator packages and the file. A handler of the tests' own writes "Group"
// elements: the objects a group depends on first, then its element with a reference to each and a part.
#include <map>
#include <string>
#include <vector>

#include "jserver/concept.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_jml_support.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlTest::LogCapture;

// A container without elements closes itself, so this text differs from document() given no
// elements, which has separate opening and closing tags.
const char kEmptyDocument[] = "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\"/>\n";

class GroupWriter : public XmlTest::NamedHandler {
 public:
  GroupWriter() : NamedHandler("Group", 1, 0) {}

  // Each name is recorded on entry and its element added after the dependencies return, so handed
  // lists objects from the outside in while the document lists them from the inside out.
  int pack(JXmlPacker& packer, const J::Object& object) override {
    handed.push_back(static_cast<const char*>(object.name()));
    // Taken before the loop because handed.back() changes once a dependency is packed. Nested
    // packs may insert further names, but std::map keeps its entries in place, so the reference
    // stays good. A name without an entry gets an empty list.
    const std::vector<J::Object>& needed = dependencies[handed.back()];
    if (packer.packReferenced()) {
      for (const J::Object& dependency : needed) packer.pack(dependency);
    }
    if (!packer.shouldPack(object)) return 0;
    XmlWrap::XmlNode element = packer.addObjectElement(object, *this);
    // References are written whether or not the dependencies were packed, so an element can name
    // an object that the document doesn't contain.
    for (const J::Object& dependency : needed) packer.addReference(element, dependency, "dependsOn");
    packer.addPartElement(object, element, *this);
    return 0;
  }

  std::vector<std::string> handed;
  std::map<std::string, std::vector<J::Object>> dependencies;
};

class RefusingFilter : public JXmlPackerFilter {
 public:
  bool accept(const J::Object& object) override {
    asked.push_back(static_cast<const char*>(object.name()));
    return asked.back() != refused;
  }

  std::vector<std::string> asked;
  std::string refused;
};

class XmlPackerTest : public ::testing::Test {
 protected:
  XmlPackerTest() : registration_(writer()), packer_(JXmlPacker::create()) {
    // The handler is shared by the tests of this fixture, so what an earlier one recorded or set
    // up is cleared here.
    writer().handed.clear();
    writer().dependencies.clear();
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
  }
  // Runs before the members are destroyed, so the packer goes while the database and the
  // registration still exist.
  ~XmlPackerTest() override { delete packer_; }

  static GroupWriter& writer() {
    static GroupWriter handler;
    return handler;
  }

  J::Group group(const char* name) { return J::Group::create(name, database_); }

  // The document written so far.
  std::string written() {
    // The path is fixed, so a second call in the same test replaces the first text; the packer
    // keeps its elements in between.
    const std::string path = folder_.file("scene.jml");
    EXPECT_TRUE(packer_->writeFile(path.c_str()));
    return XmlTest::textOf(path);
  }

  // The element of the group named so, as the handler writes it.
  static std::string element(const char* name, const std::vector<const char*>& dependencies = {},
                             const char* attributes = "") {
    std::string text = std::string("  <Group name=\"") + name + "\" majorVer=\"1\" minorVer=\"0\"" + attributes + ">\n";
    for (const char* dependency : dependencies) {
      text += dependency ? std::string("    <dependsOn>\n      <name>") + dependency +
                               "</name>\n      <type>Group</type>\n    </dependsOn>\n"
                         : std::string("    <dependsOn>\n      <null/>\n    </dependsOn>\n");
    }
    return text + "    <Group majorVer=\"1\" minorVer=\"0\"/>\n  </Group>\n";
  }

  static std::string document(const std::string& elements) {
    return "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n" + elements + "</JObjects>\n";
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  XmlTest::ScopedHandler registration_;
  J::Database database_;
  JXmlPacker* packer_;
};

TEST_F(XmlPackerTest, ANewPackerWritesAnEmptyContainer) {
  EXPECT_TRUE(packer_->packReferenced());
  EXPECT_EQ(written(), kEmptyDocument);
  EXPECT_FALSE(packer_->writeFile(folder_.file("missing/scene.jml").c_str()));
}

TEST_F(XmlPackerTest, WhatAnObjectRefersToComesFirstAndEveryObjectOnce) {
  const J::Group crate = group("crate");
  const J::Group shelf = group("shelf");
  const J::Group hall = group("hall");
  // The three lists form a cycle. Packing hall leads to shelf, then crate, whose dependency hall
  // is already under way and isn't handed in again. So crate is written first, with a reference to
  // hall ahead of hall's own element, then shelf, then hall.
  writer().dependencies["hall"] = {shelf, crate, J::Group()};
  writer().dependencies["shelf"] = {crate};
  writer().dependencies["crate"] = {hall};
  packer_->pack(hall);
  packer_->pack(shelf);
  packer_->packGroup(crate);
  EXPECT_EQ(writer().handed, (std::vector<std::string>{"hall", "shelf", "crate"}));
  EXPECT_EQ(written(), document(element("crate", {"hall"}) + element("shelf", {"crate"}) +
                                element("hall", {"shelf", "crate", nullptr})));
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlPackerTest, WritingInBetweenAndElementsAddedOutsideAPackKeepTheOrderAndTheElements) {
  const J::Group crate = group("crate");
  const J::Group shelf = group("shelf");
  const J::Group hall = group("hall");
  packer_->pack(crate);
  EXPECT_EQ(written(), document(element("crate")));
  // Added without pack, so the handler's own pack doesn't run and the element has no part. It
  // takes its place after crate and before hall.
  XmlWrap::XmlNode held = packer_->addObjectElement(shelf, writer());
  packer_->pack(hall);
  // The node must still be usable after another object was packed; the value lands inside shelf,
  // not at the end of the document.
  held.addElement("late", 3u);
  EXPECT_EQ(written(), document(element("crate") +
                                "  <Group name=\"shelf\" majorVer=\"1\" minorVer=\"0\">\n    <late>3</late>\n"
                                "  </Group>\n" +
                                element("hall")));
}

TEST_F(XmlPackerTest, WithoutReferencedObjectsOnlyTheObjectsHandedInAreWritten) {
  const J::Group crate = group("crate");
  const J::Group hall = group("hall");
  writer().dependencies["hall"] = {crate};
  packer_->setPackReferenced(false);
  EXPECT_FALSE(packer_->packReferenced());
  packer_->pack(hall);
  EXPECT_EQ(written(), document(element("hall", {"crate"})));
}

TEST_F(XmlPackerTest, PackPassesOverObjectsWithoutAHandlerANameOrAStore) {
  const J::Group hall = group("hall");
  packer_->pack(J::Concept(hall));
  packer_->pack(J::Object());
  packer_->packZone(J::Zone());
  // This one has a registered handler, so it is the empty name that stops it.
  packer_->pack(J::Group::create("", database_));
  EXPECT_TRUE(writer().handed.empty());
  EXPECT_EQ(written(), kEmptyDocument);
}

TEST_F(XmlPackerTest, ARefusedObjectGetsNoElementButItsDependenciesDo) {
  const J::Group crate = group("crate");
  const J::Group hall = group("hall");
  writer().dependencies["hall"] = {crate};
  RefusingFilter filter;
  filter.refused = "hall";
  packer_->setFilter(&filter);
  packer_->pack(hall);
  packer_->pack(hall);
  // Crate is asked about first because the handler packs it before calling shouldPack for hall.
  // The second pack of hall adds no question: a refusal also settles the object.
  EXPECT_EQ(filter.asked, (std::vector<std::string>{"crate", "hall"}));
  EXPECT_EQ(written(), document(element("crate")));
}

TEST_F(XmlPackerTest, AnInvalidObjectGetsNoElement) {
  packer_->packGroup(J::Group());
  XmlWrap::XmlNode element = packer_->addObjectElement(J::Object(), writer());
  EXPECT_FALSE(element.valid());
  EXPECT_EQ(log_.errors->lines, (std::vector<std::string>{"error|xml|Invalid object"}));
  EXPECT_EQ(written(), kEmptyDocument);
}

TEST_F(XmlPackerTest, ObjectsReadBackNameTheirCreatorPackage) {
  const std::string source = folder_.file("source.jml");
  // Only crate states its creator package; hall shows what an object read without one is given.
  XmlTest::writeText(source, document("<Group name=\"crate\" creatorPackage=\"Exporter\"/><Group name=\"hall\"/>"));
  struct GroupMaker : XmlTest::NamedHandler {
    GroupMaker() : NamedHandler("Group", 1, 0) {}
    int unpack(JXmlUnpacker&, J::Object& object, const J::Database& database, XmlWrap::XmlNode&, const char* name,
               unsigned int, unsigned int) override {
      object = J::Group::create(name, database);
      return 0;
    }
  } maker;
  {
    // Takes the place of writer() under the name Group during the reading only. The packing below
    // relies on writer() being back, as the expected elements carry its part.
    XmlTest::ScopedHandler making(maker);
    JXmlUnpacker* unpacker = JXmlUnpacker::create(source.c_str());
    ASSERT_NE(unpacker, nullptr);
    unpacker->unpack();
    delete unpacker;
  }
  delete packer_;
  packer_ = JXmlPacker::create();
  packer_->pack(J::Group::find("crate"));
  packer_->pack(J::Group::find("hall"));
  // Here hall gets the unpacker's name as its creator, whereas groups that the other tests create
  // directly are written without the attribute.
  EXPECT_EQ(written(), document(element("crate", {}, " creatorPackage=\"Exporter\"") +
                                element("hall", {}, " creatorPackage=\"JXmlUnpacker\"")));
}

}  // namespace
