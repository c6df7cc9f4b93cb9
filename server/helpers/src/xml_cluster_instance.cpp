/*
 * Reads and writes the placing of a cluster in a group. Reading resolves both from the "Instance"
 * child, then keeps the given instance if it already joins that same pair, or else creates one,
 * and applies the flags last. Writing offers the packer what the instance depends on before the
 * instance itself.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_log.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlclusterinstance";

}  // namespace

ClusterInstanceHandler::ClusterInstanceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

ClusterInstanceHandler::~ClusterInstanceHandler() = default;

int ClusterInstanceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                   XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Cluster cluster;
  J::Group group;
  PartFlags flags;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (child.getName() != "Instance") continue;
    J::Geom geom;
    Utils::String geomType;
    readInstancePart(unpacker, child, group, geom, geomType, flags);
    // Both the resolved geometry and its type name are checked, since a reference can lead to a
    // geometry of another kind. Returning from inside the loop leaves an existing instance and
    // `object` untouched.
    if (!geom.valid() || geomType != "Cluster") {
      JSH_XML_ERROR(kSourceFile, "Invalid geomRef for ClusterInstance '%s'", name);
      return objectNotMade();
    }
    cluster = J::Cluster::cast(geom);
  }
  J::ClusterInstance instance = J::ClusterInstance::cast(object);
  // An instance shows one cluster in one group for good: another one is another instance.
  if (instance.valid() && (cluster != J::Cluster::cast(instance.geom()) || group != instance.group())) {
    instance.destroy();
    instance = J::ClusterInstance();
  }
  if (!instance.valid()) {
    // The handle is emptied before the checks below, so a failure does not hand back an instance
    // that was just destroyed.
    object = J::Object();
    // An element without an "Instance" child ends up here, as the loop then never set a cluster.
    if (!cluster.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create ClusterInstance - invalid Cluster");
      return objectNotMade();
    }
    if (!group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create ClusterInstance - invalid Group");
      return objectNotMade();
    }
    instance = J::ClusterInstance::create(name, cluster, group, database);
    if (!instance.valid()) return objectNotMade();
  }
  object = instance;
  // The flags are applied to kept and new instances alike, and need the instance to exist, which
  // is why they were only collected in the loop.
  applyPartFlags(flags, instance);
  return 0;
}

int ClusterInstanceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::ClusterInstance instance = J::ClusterInstance::cast(object);
  // This runs before shouldPack() is asked, so the dependencies are handled even if the instance's
  // own element is not written.
  packInstancePartDependencies(packer, instance);
  if (packer.shouldPack(instance)) {
    XmlWrap::XmlNode element = packer.addObjectElement(instance, *this);
    addNestedInstancePart(packer, instance, element);
  }
  return 0;
}

}  // namespace JServerHelpers
