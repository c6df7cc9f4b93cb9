// Reading JML: the interface through which handlers resolve references and check the versions of nested
// parts while an unpacker reads a document, the filter with which callers choose what is read and where new
// objects go, and the version rule that object and part elements share.
#pragma once

#include "jserver/database.h"
#include "jserver/object.h"
#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"
#include "jutils/string.h"

namespace JServerHelpers {

class JXmlObjectHandler;

class JSERVERHELPERS_API JXmlUnpackerFilter {
 public:
  virtual ~JXmlUnpackerFilter() = default;
  // Whether the element is read; the existing object is invalid when there is none, the creator package
  // empty when the element names none.
  virtual bool accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
                      const Utils::String& creatorPackage, unsigned int majorVersion, unsigned int minorVersion) = 0;
  // Where a new object of the element goes; an invalid handle lets the engine choose.
  virtual J::Database database(const Utils::String& typeName, const Utils::String& name) = 0;
};

class JSERVERHELPERS_API JXmlUnpacker {
 public:
  // An unpacker of the JML file, which the caller deletes; null, with the reason logged, when the file is not
  // a readable JML document.
  static JXmlUnpacker* create(const char* path);

  virtual ~JXmlUnpacker() = default;
  // Not owned; null for none.
  virtual void setFilter(JXmlUnpackerFilter* filter) = 0;
  // Reads every object element of the document in document order, creating or updating the objects it
  // describes; every problem goes to the log (category "xml"). Reading again updates the same objects.
  virtual void unpack() = 0;
  // The object that a reference element names, with its "name" and "type" texts; invalid for "null" or an
  // object that cannot be found.
  virtual J::Object readReference(const XmlWrap::XmlNode& element, Utils::String& name, Utils::String& type) = 0;
  virtual J::Object readReference(const XmlWrap::XmlNode& element) = 0;
  // The version rule (checkElementVersion) against the handler.
  virtual bool checkVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler,
                            unsigned int& majorVersion, unsigned int& minorVersion) = 0;
  // Records the default creator package "JXmlUnpacker" for an object that a handler made besides the
  // element's own.
  virtual void recordCreator(const J::Object& object) = 0;
};

// The version rule: reads "majorVer" and "minorVer" (both 0 first; an element without either is accepted
// with what was read). A major version above the handler's is refused with an error, a minor version above
// the handler's accepted with a warning of lost information, anything else accepted silently.
JSERVERHELPERS_API bool checkElementVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler,
                                            unsigned int& majorVersion, unsigned int& minorVersion);

}  // namespace JServerHelpers
