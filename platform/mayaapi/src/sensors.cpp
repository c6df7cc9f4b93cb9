/*
 * Reads camera, light and Phong shader settings from scene nodes by looking up plugs by attribute
 * name at each call, so nothing is cached. A function set first binds to a node and then checks
 * its kind. On a mismatch the camera and light sets drop the node, and the caller's status, if
 * given, becomes kInvalidParameter.
 */
#include <cmath>

#include "mayaapi/MFnCamera.h"
#include "mayaapi/MFnLight.h"
#include "mayaapi/MFnPhongShader.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// Keeps the function set's node when it is of the kind, else clears it.
void requireKind(MObject& object, MFn::Type type, MStatus* status) {
  // On a match the status is left alone, so whatever the base constructor reported still stands.
  if (object.hasFn(type)) return;
  object = MObject();
  setStatus(status, MStatus::kInvalidParameter);
}

}  // namespace

MFnCamera::MFnCamera(const MObject& object, MStatus* status) : MFnDagNode(object, status) {
  requireKind(object_, MFn::kCamera, status);
}

MFnCamera::MFnCamera(const MDagPath& path, MStatus* status) : MFnDagNode(path, status) {
  requireKind(object_, MFn::kCamera, status);
}

bool MFnCamera::isOrtho(MStatus* status) const { return findPlug("orthographic").asBool(status); }

double MFnCamera::nearClippingPlane(MStatus* status) const { return findPlug("nearClipPlane").asDouble(status); }

double MFnCamera::farClippingPlane(MStatus* status) const { return findPlug("farClipPlane").asDouble(status); }

double MFnCamera::horizontalFieldOfView(MStatus* status) const {
  const double aperture = findPlug("horizontalFilmAperture").asDouble(status);
  const double focal = findPlug("focalLength").asDouble(status);
  // The aperture is in inches and the focal length in millimetres, hence the conversion. The
  // result is in radians: aperture 1 and focal length 12.7 give 2 * atan(25.4 / 25.4), or pi / 2.
  return 2.0 * std::atan(aperture * kMillimetresPerInch / (2.0 * focal));
}

MFnLight::MFnLight(const MObject& object, MStatus* status) : MFnDagNode(object, status) {
  requireKind(object_, MFn::kLight, status);
}

MFnLight::MFnLight(const MDagPath& path, MStatus* status) : MFnDagNode(path, status) {
  requireKind(object_, MFn::kLight, status);
}

MColor MFnLight::color(MStatus* status) const {
  return MColor(static_cast<float>(findPlug("colorR").asDouble(status)),
                static_cast<float>(findPlug("colorG").asDouble(status)),
                static_cast<float>(findPlug("colorB").asDouble(status)));
}

float MFnLight::intensity(MStatus* status) const { return static_cast<float>(findPlug("intensity").asDouble(status)); }

MFnPhongShader::MFnPhongShader(const MObject& object, MStatus* status) {
  // The choice is made in the argument, so setObject runs even when status is null.
  setStatus(status, object.hasFn(MFn::kPhong) ? setObject(object) : MStatus(MStatus::kInvalidParameter));
}

float MFnPhongShader::cosPower(MStatus* status) const {
  return static_cast<float>(findPlug("cosinePower").asDouble(status));
}
