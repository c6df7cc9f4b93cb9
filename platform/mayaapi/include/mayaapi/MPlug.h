// A plug: one attribute of a node, or one element (by logical index) of an array attribute. It reads and
// writes the value and reports the plugs it is connected to.
#pragma once

#include <string>
#include <vector>

#include "mayaapi/MAngle.h"
#include "mayaapi/MArray.h"
#include "mayaapi/MDistance.h"
#include "mayaapi/MObject.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MPlugArray;

class MAYAAPI_API MPlug {
 public:
  MPlug() = default;
  // The attribute of the node; -1 for the plug of the whole attribute.
  MPlug(const MObject& node, const std::string& attribute, int logicalIndex = -1)
      : node_(node), attribute_(attribute), logicalIndex_(logicalIndex) {}

  bool isNull() const { return node_.isNull() || attribute_.empty(); }
  MObject node() const { return node_; }
  // "node.attribute" or "node.attribute[index]".
  MString name() const;
  MString partialName() const;
  const std::string& attributeName() const { return attribute_; }

  MStatus getValue(bool& value) const;
  MStatus getValue(int& value) const;
  MStatus getValue(double& value) const;
  MStatus getValue(MString& value) const;
  // A distance held in centimetres, an angle in radians.
  MStatus getValue(MDistance& value) const;
  MStatus getValue(MAngle& value) const;
  bool asBool(MStatus* status = nullptr) const;
  int asInt(MStatus* status = nullptr) const;
  double asDouble(MStatus* status = nullptr) const;
  MString asString(MStatus* status = nullptr) const;
  MStatus setValue(bool value);
  MStatus setValue(int value);
  MStatus setValue(double value);
  MStatus setValue(const MString& value);

  // Arrays: elements exist at sparse logical indices; their physical indices count them in ascending order.
  bool isArray() const;
  bool isElement() const { return logicalIndex_ >= 0; }
  unsigned int numElements(MStatus* status = nullptr) const;
  MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* status = nullptr) const;
  MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status = nullptr) const;
  unsigned int logicalIndex(MStatus* status = nullptr) const;
  MPlug array(MStatus* status = nullptr) const;
  // The child attribute's plug of an element of a compound array ("weightList[2].weights"); a null plug
  // (kInvalidParameter) when the element has no such child.
  MPlug child(const MObject& attribute, MStatus* status = nullptr) const;

  // The plugs connected to this one: as its sources (asDst) and as its destinations (asSrc).
  bool connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status = nullptr) const;
  bool isConnected(MStatus* status = nullptr) const;

  bool operator==(const MPlug& other) const {
    return node_ == other.node_ && attribute_ == other.attribute_ && logicalIndex_ == other.logicalIndex_;
  }

 private:
  MObject node_;
  std::string attribute_;
  int logicalIndex_ = -1;
};

class MPlugArray : public MArray<MPlug> {};
