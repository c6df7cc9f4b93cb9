/*
 * Turns a Maya connector node into four properties on the concept named after its transform.
 * exportConnectorNode filters by type id, reads all four attributes, then writes them through
 * setFloatProperty and setStringProperty. Both go through setProperty, which looks for an existing
 * property to overwrite and creates one only if none is found. The property objects are reference
 * counted, so each successful lookup is paired with a release.
 */
#include "jbuilder.h"
#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jgamedev/property_values.h"
#include "maya_log.h"
#include "mayaapi/MAngle.h"
#include "mayaapi/MPxNode.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;
constexpr unsigned int kConnectorTypeId = 414775;

// The property-value component of jgamedev (one reference, the caller's), or null.
GameDev::PropertyValues* propertyValues() {
  void* made = nullptr;
  // createInstance writes an untyped pointer; the interface id passed with it is that of
  // PropertyValues, which is what makes the cast below valid.
  if (Com::failed(Com::FactoryManager::createInstance(GameDev::kPropertyValuesClassId, nullptr,
                                                      GameDev::PropertyValues::iid, &made, GameDev::kLibraryName))) {
    return nullptr;
  }
  return static_cast<GameDev::PropertyValues*>(made);
}

// The property of the two concepts (one reference, the caller's): found, or made when `make` is set; null
// when there is none.
GameDev::Property* lookUpProperty(const J::Concept& object, const J::Concept& property, bool make) {
  GameDev::PropertyValues* values = propertyValues();
  if (!values) return nullptr;
  // Starts null, so a call that writes nothing leaves the null that callers test for.
  GameDev::Property* found = nullptr;
  if (make) {
    values->createProperty(object, property, &found);
  } else {
    values->findProperty(object, property, &found);
  }
  // Released on both paths; the property returned has its own reference and is released by the
  // caller.
  values->release();
  return found;
}

// Finds or makes the property of the two names and lets `set` give it its value, with the lines that say
// which; `shown` is the value as the lines print it.
template <class Set>
void setProperty(JBuilder& builder, const char* propertyName, const char* objectName, const char* format,
                 const char* shown, Set set) {
  const J::Concept object = builder.findOrCreateConcept(objectName);
  const J::Concept property = builder.findOrCreateConcept(propertyName);
  // The format must take three strings, in the order object, property, value: "%s,%s,%s" gives for
  // example "arm,key_length,0.250000".
  const std::string found = std::string("Found property ") + format;
  const std::string creating = std::string("Creating property ") + format;
  if (GameDev::Property* existing = lookUpProperty(object, property, false)) {
    MAYA_INFO(found.c_str(), objectName, propertyName, shown);
    set(*existing);
    existing->release();
    MAYA_INFO("Found property END");
    return;
  }
  MAYA_INFO(creating.c_str(), objectName, propertyName, shown);
  if (GameDev::Property* made = lookUpProperty(object, property, true)) {
    set(*made);
    made->release();
  }
  // Looked up again only to report whether the property now exists; this lookup too yields a
  // reference to release.
  GameDev::Property* again = lookUpProperty(object, property, false);
  MAYA_INFO("Creating property END (valid=%s)", again ? "true" : "false");
  if (again) again->release();
}

// The plug's value, or the error of the missing plug or the failed read.
template <class Value>
bool readAttribute(const MFnDependencyNode& node, const char* attribute, Value& value) {
  MStatus status;
  const MPlug plug = node.findPlug(attribute, &status);
  // A plug can be refused by the status or come back null; either stops the read before getValue.
  if (!status || plug.isNull()) {
    MAYA_ERROR("Couldn't get connector %s attribute (%s)", attribute, status.errorString().asChar());
    return false;
  }
  status = plug.getValue(value);
  if (!status) {
    MAYA_ERROR("Couldn't get connector %s attribute value (%s)", attribute, status.errorString().asChar());
    return false;
  }
  return true;
}

}  // namespace

void setFloatProperty(JBuilder& builder, const char* propertyName, const char* objectName, float value) {
  // to_string prints six decimals, so 0.25 is logged as 0.250000; the property receives the float
  // itself. The string is a local because setProperty uses its characters until it returns.
  const std::string shown = std::to_string(value);
  setProperty(builder, propertyName, objectName, "%s,%s,%s", shown.c_str(),
              [value](GameDev::Property& property) { property.setFloat(value); });
}

void setStringProperty(JBuilder& builder, const char* propertyName, const char* objectName, const char* value) {
  setProperty(builder, propertyName, objectName, "%s,%s,%s", value,
              [value](GameDev::Property& property) { property.setText(value); });
}

unsigned int JBuilder::exportConnectorNode(const MDagPath& path, const MObject& node) {
  const MFnDependencyNode connector(node);
  MStatus status;
  const MTypeId type = connector.typeId(&status);
  if (!status) {
    MAYA_ERROR("Couldn't get plug-in typeId (%s)", status.errorString().asChar());
    return kFailure;
  }
  const unsigned int id = type.id(&status);
  if (!status) {
    MAYA_ERROR("Couldn't get plug-in typeId as unsigned (%s)", status.errorString().asChar());
    return kFailure;
  }
  // Another kind of node is no error: 0 lets a caller offer nodes without checking their type
  // first.
  if (id != kConnectorTypeId) return 0;
  const MPxNode* user = connector.userNode(&status);
  if (!status) {
    MAYA_ERROR("Couldn't get connector Node (%s)", status.errorString().asChar());
    return kFailure;
  }
  if (!user || user->type() != MPxNode::kLocatorNode) {
    MAYA_ERROR("Connector node is null or not locator as expected");
    return kFailure;
  }
  MDistance jointLength, keyLength;
  MAngle keyElevation;
  MString kind;
  // All four reads come before the first write, so a missing attribute leaves no half-written
  // connector.
  if (!readAttribute(connector, "JointLength", jointLength) || !readAttribute(connector, "KeyLength", keyLength) ||
      !readAttribute(connector, "KeyElevation", keyElevation) || !readAttribute(connector, "Type", kind)) {
    return kFailure;
  }
  const MString object = MFnDependencyNode(path.transform()).name();
  // Lengths are stored in metres and the angle in degrees, whatever units the scene uses: 25 cm
  // becomes 0.25, a right angle 90.
  setFloatProperty(*this, "joint_length", object.asChar(), static_cast<float>(jointLength.asMeters()));
  setFloatProperty(*this, "key_length", object.asChar(), static_cast<float>(keyLength.asMeters()));
  setFloatProperty(*this, "key_elevation", object.asChar(), static_cast<float>(keyElevation.asDegrees()));
  setStringProperty(*this, "connector", object.asChar(), kind.asChar());
  return 0;
}
