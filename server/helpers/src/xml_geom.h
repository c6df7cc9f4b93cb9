// The Geom handler serves only the nested "Geom" part of the geometry types: it names the part and gives its
// version, and refuses object elements of its own.
#pragma once

#include "jserverhelpers/xml_handler.h"

namespace JServerHelpers {

class GeomHandler : public JXmlObjectHandlerImpl {
 public:
  // Registers itself.
  GeomHandler();
  ~GeomHandler() override;

  Utils::String typeName() const override { return "Geom"; }
  unsigned int majorVersion() const override { return 1; }
  unsigned int minorVersion() const override { return 1; }
  // Logs "Can't unpack Geom" and fails with 0x80000000.
  int unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database, XmlWrap::XmlNode& element,
             const char* name, unsigned int majorVersion, unsigned int minorVersion) override;
  // Logs "Can't pack Geom" and fails with 0x80000000.
  int pack(JXmlPacker& packer, const J::Object& object) override;
};

}  // namespace JServerHelpers
