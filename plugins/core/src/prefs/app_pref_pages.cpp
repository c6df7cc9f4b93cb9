// The pages of the application and the screen preferences: each shows the preference object's values on its
// form and hands the form's values back on apply.
#include "forms/core_forms.h"
#include "prefs/j_app_pref.h"
#include "prefs/screen_app_pref.h"

namespace JEditor {

namespace {

// Copies the application settings into the form when built and back in apply(); edits on a page
// that is never applied are lost with it.
class JAppPrefsPage : public PrefsPage {
 public:
  JAppPrefsPage() : form_(new JAppPrefWidget) {
    const JAppPref& prefs = JAppPref::instance();
    // The spin boxes work with int while the preferences are unsigned, hence the casts here and
    // back in apply().
    form_->spinFPS_->setValue(static_cast<int>(prefs.targetFPS()));
    form_->spinScopeRadius_->setValue(static_cast<int>(prefs.scopeRadius()));
    form_->spinOCS_->setValue(static_cast<int>(prefs.objectCacheSize()));
    form_->chkPreload_->setChecked(prefs.preloadScenes());
    form_->chkStallWarning_->setChecked(prefs.warnOnLoadStalls());
  }
  QString title() override { return QStringLiteral("Application"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("japppref.html"); }
  // The setters of JAppPref check no range, so what the spin boxes allow is what gets set.
  // Unchanged values are skipped there and send no signal.
  void apply() override {
    JAppPref& prefs = JAppPref::instance();
    prefs.setTargetFPS(static_cast<unsigned int>(form_->spinFPS_->value()));
    prefs.setScopeRadius(static_cast<unsigned int>(form_->spinScopeRadius_->value()));
    prefs.setObjectCacheSize(static_cast<unsigned int>(form_->spinOCS_->value()));
    prefs.setPreloadScenes(form_->chkPreload_->isChecked());
    prefs.setWarnOnLoadStalls(form_->chkStallWarning_->isChecked());
  }

 private:
  JAppPrefWidget* form_;
};

// Edits two colours through one picker: colours_ holds both, the combo box chooses which one the
// picker shows, and apply() hands over the pair. The signal handlers reach colours_ through this,
// so the page must live as long as its form can send signals.
class ScreenAppPrefsPage : public PrefsPage {
 public:
  ScreenAppPrefsPage() : form_(new ScreenAppPrefWidget) {
    const ScreenAppPref& prefs = ScreenAppPref::instance();
    form_->comboDisplayDriver_->addItem(QStringLiteral("DX8"));
    // A stored driver other than "DX8" gets its own entry. Without it a combo box that is not
    // editable could not select the driver, and apply() would replace it with "DX8".
    if (form_->comboDisplayDriver_->findText(prefs.displayDriver()) < 0) {
      form_->comboDisplayDriver_->addItem(prefs.displayDriver());
    }
    form_->comboDisplayDriver_->setCurrentText(prefs.displayDriver());
    form_->comboDepth_->addItems({QStringLiteral("16"), QStringLiteral("32")});
    form_->comboDepth_->setCurrentText(QString::number(prefs.depth()));
    form_->spinVirtWidth_->setValue(static_cast<int>(prefs.virtualWidth()));
    form_->spinVirtHeight_->setValue(static_cast<int>(prefs.virtualHeight()));
    form_->spinBorderWidth_->setValue(static_cast<int>(prefs.borderWidth()));
    // The entries must follow the values of SFCInactive and SFCActive, because the handlers
    // compare the index with SFCActive.
    form_->comboColorType_->addItems({QStringLiteral("Inactive"), QStringLiteral("Active")});
    colours_[SFCInactive] = prefs.sfcColor(SFCInactive);
    colours_[SFCActive] = prefs.sfcColor(SFCActive);
    // The first entry is current after the filling above, so the picker starts with the inactive
    // colour. The handlers are connected only afterwards and do not run during the set-up.
    form_->rgbColor_->setValue(colours_[SFCInactive]);
    // The index has already changed when this runs, so if the picker reports the new colour as a
    // change, the handler below stores it in the entry it came from.
    QObject::connect(form_->comboColorType_, &QComboBox::currentIndexChanged, form_,
                     [this](int index) { form_->rgbColor_->setValue(colours_[index == SFCActive ? 1 : 0]); });
    // Keeps each edit at once, so switching to the other colour and back does not lose it.
    QObject::connect(form_->rgbColor_, &RGBPicker::valueChanged, form_, [this](Maths::Color4b colour) {
      colours_[form_->comboColorType_->currentIndex() == SFCActive ? 1 : 0] = colour;
    });
  }
  QString title() override { return QStringLiteral("Screen"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("screenapppref.html"); }
  // Both colours are passed on, including the one the picker is not showing.
  void apply() override {
    ScreenAppPref& prefs = ScreenAppPref::instance();
    prefs.setDisplayDriver(form_->comboDisplayDriver_->currentText());
    prefs.setVirtualWidth(static_cast<unsigned int>(form_->spinVirtWidth_->value()));
    prefs.setVirtualHeight(static_cast<unsigned int>(form_->spinVirtHeight_->value()));
    prefs.setDepth(form_->comboDepth_->currentText().toUInt());
    prefs.setBorderWidth(static_cast<unsigned int>(form_->spinBorderWidth_->value()));
    prefs.setSfcColor(SFCInactive, colours_[SFCInactive]);
    prefs.setSfcColor(SFCActive, colours_[SFCActive]);
  }

 private:
  ScreenAppPrefWidget* form_;
  Maths::Color4b colours_[2];
};

}  // namespace

// Defined here because the page classes are local to this code; each call makes a new page filled
// with the current settings.
Utils::Ref<PrefsPage> JAppPref::createPage() { return Utils::Ref<PrefsPage>(new JAppPrefsPage); }

Utils::Ref<PrefsPage> ScreenAppPref::createPage() { return Utils::Ref<PrefsPage>(new ScreenAppPrefsPage); }

}  // namespace JEditor
