// The registry of JML handlers, handler options, the Geom handler that serves only parts, and the version
// rule of elements.
#include "jserver/font.h"
#include "jserverhelpers/xml_document.h"
#include "xml_jml_support.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlTest::LogCapture;
using XmlTest::NamedHandler;

JXmlRegistrar* registrar() { return JXmlRegistrar::instance(); }

TEST(JXmlRegistrar, TheGeomHandlerIsRegisteredAtLoadAndNamesAreExact) {
  ASSERT_EQ(registrar(), JXmlRegistrar::instance());
  JXmlObjectHandler* geom = registrar()->handlerForTypeName("Geom");
  ASSERT_NE(geom, nullptr);
  EXPECT_EQ(std::string(geom->typeName()), "Geom");
  EXPECT_EQ(geom->majorVersion(), 1u);
  EXPECT_EQ(geom->minorVersion(), 1u);
  EXPECT_EQ(registrar()->handlerForTypeName("geom"), nullptr);
  EXPECT_EQ(registrar()->handlerForTypeName("Geom "), nullptr);
  EXPECT_EQ(registrar()->handlerForTypeName(""), nullptr);
  // A null name may be asked for and gets the same answer as an unknown one.
  EXPECT_EQ(registrar()->handlerForTypeName(nullptr), nullptr);
  EXPECT_EQ(registrar()->handlerForClassType(0), nullptr);
}

TEST(JXmlRegistrar, ALaterRegistrationReplacesTheEarlierOneForEveryLookUp) {
  // registerHandler takes a pointer, so the handlers are static and stay valid after the test
  // ends.
  static NamedHandler first("Zone", 1, 1);
  static NamedHandler second("Zone", 1, 1);
  XmlTest::ScopedHandler library(second);
  registrar()->registerHandler(&first);
  EXPECT_EQ(registrar()->handlerForTypeName("Zone"), &first);
  EXPECT_EQ(registrar()->handlerForTypeName("zone"), nullptr);
  registrar()->registerHandler(&second);
  // A null handler is ignored and doesn't displace second.
  registrar()->registerHandler(nullptr);
  EXPECT_EQ(registrar()->handlerForTypeName("Zone"), &second);
  // Replacing a handler also changes the look-up by class type; a type without a handler, such as
  // Font here, gives null.
  EXPECT_EQ(registrar()->handlerForClassType(J::Zone::classType()), &second);
  EXPECT_EQ(registrar()->handlerForClassType(J::Font::classType()), nullptr);
}

TEST(JXmlObjectHandler, OptionsAreKeptPerHandlerAndOnOnlyForExactlyYes) {
  static NamedHandler group("Group", 1, 0);
  XmlTest::ScopedHandler registration(group);
  Utils::String value("untouched");
  // An option that was not set gives false and leaves the output as it was, unlike one set to an
  // empty text, which gives true in the loop below.
  EXPECT_FALSE(group.option("PackParents", value));
  EXPECT_EQ(std::string(value), "untouched");
  // Looks the handler up by type name, so it needs the registration above; an unknown name simply
  // counts as off.
  EXPECT_FALSE(handlerOptionIsYes("Group", "PackParents"));
  for (const char* off : {"Yes", "yes ", "YES", "", "no", "true"}) {
    SCOPED_TRACE(off);
    group.setOption("PackParents", off);
    EXPECT_TRUE(group.option("PackParents", value));
    EXPECT_EQ(std::string(value), off);
    EXPECT_FALSE(handlerOptionIsYes("Group", "PackParents"));
  }
  group.setOption("PackParents", "yes");
  EXPECT_TRUE(handlerOptionIsYes("Group", "PackParents"));
  EXPECT_FALSE(handlerOptionIsYes("Group", "PackZoneParents"));
  EXPECT_FALSE(handlerOptionIsYes("Nothing", "PackParents"));
  // Options belong to one handler: Geom knows nothing of what was set on group.
  EXPECT_FALSE(registrar()->handlerForTypeName("Geom")->option("PackParents", value));
}

TEST(GeomHandler, ObjectElementsOfItsOwnAreRefusedWithTheGenericFailure) {
  LogCapture log;
  JXmlObjectHandler* geom = registrar()->handlerForTypeName("Geom");
  ASSERT_NE(geom, nullptr);
  XmlTest::LocatingUnpacker unpacker;
  XmlTest::RecordingPacker packer;
  J::Object object;
  XmlWrap::XmlNode element;
  // The version handed in is the handler's own 1.1, so it isn't the version that causes the
  // refusal.
  EXPECT_EQ(static_cast<unsigned int>(geom->unpack(unpacker, object, J::Database(), element, "g", 1, 1)),
            0x80000000u);
  EXPECT_TRUE(log.errorMentions("Can't unpack Geom"));
  EXPECT_EQ(Utils::lastError(), 0x80000000u);
  // Without this, the second lastError check could pass on the error left by unpack.
  Utils::clearError();
  EXPECT_EQ(static_cast<unsigned int>(geom->pack(packer, object)), 0x80000000u);
  EXPECT_TRUE(log.errorMentions("Can't pack Geom"));
  EXPECT_EQ(Utils::lastError(), 0x80000000u);
  EXPECT_TRUE(packer.calls.empty());
}

TEST(JmlVersionRule, HigherMajorVersionsAreRefusedAndHigherMinorVersionsWarned) {
  // A null version leaves the attribute out; a null message means that nothing is logged at that
  // level.
  struct Case {
    const char* major;
    const char* minor;
    bool accepted;
    unsigned int readMajor, readMinor;
    const char* error;
    const char* warning;
  };
  // The handler is at 1.3. A missing attribute is read as 0 and switches the comparison off, so 2
  // without a minor version is accepted while 2.0 is refused. With both given, 1.3 and 1.0 pass
  // silently and 1.4 passes with a warning.
  const Case cases[] = {
      {nullptr, nullptr, true, 0, 0, nullptr, nullptr},
      {"2", nullptr, true, 2, 0, nullptr, nullptr},
      {nullptr, "9", true, 0, 9, nullptr, nullptr},
      {"1", "3", true, 1, 3, nullptr, nullptr},
      {"1", "0", true, 1, 0, nullptr, nullptr},
      {"1", "4", true, 1, 4, nullptr, "Loss of information unpacking object Environment version 1.4"},
      {"2", "0", false, 2, 0, "Can't unpack object Environment bad version 2.0", nullptr},
  };
  static NamedHandler environment("Environment", 1, 3);
  XmlWrap::XmlJObjectsDocument document = XmlWrap::XmlJObjectsDocument::create();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.major ? c.major : "-") + "." + (c.minor ? c.minor : "-"));
    // A new capture for each case keeps the line counts below to that case.
    LogCapture log;
    XmlWrap::XmlNode element = document.docRoot().addElement("Environment");
    if (c.major) element.addAttr("majorVer", c.major);
    if (c.minor) element.addAttr("minorVer", c.minor);
    // Start values that no case expects, so both outputs are seen to be written, even when the
    // element is refused.
    unsigned int major = 77, minor = 77;
    EXPECT_EQ(checkElementVersion(element, environment, major, minor), c.accepted);
    EXPECT_EQ(major, c.readMajor);
    EXPECT_EQ(minor, c.readMinor);
    EXPECT_EQ(log.errors->lines.size(), c.error ? 1u : 0u);
    EXPECT_EQ(log.warnings->lines.size(), c.warning ? 1u : 0u);
    EXPECT_TRUE(!c.error || log.errorMentions(c.error));
    EXPECT_TRUE(!c.warning || log.warningMentions(c.warning));
  }
  document.deleteContent();
}

}  // namespace
