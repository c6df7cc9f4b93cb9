/*
 * Reads, writes and connects attributes through plugs, where a plug is a node, an attribute name
 * and an element index that is negative for the attribute itself. Values are looked up in the
 * node's record at each access, so plugs that name the same place see the same value. An array's
 * elements come into being when first written, while reading or merely naming one leaves the array
 * as it was. Connections are kept in one list in the graph and found by comparing both ends, and
 * the skin functions at the end are built from these same steps.
 */
#include <string>

#include "graph.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/scene_graph.h"

using MayaHost::Attribute;
using MayaHost::Value;

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// Null for a null node or an unknown name. The result points into the node's record, so writing
// through it changes the scene.
Attribute* attributeOf(const MObject& node, const std::string& name) {
  return node.isNull() ? nullptr : node.record()->attribute(name);
}

// The form in which connections store a plug and compare it. An attribute as a whole gets index -1
// and element 5 gets 5, so the two never match each other.
MayaHost::PlugRef refOf(const MPlug& plug) {
  return MayaHost::PlugRef{plug.node().record(), plug.attributeName(),
                           plug.isElement() ? static_cast<int>(plug.logicalIndex()) : -1};
}

}  // namespace

// The value a plug reads and writes: the attribute's own, or its element's (made when first written).
namespace {

const Value* readValue(const MObject& node, const std::string& name, int index) {
  const Attribute* attribute = attributeOf(node, name);
  if (!attribute) return nullptr;
  // An array as a whole has no value of its own, so reading it fails; the caller has to pick an
  // element first.
  if (index < 0) return attribute->array ? nullptr : &attribute->value;
  // Uses find and not the bracket operator, which would add the missing element and so change
  // numElements() by a mere read.
  const auto element = attribute->elements.find(static_cast<unsigned int>(index));
  return element == attribute->elements.end() ? nullptr : &element->second;
}

Value* writeValue(const MObject& node, const std::string& name, int index) {
  Attribute* attribute = attributeOf(node, name);
  if (!attribute) return nullptr;
  if (index < 0) return attribute->array ? nullptr : &attribute->value;
  // The bracket operator adds a missing element, which is how setValue extends an array. Writing
  // index 7 of an empty array makes one element, not eight.
  return &attribute->elements[static_cast<unsigned int>(index)];
}

}  // namespace

MString MPlug::name() const {
  if (isNull()) return MString();
  std::string text = node_.record()->name + "." + attribute_;
  if (isElement()) text += "[" + std::to_string(logicalIndex_) + "]";
  return MString(text);
}

// Without the node's name, as in "weightList[3]". child() and setSkinWeight build the names of
// nested attributes from this text, so its format has to stay the same for both.
MString MPlug::partialName() const {
  if (isNull()) return MString();
  std::string text = attribute_;
  if (isElement()) text += "[" + std::to_string(logicalIndex_) + "]";
  return MString(text);
}

// Numbers of other types are stored as a double and converted on reading; here whatever isn't 0
// counts as true, 0.5 included. On failure the caller's variable is left as it was.
MStatus MPlug::getValue(bool& value) const {
  double number = 0.0;
  const MStatus status = getValue(number);
  if (status) value = number != 0.0;
  return status;
}

MStatus MPlug::getValue(int& value) const {
  double number = 0.0;
  const MStatus status = getValue(number);
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (status) value = static_cast<int>(number);
  return status;
}

MStatus MPlug::getValue(double& value) const {
  const Value* stored = readValue(node_, attribute_, logicalIndex_);
  // The stored kind must match: a text value isn't parsed as a number, nor a number printed by the
  // string overload.
  if (!stored || stored->kind != Value::Kind::Number) return MStatus::kInvalidParameter;
  value = stored->number;
  return MStatus::kSuccess;
}

MStatus MPlug::getValue(MString& value) const {
  const Value* stored = readValue(node_, attribute_, logicalIndex_);
  if (!stored || stored->kind != Value::Kind::Text) return MStatus::kInvalidParameter;
  value = MString(stored->text);
  return MStatus::kSuccess;
}

MStatus MPlug::getValue(MDistance& value) const {
  double number = 0.0;
  const MStatus status = getValue(number);
  // The stored number is taken as centimetres, so whoever writes a length has to convert it first:
  // 1.5 metres must be stored as 150.
  if (status) value = MDistance(number, MDistance::kCentimeters);
  return status;
}

MStatus MPlug::getValue(MAngle& value) const {
  double number = 0.0;
  const MStatus status = getValue(number);
  // Stored angles are radians, so a writer with degrees has to convert them.
  if (status) value = MAngle(number, MAngle::kRadians);
  return status;
}

// The as... methods return the default set here, false, 0 or an empty string, when the read fails.
// Only the status tells that from a stored value of the same kind.
bool MPlug::asBool(MStatus* status) const {
  bool value = false;
  setStatus(status, getValue(value));
  return value;
}

int MPlug::asInt(MStatus* status) const {
  int value = 0;
  setStatus(status, getValue(value));
  return value;
}

double MPlug::asDouble(MStatus* status) const {
  double value = 0.0;
  setStatus(status, getValue(value));
  return value;
}

MString MPlug::asString(MStatus* status) const {
  MString value;
  setStatus(status, getValue(value));
  return value;
}

// Passing a double picks the overload that does the storing; the int version does the same through
// its cast.
MStatus MPlug::setValue(bool value) { return setValue(value ? 1.0 : 0.0); }

MStatus MPlug::setValue(int value) { return setValue(static_cast<double>(value)); }

MStatus MPlug::setValue(double value) {
  Value* stored = writeValue(node_, attribute_, logicalIndex_);
  if (!stored) return MStatus::kInvalidParameter;
  // A write also sets the kind, so a number replaces a text value and later string reads fail
  // until text is written again.
  stored->kind = Value::Kind::Number;
  stored->number = value;
  return MStatus::kSuccess;
}

MStatus MPlug::setValue(const MString& value) {
  Value* stored = writeValue(node_, attribute_, logicalIndex_);
  if (!stored) return MStatus::kInvalidParameter;
  stored->kind = Value::Kind::Text;
  stored->text = value.text();
  return MStatus::kSuccess;
}

bool MPlug::isArray() const {
  const Attribute* attribute = attributeOf(node_, attribute_);
  // An element of an array isn't itself an array here. True also implies that the attribute
  // exists, which numElements relies on when it looks it up again without a check.
  return attribute && attribute->array && !isElement();
}

// Counts the elements present, not the highest index: with elements 0 and 5 it gives 2.
unsigned int MPlug::numElements(MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus::kInvalidParameter);
    return 0;
  }
  setStatus(status, MStatus::kSuccess);
  return static_cast<unsigned int>(attributeOf(node_, attribute_)->elements.size());
}

// Succeeds for an index that hasn't been written; reading the returned plug then fails until
// setValue has made the element.
MPlug MPlug::elementByLogicalIndex(unsigned int index, MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus::kInvalidParameter);
    return MPlug();
  }
  setStatus(status, MStatus::kSuccess);
  return MPlug(node_, attribute_, static_cast<int>(index));
}

MPlug MPlug::elementByPhysicalIndex(unsigned int index, MStatus* status) const {
  // numElements() is 0 for a plug that isn't an array, so this one test also turns those away
  // before the lookup below.
  if (index >= numElements()) {
    setStatus(status, MStatus::kInvalidParameter);
    return MPlug();
  }
  auto element = attributeOf(node_, attribute_)->elements.begin();
  // Steps over the elements present: if they are held as 0 then 5, physical index 1 leads to
  // logical index 5.
  std::advance(element, index);
  setStatus(status, MStatus::kSuccess);
  return MPlug(node_, attribute_, static_cast<int>(element->first));
}

unsigned int MPlug::logicalIndex(MStatus* status) const {
  setStatus(status, isElement() ? MStatus::kSuccess : MStatus::kInvalidParameter);
  return isElement() ? static_cast<unsigned int>(logicalIndex_) : 0;
}

MPlug MPlug::array(MStatus* status) const {
  setStatus(status, isElement() ? MStatus::kSuccess : MStatus::kInvalidParameter);
  return isElement() ? MPlug(node_, attribute_) : MPlug();
}

MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
  // Nested attributes are stored flat under a composed name: "weights" below element 3 of
  // "weightList" is "weightList[3].weights". The null test comes first because record() is used to
  // build the name.
  const std::string name = attribute.isNull() ? std::string() : partialName().text() + "." + attribute.record()->name;
  if (!isElement() || attribute.isNull() || !attributeOf(node_, name)) {
    setStatus(status, MStatus::kInvalidParameter);
    return MPlug();
  }
  setStatus(status, MStatus::kSuccess);
  return MPlug(node_, name);
}

// asDst collects the plugs that feed this one and asSrc those it feeds. Finding none is a success
// that returns false, so a null plug can be told apart only by the status. An array plug doesn't
// report its elements' connections, as their references differ in index.
bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const {
  plugs.clear();
  if (isNull()) {
    setStatus(status, MStatus::kInvalidParameter);
    return false;
  }
  const MayaHost::PlugRef self = refOf(*this);
  for (const MayaHost::Connection& connection : MayaHost::graph().connections) {
    if (asDst && connection.destination == self) {
      plugs.append(MPlug(MObject(connection.source.node), connection.source.attribute, connection.source.index));
    }
    if (asSrc && connection.source == self) {
      plugs.append(MPlug(MObject(connection.destination.node), connection.destination.attribute,
                         connection.destination.index));
    }
  }
  setStatus(status, MStatus::kSuccess);
  return plugs.length() > 0;
}

bool MPlug::isConnected(MStatus* status) const {
  MPlugArray plugs;
  return connectedTo(plugs, true, true, status);
}

namespace MayaHost {

MStatus addInfluence(const MObject& cluster, const MObject& joint, unsigned int logicalIndex) {
  MPlug element = MPlug(cluster, "matrix").elementByLogicalIndex(logicalIndex);
  // Writing a value makes the element, so it counts in numElements(); connect alone wouldn't add
  // it. It also fails here if the cluster has no "matrix" array. Unused slots remain gaps.
  const MStatus made = element.setValue(0.0);
  return made ? connect(MPlug(joint, "worldMatrix"), element) : made;
}

// For vertex 3, influence 1 and weight 0.25, this makes row "weightList[3]", adds the array
// "weightList[3].weights" if it isn't there yet, and writes 0.25 to its element 1.
MStatus setSkinWeight(const MObject& cluster, unsigned int vertex, unsigned int logicalIndex, double weight) {
  MPlug row = MPlug(cluster, "weightList").elementByLogicalIndex(vertex);
  // The row's 0.0 is never the weight itself; the write makes the row exist so that it can be
  // counted and found by physical index.
  if (!row.setValue(0.0)) return MStatus::kInvalidParameter;
  const std::string weights = row.partialName().text() + ".weights";
  if (!attributeOf(cluster, weights)) addAttribute(cluster, weights, true);
  return MPlug(cluster, weights).elementByLogicalIndex(logicalIndex).setValue(weight);
}

MStatus connect(const MPlug& source, const MPlug& destination) {
  // A plug can be built from a name the node doesn't have, so both attributes are looked up before
  // the connection is stored. Whole arrays are refused; their elements are connected one by one.
  if (source.isNull() || destination.isNull() || source.isArray() || destination.isArray() ||
      !attributeOf(source.node(), source.attributeName()) ||
      !attributeOf(destination.node(), destination.attributeName())) {
    return MStatus::kInvalidParameter;
  }
  MPlugArray sources;
  // A destination takes a single source, so this asks only for what feeds it. A source may feed
  // several destinations and isn't tested.
  if (destination.connectedTo(sources, true, false)) {
    return MStatus(MStatus::kInvalidParameter, destination.name().text() + " has a source already");
  }
  graph().connections.push_back(Connection{refOf(source), refOf(destination)});
  return MStatus::kSuccess;
}

}  // namespace MayaHost
