/*
 * Keeps the reparent setting as the text "1" or "0" under one key; any stored text other than "1"
 * reads as not allowed.
 */
#include "utils/exporter_pref.h"

#include "jemanager/mgr_utils.h"

namespace JEditor {

namespace {

constexpr char kAllowReparentKey[] = "JTools.ExporterIntegration.AllowReparent";

}  // namespace

ExporterPref* ExporterPref::instance() {
  static ExporterPref preferences;
  return &preferences;
}

bool ExporterPref::allowReparent() const { return MgrUtils::readConfigString(kAllowReparentKey) == "1"; }

void ExporterPref::setAllowReparent(bool allow) { MgrUtils::writeConfigString(kAllowReparentKey, allow ? "1" : "0"); }

}  // namespace JEditor
