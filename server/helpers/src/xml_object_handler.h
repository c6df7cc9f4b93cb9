// The shape every object handler of the library shares: a singleton that registers itself when it is built,
// names its type and version, and reads and writes its elements.
#pragma once

#include "jserverhelpers/xml_handler.h"

#define JSH_OBJECT_HANDLER(Handler, type, major, minor) \
  JSH_HANDLER_OF_BASES(Handler, type, major, minor, public JXmlObjectHandlerImpl)

// The same, for a handler with more bases than the handler interface.
#define JSH_HANDLER_OF_BASES(Handler, type, major, minor, ...)                                                \
  class Handler : __VA_ARGS__ {                                                                              \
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
