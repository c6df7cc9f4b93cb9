/*
 * Keeps an environment chooser and a zone in step. onObjectChanged loads the chooser from the
 * zone, and onEnvChanged hands the user's choice to the scene-data tool and then announces it.
 */
#include "zone/zone_env_pp_impl.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/environment.h"

namespace JEditor {

namespace {

J::Environment environmentOf(const J::Zone& zone) {
  JData* tool = getJData();
  return tool ? tool->environment(zone) : zone.environment();
}

}  // namespace

ZoneEnvPPImpl::ZoneEnvPPImpl(const J::Object& zone, bool readOnly, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : ZoneEnvPP(parent, name, flags), zone_(J::Zone::cast(zone)) {
  comboEnv_->setClassType(J::Environment::classType());
  comboEnv_->setPropsButtonEnabled(true);
  comboEnv_->setNewButtonEnabled(true);
  comboEnv_->setContext(zone_);
  connect(comboEnv_, &ClassCombo::selectionChanged, this, &ZoneEnvPPImpl::onEnvChanged);
  comboEnv_->setEnabled(!readOnly);
  // This first fill comes after the connect, so loading_ is what keeps it from being taken for a
  // choice.
  onObjectChanged();
}

ZoneEnvPPImpl::~ZoneEnvPPImpl() = default;

void ZoneEnvPPImpl::onObjectChanged() {
  BusyMark busy;
  loading_ = true;
  comboEnv_->setSelection(environmentOf(zone_));
  loading_ = false;
}

void ZoneEnvPPImpl::onEnvChanged(const J::Object& chosen) {
  if (loading_) return;
  J::Environment environment;
  {
    // The inner block ends the busy mark before the signals below go out, so their receivers do
    // not run under it.
    BusyMark busy;
    // Choosing what the zone already has ends here, without a write or a signal.
    if (chosen == environmentOf(zone_)) return;
    environment = J::Environment::cast(chosen);
    if (JData* tool = getJData()) tool->setEnvironment(zone_, environment);
  }
  emit objectChanged(zone_);
  emit objectChanged(environment);
  emit childrenChanged(zone_);
}

}  // namespace JEditor
