// The unpacker of one JML file: the document read at creation, the two tool concepts through which new
// objects are related to the package that created them, and the caller's filter.
#pragma once

#include "jserver/concept.h"
#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_unpacker.h"

namespace JServerHelpers {

class JXmlUnpackerImpl : public JXmlUnpacker {
 public:
  JXmlUnpackerImpl();
  ~JXmlUnpackerImpl() override;
  JXmlUnpackerImpl(const JXmlUnpackerImpl&) = delete;
  JXmlUnpackerImpl& operator=(const JXmlUnpackerImpl&) = delete;

  // Reads the file; false, with the reason logged, when it is not a readable JML document.
  bool read(const char* path);

  void setFilter(JXmlUnpackerFilter* filter) override { filter_ = filter; }
  void unpack() override;
  J::Object readReference(const XmlWrap::XmlNode& element, Utils::String& name, Utils::String& type) override;
  J::Object readReference(const XmlWrap::XmlNode& element) override;
  bool checkVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler, unsigned int& majorVersion,
                    unsigned int& minorVersion) override;
  void recordCreator(const J::Object& object) override;

 private:
  void readObjectElement(XmlWrap::XmlNode& element);
  // Relates a new object to the package concept of that name, made when missing, unless it is already.
  void recordPackage(const J::Object& object, const char* package);

  JXmlUnpackerFilter* filter_;
  J::Concept designAttribute_;
  J::Concept creatorPackage_;
  XmlWrap::XmlJObjectsDocument document_;
  XmlWrap::XmlNode root_;
};

}  // namespace JServerHelpers
