// The builder of connectors: the node's group, carrying the connector's kind and parameters as properties of
// the node.
#include "entries/property_entries.h"
#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/connector.h"
#include "maxsdk/inode.h"

namespace {

// The factor is pi / 180.
constexpr float kRadiansPerDegree = 0.017453292f;

// The fallback covers both a null connector, so a failed cast can be passed straight in, and a
// parameter without a value. The memory is read as a float with no type check, so `which` must be
// a float parameter of that connector class.
float floatParameter(ConnectorObject* connector, int which, float fallback) {
  const void* value = connector ? connector->parameterValue(which) : nullptr;
  return value ? *static_cast<const float*>(value) : fallback;
}

// The result is the connector's own memory or the fallback, not a copy.
const char* textParameter(ConnectorObject* connector, int which, const char* fallback) {
  const void* value = connector ? connector->parameterValue(which) : nullptr;
  return value ? static_cast<const char*>(value) : fallback;
}

// The class ID selects the set of properties; an object of any other class gets none, and neither
// does a null object.
void createConnectorProperties(Object* object, const char* name, const J::Group& group) {
  if (!object) return;
  const Class_ID id = object->ClassID();
  ConnectorObject* connector = dynamic_cast<ConnectorObject*>(object);
  // Connectors have no instance or camera to file with, so the group alone receives the
  // properties.
  const J::Object none;
  if (id == STANDARD_CONNECTOR_CLASS_ID) {
    const float jointLength = floatParameter(connector, 1, 1.0f), keyLength = floatParameter(connector, 2, 1.0f);
    const float keyElevation = floatParameter(connector, 3, 0.0f);
    createStringProperty(name, "connector", "standard", group, none);
    createFloatProperty(name, "joint_length", jointLength, group, none);
    createFloatProperty(name, "key_length", keyLength, group, none);
    // An elevation of 90 is written as about 1.5708; the two lengths go out as read.
    createFloatProperty(name, "key_elevation", keyElevation * kRadiansPerDegree, group, none);
  } else if (id == LEGO_CONNECTOR_CLASS_ID) {
    const float rectLength = floatParameter(connector, 1, 1.0f), rectWidth = floatParameter(connector, 2, 1.0f);
    const char* rectType = textParameter(connector, 3, "<Unknown>");
    createStringProperty(name, "connector", "lego", group, none);
    createFloatProperty(name, "rect_length", rectLength, group, none);
    createFloatProperty(name, "rect_width", rectWidth, group, none);
    createStringProperty(name, "rect_type", rectType, group, none);
  }
}

}  // namespace

J::Object JExport::exportConnector(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  EXPORTER_INFO("Exporting Connector Group for node '%s'", static_cast<const char*>(name));
  const J::Group group = createGroup(node, parent);
  // Parameters are sampled at time 0.
  createConnectorProperties(node->EvalWorldState(0, TRUE).obj, name, group);
  EXPORTER_INFO("Checking to export connector animation...");
  animMgr->addNode(node, group);
  EXPORTER_INFO("Exporting property info");
  applyPropertyEntries(node, group, J::Object());
  return group;
}
