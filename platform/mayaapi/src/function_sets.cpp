#include <algorithm>

#include "graph.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnIkHandle.h"
#include "mayaapi/MFnSkinCluster.h"

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// The curve's keys: times in seconds and values, by logical index in time order.
MayaHost::Attribute& keyArray(MayaHost::NodeRecord* curve, const char* name) {
  if (!curve->attribute(name)) {
    MayaHost::Attribute keys;
    keys.name = name;
    keys.array = true;
    curve->attributes.push_back(keys);
  }
  return *curve->attribute(name);
}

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
  return object_.isNull() ? 0 : static_cast<unsigned int>(keyArray(object_.record(), "keyTime").elements.size());
}

MTime MFnAnimCurve::time(unsigned int index, MStatus* status) const {
  if (index >= numKeys()) {
    setStatus(status, MStatus::kInvalidParameter);
    return MTime(0.0, MTime::kSeconds);
  }
  setStatus(status, MStatus::kSuccess);
  const double seconds = keyArray(object_.record(), "keyTime").elements[index].number;
  return MTime(MTime(seconds, MTime::kSeconds).as(MTime::uiUnit()), MTime::uiUnit());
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
  std::vector<std::pair<double, double>> keys;
  for (unsigned int i = 0; i < numKeys(); ++i) keys.emplace_back(time(i).as(MTime::kSeconds), value(i));
  const double seconds = at.as(MTime::kSeconds);
  const auto place = std::lower_bound(keys.begin(), keys.end(), std::make_pair(seconds, -1e300));
  if (place != keys.end() && place->first == seconds) place->second = keyValue;
  else keys.insert(place, {seconds, keyValue});
  MayaHost::Attribute& times = keyArray(object_.record(), "keyTime");
  MayaHost::Attribute& values = keyArray(object_.record(), "keyValue");
  times.elements.clear();
  values.elements.clear();
  for (unsigned int i = 0; i < keys.size(); ++i) {
    times.elements[i].number = keys[i].first;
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
