/*
 * Registers the handler for "Geom" and turns down whole Geom elements in both directions: unpack
 * and pack use none of their arguments, log an error and return the kJmlPartsOnly failure as an
 * int.
 */
#include "xml_geom.h"

#include "jserverhelpers/xml_registrar.h"
#include "jutils/result.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlgeom";

}  // namespace

GeomHandler::GeomHandler() { JXmlRegistrar::instance()->registerHandler(this); }

GeomHandler::~GeomHandler() = default;

int GeomHandler::unpack(JXmlUnpacker&, J::Object&, const J::Database&, XmlWrap::XmlNode&, const char*, unsigned int,
                        unsigned int) {
  JSH_XML_ERROR(kSourceFile, "Can't unpack Geom");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

int GeomHandler::pack(JXmlPacker&, const J::Object&) {
  JSH_XML_ERROR(kSourceFile, "Can't pack Geom");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

}  // namespace JServerHelpers
