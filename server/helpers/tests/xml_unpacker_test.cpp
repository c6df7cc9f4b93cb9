// Reading JML documents: which files make an unpacker, the messages of every element that cannot be read,
// references, the filter, where new objects go and the package that created them. A handler of the tests'
// own reads "Group" elements into groups.
#include <string>
#include <vector>

#include "jserver/concept.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_jml_support.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlTest::LogCapture;

// What the reader was handed for one element. "existed" tells that the unpacker had already found
// an object of that name, and "database" that it passed a valid database for a new one.
struct Visit {
  std::string name;
  bool existed;
  bool database;
  unsigned int majorVersion;
  unsigned int minorVersion;
};

// Reads a "Group" element into a group: "partnerRef" is resolved and kept, "fail" fails the element and
// "handBack" set to false hands no object back.
class GroupReader : public XmlTest::NamedHandler {
 public:
  GroupReader() : NamedHandler("Group", 1, 0) {}

  // Returns 0 for success; any other value makes the unpacker log the element as failed. An object
  // that comes in valid is an existing one and is kept. Otherwise a group is made in the given
  // database and handed back through "object".
  int unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database, XmlWrap::XmlNode& element,
             const char* name, unsigned int majorVersion, unsigned int minorVersion) override {
    // Recorded before the children are read, so an element that fails later still counts as a
    // visit.
    visits.push_back({name, object.valid(), database.valid(), majorVersion, minorVersion});
    for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
      const XmlWrap::XmlNode child = children.current();
      // Leaves before anything is made, so a failed element adds no group.
      if (child.getName() == "fail") return static_cast<int>(Utils::raiseError(kJmlObjectNotMade));
      // An unresolved reference is kept as an invalid object, so partners holds one entry per
      // partnerRef read and can be indexed in document order.
      if (child.getName() == "partnerRef") partners.push_back(unpacker.readReference(child));
    }
    // This comes after the loop so that references are resolved for existing groups too; a second
    // reading of the same document adds its partners again.
    if (object.valid()) return 0;
    const J::Group made = J::Group::create(name, database);
    // Reached, for instance, when the database was opened for reading only.
    if (!made.valid()) return static_cast<int>(Utils::raiseError(kJmlObjectNotMade));
    bool handBack = true;
    const XmlWrap::XmlNode handBackChild = element.findChildElement("handBack");
    if (handBackChild.valid()) handBackChild.getElement(handBack);
    // Without this assignment the group exists but the unpacker does not learn of it, and so
    // cannot relate it to a creator package.
    if (handBack) object = made;
    return 0;
  }

  std::vector<Visit> visits;
  std::vector<J::Object> partners;
};

class RecordingFilter : public JXmlUnpackerFilter {
 public:
  bool accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
              const Utils::String& creatorPackage, unsigned int majorVersion, unsigned int minorVersion) override {
    // One line per call, for example "Group old existing [Exporter] 1.0": type, name, whether the
    // object was found, the package in brackets and the version.
    accepted.push_back(std::string(typeName) + " " + static_cast<const char*>(name) + " " +
                       (existing.valid() ? "existing" : "new") + " [" + static_cast<const char*>(creatorPackage) +
                       "] " + std::to_string(majorVersion) + "." + std::to_string(minorVersion));
    return std::string(name) != refused;
  }
  // Stays invalid unless a test sets target. The calls are recorded to show which elements the
  // unpacker asks about.
  J::Database database(const Utils::String& typeName, const Utils::String& name) override {
    asked.push_back(std::string(typeName) + " " + static_cast<const char*>(name));
    return target;
  }

  std::vector<std::string> accepted;
  std::vector<std::string> asked;
  std::string refused;
  J::Database target;
};

class XmlUnpackerTest : public ::testing::Test {
 protected:
  // The registration holds for the life of the fixture, while the handler itself is one static
  // object. What earlier tests recorded in it must therefore be cleared here.
  XmlUnpackerTest() : registration_(reader()) {
    reader().visits.clear();
    reader().partners.clear();
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
  }

  static GroupReader& reader() {
    static GroupReader handler;
    return handler;
  }

  // An unpacker of a document whose root holds the text.
  JXmlUnpacker* unpackerOf(const std::string& objects) {
    const std::string path = folder_.file("scene.jml");
    XmlTest::writeText(path, "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">" + objects +
                                 "</JObjects>\n");
    return JXmlUnpacker::create(path.c_str());
  }

  // The filter remains the caller's: tests pass one from their own stack, and it must live until
  // this returns. The unpacker is deleted here, so it does not outlast the filter.
  void unpack(const std::string& objects, JXmlUnpackerFilter* filter = nullptr) {
    JXmlUnpacker* unpacker = unpackerOf(objects);
    ASSERT_NE(unpacker, nullptr);
    unpacker->setFilter(filter);
    unpacker->unpack();
    delete unpacker;
  }

  // The package is stored as a relation between three concepts: the object, _Tools_CreatorPackage
  // and the package's own concept. The query asks whether exactly that relation holds.
  static bool createdBy(const J::Object& object, const char* package) {
    return J::Query::affirm(J::Concept(object), J::Concept::find("_Tools_CreatorPackage"),
                            J::Concept::find(package));
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  XmlTest::ScopedHandler registration_;
  J::Database database_;
};

TEST_F(XmlUnpackerTest, OnlyReadableJmlFilesMakeAnUnpacker) {
  // A null content means that no file is written. In "broken-late.jml" the first group is complete
  // and the fault comes after it, which shows that the whole file is parsed before an unpacker is
  // made.
  const struct {
    const char* file;
    const char* content;
  } cases[] = {
      {"missing.jml", nullptr},
      {"broken.jml", "<JObjects majorVer=\"1\"><Group"},
      {"broken-late.jml", "<JObjects majorVer=\"1\"><Group name=\"early\"/><Group name=\"late\"></JObjects>"},
      {"other.jml", "<Scene majorVer=\"1\" minorVer=\"0\"/>"},
      {"later.jml", "<JObjects majorVer=\"2\" minorVer=\"0\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    log_.clear();
    const std::string path = folder_.file(c.file);
    if (c.content) XmlTest::writeText(path, c.content);
    EXPECT_EQ(JXmlUnpacker::create(path.c_str()), nullptr);
    EXPECT_TRUE(log_.errorMentions("Failed to read XML tree from file '" + path + "'"));
  }
  JXmlUnpacker* unpacker = unpackerOf("");
  ASSERT_NE(unpacker, nullptr);
  delete unpacker;
  // No element has been read at this point; the attribute's concept must be there once an unpacker
  // has been made.
  EXPECT_TRUE(J::Concept::find("_Tools_CreatorPackage").isa(J::Concept::find("_Tools_DesignAttribute")));
}

TEST_F(XmlUnpackerTest, EveryElementThatCannotBeReadIsLoggedAndTheNextOneIsStillRead) {
  struct Case {
    const char* element;
    const char* error;
    const char* warning;
  };
  // Type names are case-sensitive, so "group" finds no reader. An element called "comment" is an
  // ordinary element of unknown type and gets a warning, unlike a real XML comment, which is
  // passed over.
  const Case cases[] = {
      {"<Widget name=\"w\"/>", nullptr, "No registered unpacker for type 'Widget'"},
      {"<group name=\"g\"/>", nullptr, "No registered unpacker for type 'group'"},
      {"<!-- a note -->", nullptr, nullptr},
      {"<?note a processing instruction?>", nullptr, nullptr},
      {"<comment name=\"c\"/>", nullptr, "No registered unpacker for type 'comment'"},
      {"<Group majorVer=\"1\" minorVer=\"0\"/>", "Object of type 'Group' has no name", nullptr},
      {"<Group name=\"\"/>", "Object of type 'Group' has no name", nullptr},
      {"<Group name=\"later\" majorVer=\"2\" minorVer=\"0\"/>", "Bad version info for object 'later'", nullptr},
      {"<Group name=\"broken\" majorVer=\"1\" minorVer=\"0\"><fail/></Group>", "Failed to unpack object 'Group:broken'",
       nullptr},
      {"<Group name=\"newer\" majorVer=\"1\" minorVer=\"3\"/>", nullptr,
       "Loss of information unpacking object Group version 1.3"},
  };
  std::string document = "\n  ";
  for (unsigned int i = 0; i < std::size(cases); ++i) {
    document += cases[i].element;
    // A good group follows each case, numbered after it, so the check below can tell which case
    // would have stopped the reading.
    document += "\n  <Group name=\"next" + std::to_string(i) + "\" majorVer=\"1\" minorVer=\"0\"/>\n  ";
  }
  unpack(document);
  for (unsigned int i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].element);
    EXPECT_TRUE(J::Group::find(("next" + std::to_string(i)).c_str()).valid());
    if (cases[i].error) {
      EXPECT_TRUE(log_.errorMentions(cases[i].error));
    }
    if (cases[i].warning) {
      EXPECT_TRUE(log_.warningMentions(cases[i].warning));
    }
  }
  EXPECT_TRUE(log_.errorMentions("Can't unpack object Group bad version 2.0"));
  // The texts between the elements, comments and processing instructions are silent; each case logs its own
  // lines and nothing else.
  EXPECT_EQ(log_.errors->lines.size(), 6u);
  // Three unknown types, "Widget", "group" and "comment", and the newer minor version make four.
  // That last one is only a warning, and its group is still made; a newer major version is
  // refused.
  EXPECT_EQ(log_.warnings->lines.size(), 4u);
  EXPECT_FALSE(J::Group::find("later").valid());
  EXPECT_TRUE(J::Group::find("newer").valid());
  EXPECT_FALSE(J::Group::find("broken").valid());
}

TEST_F(XmlUnpackerTest, ReferencesResolveToEarlierObjectsOnly) {
  // "first" points ahead to an object not yet made, and "second" points back and is resolved. In
  // "third" the null element wins over the name beside it, without a warning. "fourth" has an
  // existing name but the wrong type.
  unpack(
      "<Group name=\"first\"><partnerRef><name>second</name><type>Group</type></partnerRef></Group>"
      "<Group name=\"second\"><partnerRef><name>first</name><type>Group</type></partnerRef></Group>"
      "<Group name=\"third\"><partnerRef><null/><name>first</name><type>Group</type></partnerRef></Group>"
      "<Group name=\"fourth\"><partnerRef><name>first</name><type>Zone</type></partnerRef></Group>");
  ASSERT_EQ(reader().partners.size(), 4u);
  EXPECT_FALSE(reader().partners[0].valid());
  EXPECT_TRUE(reader().partners[1] == J::Group::find("first"));
  EXPECT_FALSE(reader().partners[2].valid());
  EXPECT_FALSE(reader().partners[3].valid());
  EXPECT_EQ(log_.warnings->lines, (std::vector<std::string>{
                                      "warning|xml|Couldn't locate referenced object type 'Group', name 'second'",
                                      "warning|xml|Couldn't locate referenced object type 'Zone', name 'first'"}));
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlUnpackerTest, ObjectsAreFoundAgainWhateverTheirNameHolds) {
  const std::string document = "<Group name=\"cost$5\"/><Group name=\"plain\"/>"
                               "<Group name=\"link\"><partnerRef><name>cost$5</name><type>Group</type></partnerRef>"
                               "</Group>";
  unpack(document);
  unpack(document);
  ASSERT_EQ(reader().visits.size(), 6u);
  // Three elements read twice give six visits, so i and i + 3 are the same element in the first
  // and second reading.
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_FALSE(reader().visits[i].existed);
    EXPECT_TRUE(reader().visits[i + 3].existed) << reader().visits[i + 3].name;
  }
  EXPECT_TRUE(reader().partners.back() == J::Group::find("cost$5"));
  EXPECT_TRUE(log_.warnings->lines.empty());
}

TEST_F(XmlUnpackerTest, AnUnpackerReadsTheDocumentAgainAsItWasWhenItWasMade) {
  JXmlUnpacker* unpacker = unpackerOf("<Group name=\"first\"/><!-- between --><Group name=\"second\"/>");
  ASSERT_NE(unpacker, nullptr);
  unpacker->unpack();
  // The replacement is not even well-formed, as its root is never closed. If the second unpack()
  // went back to the file, it would fail or read "other" instead of the two groups again.
  XmlTest::writeText(folder_.file("scene.jml"), "<JObjects majorVer=\"1\" minorVer=\"0\"><Group name=\"other\"/>");
  unpacker->unpack();
  delete unpacker;
  ASSERT_EQ(reader().visits.size(), 4u);
  const std::vector<std::string> expected{"first", "second", "first", "second"};
  for (unsigned int i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reader().visits[i].name, expected[i]);
    EXPECT_EQ(reader().visits[i].existed, i >= 2);
  }
  EXPECT_FALSE(J::Group::find("other").valid());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlUnpackerTest, TheFilterChoosesTheElementsAndTheDatabaseOfNewObjectsOnly) {
  // Read without the filter, so "old" exists before the filtered reading and accounts for the
  // first of the three visits.
  unpack("<Group name=\"old\"/>");
  RecordingFilter filter;
  filter.refused = "skipped";
  filter.target = database_;
  unpack("<Group name=\"old\" majorVer=\"1\" minorVer=\"0\" creatorPackage=\"Exporter\"/>"
         "<Group name=\"skipped\" majorVer=\"1\" minorVer=\"0\"/>"
         "<Group name=\"fresh\"/>",
         &filter);
  // Attributes that are missing reach the filter as an empty package and version 0.0, and "fresh"
  // is still read without complaint.
  EXPECT_EQ(filter.accepted, (std::vector<std::string>{"Group old existing [Exporter] 1.0",
                                                       "Group skipped new [] 1.0", "Group fresh new [] 0.0"}));
  // "old" already exists and "skipped" was refused, so neither needs a database.
  EXPECT_EQ(filter.asked, (std::vector<std::string>{"Group fresh"}));
  EXPECT_FALSE(J::Group::find("skipped").valid());
  ASSERT_EQ(reader().visits.size(), 3u);
  // Visit 1 is "old" read again: an existing object comes with an invalid database, since nothing
  // is to be made.
  EXPECT_FALSE(reader().visits[1].database);
  EXPECT_TRUE(reader().visits[2].database);
  EXPECT_TRUE(log_.errors->lines.empty());
  EXPECT_TRUE(log_.warnings->lines.empty());
}

TEST_F(XmlUnpackerTest, NoObjectIsMadeInADatabaseOpenedForReading) {
  const std::string readOnlyPath = folder_.file("shelf.j");
  // This first opening only creates the file; the handle is dropped at once. The file must exist
  // before it can be opened for reading.
  J::Database::open(readOnlyPath.c_str(), J::Database::kReadModifyCreate);
  RecordingFilter filter;
  filter.target = J::Database::open(readOnlyPath.c_str(), J::Database::kRead);
  ASSERT_TRUE(filter.target.valid());
  unpack("<Group name=\"shelved\"/>", &filter);
  EXPECT_FALSE(J::Group::find("shelved").valid());
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'Group:shelved'"));
}

TEST_F(XmlUnpackerTest, NewObjectsAreRelatedToTheirCreatorPackageOnce) {
  unpack("<Group name=\"kept\"/>");
  J::Group kept = J::Group::find("kept");
  ASSERT_TRUE(createdBy(kept, "JXmlUnpacker"));
  // "kept" already has a package, and a different one in a later document must not replace or join
  // it. "exported" is new and takes the package named in its element, not the default
  // "JXmlUnpacker".
  unpack("<Group name=\"kept\" creatorPackage=\"Exporter\"/>"
         "<Group name=\"exported\" creatorPackage=\"Exporter\"/>"
         "<Group name=\"loose\"><handBack>false</handBack></Group>");
  EXPECT_TRUE(createdBy(kept, "JXmlUnpacker"));
  EXPECT_FALSE(createdBy(kept, "Exporter"));
  EXPECT_TRUE(createdBy(J::Group::find("exported"), "Exporter"));
  EXPECT_FALSE(createdBy(J::Group::find("exported"), "JXmlUnpacker"));
  const J::Group loose = J::Group::find("loose");
  ASSERT_TRUE(loose.valid());
  // The query leaves the package open, so it shows that "loose" is related to none, not merely
  // that a certain one is missing.
  EXPECT_FALSE(J::Query::create(J::Concept(loose), J::Concept::find("_Tools_CreatorPackage")).valid());
}

}  // namespace
