// The shape every object handler of the library shares: a singleton that registers itself when it is built,
// names its type and version, and reads and writes its elements.
#pragma once

#include "jserverhelpers/xml_handler.h"

#define JSH_OBJECT_HANDLER(Handler, type, major, minor)                                                       \
  class Handler : public JXmlObjectHandlerImpl {                                                             \
   public:                                                                                                   \
    Handler();                                                                                               \
    ~Handler() override;                                                                                     \
    Utils::String typeName() const override { return type; }                                                 \
    unsigned int majorVersion() const override { return major; }                                             \
    unsigned int minorVersion() const override { return minor; }                                             \
    int unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database, XmlWrap::XmlNode& element, \
               const char* name, unsigned int majorVersion, unsigned int minorVersion) override;             \
    int pack(JXmlPacker& packer, const J::Object& object) override;                                          \
  };
