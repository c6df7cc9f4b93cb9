// Helpers of the JML tests: a handler of any name and version, an unpacker and a packer that resolve and
// write references through the object locator and record what handlers ask of them.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/object_locator.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"

namespace XmlTest {

// Stands in where only a handler's name and versions matter: unpack() and pack() touch nothing and
// return 0. The name is kept as a pointer, not copied, so the string passed in must outlive the
// handler; a literal does.
class NamedHandler : public JServerHelpers::JXmlObjectHandlerImpl {
 public:
  NamedHandler(const char* name, unsigned int major, unsigned int minor) : name_(name), major_(major), minor_(minor) {}

  Utils::String typeName() const override { return name_; }
  unsigned int majorVersion() const override { return major_; }
  unsigned int minorVersion() const override { return minor_; }
  int unpack(JServerHelpers::JXmlUnpacker&, J::Object&, const J::Database&, XmlWrap::XmlNode&, const char*,
             unsigned int, unsigned int) override {
    return 0;
  }
  int pack(JServerHelpers::JXmlPacker&, const J::Object&) override { return 0; }

 private:
  const char* name_;
  unsigned int major_;
  unsigned int minor_;
};

// Files a handler of the test's own for as long as it lives, then files again what was there before.
class ScopedHandler {
 public:
  // The former handler is looked up in the initialiser, before the new one is filed; the other way
  // round the lookup could find the new one itself. The registrar is one shared instance and is
  // given the handler's address, so the handler must live at least as long as this object, and
  // code elsewhere sees the change too.
  explicit ScopedHandler(JServerHelpers::JXmlObjectHandler& handler)
      : previous_(JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(handler.typeName())) {
    JServerHelpers::JXmlRegistrar::instance()->registerHandler(&handler);
  }
  ~ScopedHandler() {
    if (previous_) JServerHelpers::JXmlRegistrar::instance()->registerHandler(previous_);
  }
  // A copy would file the former handler again at its own end, possibly while the original is
  // still meant to be in force.
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

 private:
  JServerHelpers::JXmlObjectHandler* previous_;
};

// The library's handler of instances, which the part helpers check versions against and read options from.
inline JServerHelpers::JXmlObjectHandler& instanceHandler() {
  // Needs a handler filed under "Instance" at the time of the call. While a ScopedHandler of that
  // name lives, its handler is the one returned.
  return *JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName("Instance");
}

// Only references and versions are handled, through the library's own helper functions; filter,
// unpack() and creator records do nothing. A handler under test can thus be called directly with
// an element.
class LocatingUnpacker : public JServerHelpers::JXmlUnpacker {
 public:
  void setFilter(JServerHelpers::JXmlUnpackerFilter*) override {}
  void unpack() override {}
  J::Object readReference(const XmlWrap::XmlNode& element, Utils::String& name, Utils::String& type) override {
    // An element that can't be read as a reference gives an invalid object. Otherwise name and
    // type are filled in even if the locator then finds nothing, so the caller can name them in a
    // message.
    if (!JServerHelpers::readReferenceElement(element, name, type)) return J::Object();
    return JServerHelpers::ObjectLocator::instance()->findByTypeName(type, name);
  }
  // For callers that want the object only: the name and type found on the way are dropped.
  J::Object readReference(const XmlWrap::XmlNode& element) override {
    Utils::String name, type;
    return readReference(element, name, type);
  }
  bool checkVersion(const XmlWrap::XmlNode& element, const JServerHelpers::JXmlObjectHandler& handler,
                    unsigned int& major, unsigned int& minor) override {
    return JServerHelpers::checkElementVersion(element, handler, major, minor);
  }
  void recordCreator(const J::Object&) override {}
};

// The typed pack calls write nothing and only leave a line in calls, such as "packMesh CRATE", so
// a test can check what a handler asked for and in which order. Part elements and references are
// really built, since handlers add them to a node the test owns.
class RecordingPacker : public JServerHelpers::JXmlPacker {
 public:
  void setFilter(JServerHelpers::JXmlPackerFilter*) override {}
  void setPackReferenced(bool on) override { packReferenced_ = on; }
  bool packReferenced() const override { return packReferenced_; }
  void pack(const J::Object& object) override { record("pack", object); }
  void packMicrophone(const J::Microphone& object) override { record("packMicrophone", object); }
  void packSoundInstance(const J::SoundInstance& object) override { record("packSoundInstance", object); }
  void packSound(const J::Sound& object) override { record("packSound", object); }
  void packMesh(const J::Mesh& object) override { record("packMesh", object); }
  void packFrameTexture(const J::FrameTexture& object) override { record("packFrameTexture", object); }
  void packShader(const J::Shader& object) override { record("packShader", object); }
  void packRegion(const J::Region& object) override { record("packRegion", object); }
  void packTexture(const J::Texture& object) override { record("packTexture", object); }
  void packClip(const J::Clip& object) override { record("packClip", object); }
  void packLodHolder(const J::LodHolder& object) override { record("packLodHolder", object); }
  void packEnvironment(const J::Environment& object) override { record("packEnvironment", object); }
  void packLight(const J::Light& object) override { record("packLight", object); }
  void packFxSourceCuboid(const J::FxSourceCuboid& object) override { record("packFxSourceCuboid", object); }
  void packFxClassSequence(const J::FxClassSequence& object) override { record("packFxClassSequence", object); }
  void packFxClassParticle(const J::FxClassParticle& object) override { record("packFxClassParticle", object); }
  void packFxInstance(const J::FxInstance& object) override { record("packFxInstance", object); }
  void packCamera(const J::Camera& object) override { record("packCamera", object); }
  void packInstance(const J::Instance& object) override { record("packInstance", object); }
  void packGroup(const J::Group& object) override { record("packGroup", object); }
  void packZone(const J::Zone& object) override { record("packZone", object); }
  bool writeFile(const char*) override { return true; }
  // Gives an empty node, so no object element is made here; a test supplies the parent node for
  // parts and references itself.
  XmlWrap::XmlNode addObjectElement(const J::Object&, JServerHelpers::JXmlObjectHandler&) override {
    return XmlWrap::XmlNode();
  }
  XmlWrap::XmlNode addPartElement(const J::Object&, XmlWrap::XmlNode& parent,
                                  JServerHelpers::JXmlObjectHandler& handler) override {
    // The element is named and versioned by the handler, not the object: NamedHandler("Part", 1,
    // 2) gives a Part element with majorVer 1 and minorVer 2.
    XmlWrap::XmlNode part = parent.addElement(handler.typeName());
    part.addAttr("majorVer", handler.majorVersion());
    part.addAttr("minorVer", handler.minorVersion());
    return part;
  }
  XmlWrap::XmlNode addReference(XmlWrap::XmlNode& parent, const J::Object& object, const char* name) override {
    // An invalid object is handled first, as the type and name used below need a valid one; it
    // becomes a null reference. For others the locator supplies the type name, the same kind of
    // name LocatingUnpacker looks objects up by.
    if (!object.valid()) return JServerHelpers::addNullReferenceElement(parent, name);
    const Utils::String type = JServerHelpers::ObjectLocator::instance()->typeNameOfClassType(object.type());
    return JServerHelpers::addReferenceElement(parent, name, object.name(), type);
  }
  // Agrees to any object, so a handler that asks first goes on to its pack call and the call is
  // recorded.
  bool shouldPack(const J::Object&) override { return true; }

  std::vector<std::string> calls;

 private:
  void record(const char* call, const J::Object& object) {
    // The cast picks the plain C string of the name so that it can be joined to a std::string.
    calls.push_back(std::string(call) + " " + static_cast<const char*>(object.name()));
  }

  // On from the start, so a test has to turn it off to see what a handler does without referenced
  // objects.
  bool packReferenced_ = true;
};

// The element and what it holds as unindented XML.
inline std::string xmlOf(const XmlWrap::XmlNode& node) {
  // The buffer belongs to this function, and its content pointer is valid only until the buffer is
  // freed, so the text is copied into a string first. The node must belong to a document, which is
  // passed to the dump; the last two arguments, level 0 and format 0, keep indentation out.
  xmlBuffer* buffer = xmlBufferCreate();
  xmlNodeDump(buffer, node.xmlNode()->doc, node.xmlNode(), 0, 0);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
  xmlBufferFree(buffer);
  return text;
}

}  // namespace XmlTest
