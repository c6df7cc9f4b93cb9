// The unpacker of one JML file: the file's elements, read one at a time, the two tool concepts through which new
// objects are related to the package that created them, and the caller's filter.
#pragma once

#include <string>
#include <unordered_map>

#include "jserver/concept.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_element_stream.h"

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
  // The object of the type named so, through the concept of the type's kernel class.
  J::Object locate(const char* typeName, const char* name);
  // The label of the type's class concept; empty while no object of the kind has one.
  Utils::String classLabelOf(const char* typeName);
  J::Concept packageConcept(const char* package);

  JXmlUnpackerFilter* filter_;
  J::Concept designAttribute_;
  J::Concept creatorPackage_;
  XmlWrap::XmlElementStream elements_;
  // What every element asks again, kept for the unpack: the class concepts' labels by type name (those that
  // exist: the first object of a kind makes its class concept) and the package concepts by name.
  std::unordered_map<std::string, Utils::String> classLabels_;
  std::unordered_map<std::string, J::Concept> packages_;
};

}  // namespace JServerHelpers
