// The Instance and Geom parts: flags read into two masks and applied only where they differ, part versions,
// references resolved through the unpacker, the parts written through the packer, and what an instance
// packs before its own element.
#include <array>

#include "jkstore/store_state.h"
#include "jkworld/light.h"
#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_parts.h"
#include "xml_jml_support.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlTest::LogCapture;
using XmlWrap::XmlNode;

// An instance or geometry handle with the run time's flag accessors, recording the setters called.
class FlaggedObject : public J::Object {
 public:
// Expands to a getter and a setter that records its call under the getter's name, so
// setDisabled(false) adds "disabled-" to sets.
#define FLAG(getter, setter, index)                    \
  bool getter() const { return flags[index]; }         \
  void setter(bool on) {                               \
    flags[index] = on;                                 \
    sets.push_back(std::string(#getter) + (on ? "+" : "-")); \
  }
  // The indexes follow the order in which the flags are applied and written, so the arrays in the
  // tests read in that order.
  FLAG(visible, setVisible, 0)
  FLAG(intersectable, setIntersectable, 1)
  FLAG(collidee, setCollidee, 2)
  FLAG(collider, setCollider, 3)
  FLAG(boundsEvent, setBoundsEvent, 4)
  FLAG(disabled, setDisabled, 5)
  FLAG(lightable, setLightable, 6)
#undef FLAG
  J::Group group() const { return group_; }
  J::Geom geom() const { return geom_; }

  std::array<bool, 7> flags{};
  std::vector<std::string> sets;
  J::Group group_;
  J::Geom geom_;
};

class XmlPartsTest : public ::testing::Test {
 protected:
  XmlPartsTest() : document_(XmlWrap::XmlJObjectsDocument::create()), root_(document_.docRoot()) {
    XmlTest::instanceHandler();
  }
  // folder_ is destroyed after this body, so the scene file is removed first. In tests that don't
  // call openScene, path_ is empty and there is no file to remove.
  ~XmlPartsTest() override {
    document_.deleteContent();
    unlink(path_.c_str());
  }

  // A database with the group "hall" and the light "lamp".
  void openScene() {
    path_ = folder_.file("scene.j");
    database_ = J::Database::open(path_.c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    hall_ = J::Group::create("hall", database_);
    // The light is built at the store level: it is interned in volume 1, then named, and the name
    // is what J::Light::find needs to return a handle to it.
    JtProtector<JtLight> light(new JtLight);
    ASSERT_TRUE(JtStoreState::theStoreState().intern(light->JtStorableBase::self(),
                                                     JtStoreState::theStoreState().findVolume(1)));
    ASSERT_TRUE(light->name("lamp"));
    lamp_ = J::Light::find("lamp");
    ASSERT_TRUE(hall_.valid() && lamp_.valid());
  }

  // A null version argument leaves its attribute out altogether, giving a part without that
  // version number.
  XmlNode element(const char* name, const char* major, const char* minor) {
    XmlNode made = root_.addElement(name);
    if (major) made.addAttr("majorVer", major);
    if (minor) made.addAttr("minorVer", minor);
    return made;
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  // Must be declared before root_, since members are initialised in declaration order and root_ is
  // taken from the document.
  XmlWrap::XmlJObjectsDocument document_;
  XmlNode root_;
  std::string path_;
  J::Database database_;
  J::Group hall_;
  J::Light lamp_;
  XmlTest::LocatingUnpacker unpacker_;
  XmlTest::RecordingPacker packer_;
};

TEST_F(XmlPartsTest, FlagsComeFromASparseSetIntoTwoMasksInDocumentOrder) {
  XmlNode part = element("Geom", "1", "1");
  part.addElement("collider", true);
  part.addElement("visible", true);
  part.addElement("name", "ignored");
  // Capitalised, this doesn't count as true: lightable is marked present with its value off.
  part.addElement("lightable", "True");
  // Repeats the earlier visible element. The later one wins: the present bit stays and the value
  // bit is cleared.
  part.addElement("visible", false);
  PartFlags flags;
  ASSERT_EQ(readGeomPart(unpacker_, part, flags), 0);
  EXPECT_EQ(flags.present, PartFlags::kCollider | PartFlags::kVisible | PartFlags::kLightable);
  EXPECT_EQ(flags.values, PartFlags::kCollider);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlPartsTest, FlagsAreAppliedOnlyWhereTheyDifferInTheFixedOrder) {
  PartFlags flags;
  flags.present = PartFlags::kLightable | PartFlags::kVisible | PartFlags::kDisabled | PartFlags::kCollidee;
  flags.values = PartFlags::kLightable | PartFlags::kVisible;
  FlaggedObject object;
  // Visible is already on and collidee already off, so neither setter is called. Disabled is on
  // but wanted off, lightable off but wanted on: two calls, in the order of the flags rather than
  // that of the mask expression above.
  object.flags = {true, false, false, false, false, true, false};
  applyPartFlags(flags, object);
  EXPECT_EQ(object.sets, (std::vector<std::string>{"disabled-", "lightable+"}));
  EXPECT_EQ(object.flags, (std::array<bool, 7>{true, false, false, false, false, false, true}));
  object.sets.clear();
  applyPartFlags(flags, object);
  EXPECT_TRUE(object.sets.empty());
  // Marks seven flags as given, with each wanted off; only the two still on, visible and
  // lightable, are touched.
  flags.present = 0x7F;
  flags.values = 0;
  applyPartFlags(flags, object);
  EXPECT_EQ(object.sets, (std::vector<std::string>{"visible-", "lightable-"}));
}

TEST_F(XmlPartsTest, TheInstancePartResolvesItsReferencesAndReadsItsFlags) {
  openScene();
  XmlNode part = element("Instance", nullptr, nullptr);
  addReferenceElement(part, "groupRef", "hall", "Group");
  addReferenceElement(part, "geomRef", "lamp", "Light");
  part.addElement("disabled", true);
  J::Group group;
  J::Geom geom;
  Utils::String geomType;
  PartFlags flags;
  ASSERT_EQ(readInstancePart(unpacker_, part, group, geom, geomType, flags), 0);
  EXPECT_TRUE(group == hall_);
  EXPECT_TRUE(geom == lamp_);
  // The type comes from the reference, so it names the actual kind of geometry, not Geom.
  EXPECT_EQ(std::string(geomType), "Light");
  EXPECT_EQ(flags.present, PartFlags::kDisabled);
  EXPECT_EQ(flags.values, PartFlags::kDisabled);

  // At this point group and geom still hold the results of the first read. A reference to a light
  // can't fill a group and a null reference names nothing, so both handles are reset, yet the part
  // counts as read: 0 is returned and no error logged.
  XmlNode crossed = element("Instance", "1", "2");
  addReferenceElement(crossed, "groupRef", "lamp", "Light");
  addNullReferenceElement(crossed, "geomRef");
  ASSERT_EQ(readInstancePart(unpacker_, crossed, group, geom, geomType, flags), 0);
  EXPECT_FALSE(group.valid());
  EXPECT_FALSE(geom.valid());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlPartsTest, APartOfAVersionThatCannotBeReadFailsWithItsMessageAndCode) {
  struct Case {
    const char* type;
    const char* major;
    const char* minor;
    const char* versionError;
    const char* partError;
  };
  const Case cases[] = {
      {"Instance", "2", "0", "Can't unpack object Instance bad version 2.0", "Bad InstanceBase version"},
      {"Geom", "3", "1", "Can't unpack object Geom bad version 3.1", "Bad GeomBase version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    log_.clear();
    // Cleared so that the code checked below can't be left over from the previous case.
    Utils::clearError();
    XmlNode part = element(c.type, c.major, c.minor);
    // With the version refused, this flag must not reach the masks: present stays 0.
    part.addElement("visible", true);
    J::Group group;
    J::Geom geom;
    Utils::String geomType;
    PartFlags flags;
    const int result = std::string(c.type) == "Geom" ? readGeomPart(unpacker_, part, flags)
                                                     : readInstancePart(unpacker_, part, group, geom, geomType, flags);
    EXPECT_EQ(static_cast<unsigned int>(result), 0x80040504u);
    EXPECT_EQ(Utils::lastError(), 0x80040504u);
    ASSERT_GE(log_.errors->lines.size(), 2u);
    EXPECT_NE(log_.errors->lines.front().find(c.versionError), std::string::npos);
    EXPECT_TRUE(log_.errorMentions(c.partError));
    EXPECT_EQ(flags.present, 0);
  }
  log_.clear();
  PartFlags flags;
  // One minor version above the 1.1 of the Geom handler: still read, with a warning only.
  EXPECT_EQ(readGeomPart(unpacker_, element("Geom", "1", "2"), flags), 0);
  EXPECT_TRUE(log_.warningMentions("Loss of information unpacking object Geom version 1.2"));
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlPartsTest, PartsAreWrittenWithReferencesAndFlagsInOrder) {
  openScene();
  FlaggedObject instance;
  instance.group_ = hall_;
  instance.flags = {true, false, true, false, false, true, false};
  // addInstancePart fills the element it is given and sets no version; the nested variant below
  // adds an Instance child with version 1.2. The seven flags are written even when off, though
  // reading accepts a sparse set.
  XmlNode direct = root_.addElement("Instance");
  addInstancePart(packer_, instance, direct);
  const std::string flags =
      "<visible>true</visible><intersectable>false</intersectable><collidee>true</collidee>"
      "<collider>false</collider><boundsEvent>false</boundsEvent><disabled>true</disabled>"
      "<lightable>false</lightable>";
  EXPECT_EQ(XmlTest::xmlOf(direct), "<Instance><groupRef><name>hall</name><type>Group</type></groupRef>"
                                    "<geomRef><null/></geomRef>" + flags + "</Instance>");
  XmlNode camera = root_.addElement("Camera");
  addNestedInstancePart(packer_, instance, camera);
  EXPECT_EQ(XmlTest::xmlOf(camera), "<Camera><Instance majorVer=\"1\" minorVer=\"2\"><groupRef><name>hall</name>"
                                    "<type>Group</type></groupRef><geomRef><null/></geomRef>" + flags +
                                        "</Instance></Camera>");
  // The same object serves as geometry here, and its group and geometry references are left out of
  // a Geom part.
  XmlNode light = root_.addElement("Light");
  addGeomPart(packer_, instance, light);
  EXPECT_EQ(XmlTest::xmlOf(light), "<Light><Geom majorVer=\"1\" minorVer=\"1\">" + flags + "</Geom></Light>");
}

TEST_F(XmlPartsTest, AnInstancePacksItsGeometryWhenReferencedAndItsGroupOnlyWithPackParents) {
  openScene();
  FlaggedObject instance;
  instance.group_ = hall_;
  instance.geom_ = lamp_;
  // With a capital the option is not on, so only the geometry is packed.
  XmlTest::instanceHandler().setOption("PackParents", "Yes");
  packInstancePartDependencies(packer_, instance);
  EXPECT_EQ(packer_.calls, std::vector<std::string>{"pack lamp"});

  packer_.calls.clear();
  XmlTest::instanceHandler().setOption("PackParents", "yes");
  packInstancePartDependencies(packer_, instance);
  EXPECT_EQ(packer_.calls, (std::vector<std::string>{"pack lamp", "packGroup hall"}));

  packer_.calls.clear();
  // This switch governs the geometry alone; the group depends on PackParents, so it is still
  // packed.
  packer_.setPackReferenced(false);
  packInstancePartDependencies(packer_, instance);
  EXPECT_EQ(packer_.calls, std::vector<std::string>{"packGroup hall"});

  packer_.calls.clear();
  packer_.setPackReferenced(true);
  // Null group and geometry handles are skipped rather than passed to the packer.
  packInstancePartDependencies(packer_, FlaggedObject());
  EXPECT_TRUE(packer_.calls.empty());
  // The option lives on the shared handler and would otherwise carry over into later tests.
  XmlTest::instanceHandler().setOption("PackParents", "no");
}

}  // namespace
