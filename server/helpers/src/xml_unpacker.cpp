#include "jserverhelpers/xml_unpacker.h"

#include "jserverhelpers/xml_handler.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/unpackxml";

}  // namespace

bool checkElementVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler,
                         unsigned int& majorVersion, unsigned int& minorVersion) {
  majorVersion = 0;
  minorVersion = 0;
  const bool hasMajor = element.getAttr("majorVer", majorVersion);
  const bool hasMinor = element.getAttr("minorVer", minorVersion);
  if (!hasMajor || !hasMinor) return true;
  const Utils::String typeName = handler.typeName();
  if (majorVersion > handler.majorVersion()) {
    JSH_XML_ERROR(kSourceFile, "Can't unpack object %s bad version %u.%u", static_cast<const char*>(typeName),
                  majorVersion, minorVersion);
    return false;
  }
  if (minorVersion > handler.minorVersion()) {
    JSH_XML_WARNING(kSourceFile, "Loss of information unpacking object %s version %u.%u",
                    static_cast<const char*>(typeName), majorVersion, minorVersion);
  }
  return true;
}

}  // namespace JServerHelpers
