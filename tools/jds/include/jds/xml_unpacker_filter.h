// Decides, for each element of a JML import, whether it is unpacked: new objects always are; an existing one
// only when overwriting is asked for and its database may be changed, else it is kept with a warning.
#pragma once

#include "jserverhelpers/xml_unpacker.h"

class XmlUnpackerFilter : public JServerHelpers::JXmlUnpackerFilter {
 public:
  explicit XmlUnpackerFilter(bool overwrite) : overwrite_(overwrite) {}

  bool accept(const Utils::String& typeName, const Utils::String& name, const J::Object& existing,
              const Utils::String& creatorPackage, unsigned int majorVersion, unsigned int minorVersion) override;
  // Always the invalid handle: a new object goes where the engine puts it.
  J::Database database(const Utils::String& typeName, const Utils::String& name) override;

 private:
  bool overwrite_;
};
