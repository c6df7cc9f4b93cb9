/*
 * Answers create and find with an invalid handle and does nothing on destroy, so callers must test
 * what they get back.
 */
#include "portal/portal_data.h"

namespace JEditor {

PortalData::PortalData() = default;
PortalData::~PortalData() = default;

J::Object PortalData::create() { return J::Object(); }
J::Object PortalData::find() { return J::Object(); }
void PortalData::destroy() {}

}  // namespace JEditor
