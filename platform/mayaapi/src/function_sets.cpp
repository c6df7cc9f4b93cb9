/*
 * Reads and edits animation curves, and follows the connections of IK handles and skin clusters to
 * nodes in the DAG. A curve's keys live on its node record as three parallel array attributes, so
 * one logical index names the time, unit and value of one key. The readers check their index
 * against numKeys, and addKey rewrites the three arrays together. The handle and skin cluster
 * queries go from a plug to the source of its incoming connection and turn that node into a path.
 */
#include <algorithm>

#include "graph.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnIkHandle.h"
#include "mayaapi/MFnSkinCluster.h"

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// The curve's keys: times (each a value and its unit) and values, by logical index in time order.
MayaHost::Attribute& keyArray(MayaHost::NodeRecord* curve, const char* name) {
  // A missing array is made even by a read such as numKeys, so a curve without keys counts 0. The
  // push_back can move the node's other attributes, which invalidates references returned earlier.
  if (!curve->attribute(name)) {
    MayaHost::Attribute keys;
    keys.name = name;
    keys.array = true;
    curve->attributes.push_back(keys);
  }
  return *curve->attribute(name);
}

// Takes the first source only. Without a connection the path stays as the caller passed it.
MStatus dagPathOfSource(const MFnDependencyNode& handle, const char* plug, MDagPath& path) {
  MPlugArray sources;
  if (!handle.findPlug(plug).connectedTo(sources, true, false)) return MStatus::kNotFound;
  return MDagPath::getAPathTo(sources[0].node(), path);
}

}  // namespace

MFnAnimCurve::MFnAnimCurve(const MObject& object, MStatus* status) {
  setStatus(status, object.hasFn(MFn::kAnimCurve) ? setObject(object) : MStatus(MStatus::kInvalidParameter));
}

unsigned int MFnAnimCurve::numKeys(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  // The 0 for a null object also makes time and value refuse any index before they touch the
  // record.
  return object_.isNull() ? 0 : static_cast<unsigned int>(keyArray(object_.record(), "keyTime").elements.size());
}

MTime MFnAnimCurve::time(unsigned int index, MStatus* status) const {
  if (index >= numKeys()) {
    setStatus(status, MStatus::kInvalidParameter);
    return MTime(0.0, MTime::kSeconds);
  }
  setStatus(status, MStatus::kSuccess);
  const MTime stored(keyArray(object_.record(), "keyTime").elements[index].number,
                     static_cast<MTime::Unit>(keyArray(object_.record(), "keyTimeUnit").elements[index].number));
  // A key in another unit is converted: one stored as 1 second reads as 24 when the UI unit is
  // film.
  return stored.unit() == MTime::uiUnit() ? stored : MTime(stored.as(MTime::uiUnit()), MTime::uiUnit());
}

double MFnAnimCurve::value(unsigned int index, MStatus* status) const {
  if (index >= numKeys()) {
    setStatus(status, MStatus::kInvalidParameter);
    return 0.0;
  }
  setStatus(status, MStatus::kSuccess);
  return keyArray(object_.record(), "keyValue").elements[index].number;
}

MStatus MFnAnimCurve::addKey(const MTime& at, double keyValue) {
  if (object_.isNull()) return MStatus::kInvalidParameter;
  std::vector<std::pair<MTime, double>> keys;
  // Reading through time() turns the older keys into the current UI unit, and they are stored back
  // that way.
  for (unsigned int i = 0; i < numKeys(); ++i) keys.emplace_back(time(i), value(i));
  const auto place = std::lower_bound(keys.begin(), keys.end(), at,
                                      [](const std::pair<MTime, double>& key, const MTime& t) { return key.first < t; });
  // With keys at 0 and 10, adding one at 5 moves the key at 10 to index 2, while adding one at 10
  // only replaces its value.
  if (place != keys.end() && place->first == at) place->second = keyValue;
  else keys.insert(place, {at, keyValue});
  // Every array made before any is held: making one moves the others.
  for (const char* array : {"keyTime", "keyTimeUnit", "keyValue"}) keyArray(object_.record(), array);
  MayaHost::Attribute& times = keyArray(object_.record(), "keyTime");
  MayaHost::Attribute& units = keyArray(object_.record(), "keyTimeUnit");
  MayaHost::Attribute& values = keyArray(object_.record(), "keyValue");
  // Cleared first so that the refill leaves the logical indices dense from 0, as the readers
  // expect.
  times.elements.clear();
  units.elements.clear();
  values.elements.clear();
  for (unsigned int i = 0; i < keys.size(); ++i) {
    times.elements[i].number = keys[i].first.value();
    units.elements[i].number = keys[i].first.unit();
    values.elements[i].number = keys[i].second;
  }
  return MStatus::kSuccess;
}

MFnIkHandle::MFnIkHandle(const MObject& object, MStatus* status) {
  setStatus(status, object.hasFn(MFn::kIkHandle) ? setObject(object) : MStatus(MStatus::kInvalidParameter));
}

MStatus MFnIkHandle::getStartJoint(MDagPath& joint) const { return dagPathOfSource(*this, "startJoint", joint); }

MStatus MFnIkHandle::getEffector(MDagPath& effector) const { return dagPathOfSource(*this, "endEffector", effector); }

MFnSkinCluster::MFnSkinCluster(const MObject& object, MStatus* status) {
  setStatus(status, object.apiType() == MFn::kSkinClusterFilter ? setObject(object)
                                                                 : MStatus(MStatus::kInvalidParameter));
}

unsigned int MFnSkinCluster::influenceObjects(MDagPathArray& paths, MStatus* status) const {
  paths.clear();
  const MPlug matrix = findPlug("matrix");
  for (unsigned int p = 0; p < matrix.numElements(); ++p) {
    MPlugArray sources;
    MDagPath path;
    // Elements without a source in the DAG are skipped, so a position in paths can differ from the
    // element's: if the second of three is unconnected, the third lands at 1.
    if (matrix.elementByPhysicalIndex(p).connectedTo(sources, true, false) &&
        MDagPath::getAPathTo(sources[0].node(), path)) {
      paths.append(path);
    }
  }
  setStatus(status, object().isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return paths.length();
}
