// The grid and snap pages: each shows its preference object's values on its form, lets the preset buttons
// step the lengths and the angle, and hands the form's values back on apply.
#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_forms.h"
#include "gridsnap/grid_snap_proj_pref.h"
#include "gridsnap/preset_field.h"

namespace JEditor {

namespace {

// Lives for one showing of the project settings: the constructor copies the spacing into the form,
// and nothing reaches the preference object until apply().
class GridSnapProjPrefsPage : public PrefsPage {
 public:
  // The initialisers of the preset fields reach through form_, so form_ must stay the first member
  // declared.
  GridSnapProjPrefsPage()
      : form_(new GridSnapProjPrefWidget),
        spacing_(form_->edtGridSpacing_, form_->btnLowPreset_, form_->btnHighPreset_, PresetKind::Length,
                 GridSnapAppPref::kMostLength, QStringLiteral("grid spacing")) {
    spacing_.show(GridSnapProjPref::instance().gridSpacing());
  }
  QString title() override { return QStringLiteral("Grid and Snap"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("gridsnapprojpref.html"); }
  // take() gives back the last shown spacing when the text is invalid, so a bad entry warns the
  // user and leaves the setting as it was.
  void apply() override { GridSnapProjPref::instance().setGridSpacing(spacing_.take()); }

 private:
  GridSnapProjPrefWidget* form_;
  PresetField spacing_;
};

// Works like the project page, with three preset fields that each have their own edit, pair of
// buttons, upper limit and name for the warning.
class GridSnapAppPrefsPage : public PrefsPage {
 public:
  GridSnapAppPrefsPage()
      : form_(new GridSnapAppPrefWidget),
        dist_(form_->edtSurfSnapDist_, form_->btnLowDist_, form_->btnHighDist_, PresetKind::Length,
              GridSnapAppPref::kMostLength, QStringLiteral("snap length")),
        spacing_(form_->edtSurfSnapSpacing_, form_->btnLowSpacing_, form_->btnHighSpacing_, PresetKind::Length,
                 GridSnapAppPref::kMostLength, QStringLiteral("surface snap spacing")),
        angle_(form_->edtSnapAngle_, form_->btnLowAngle_, form_->btnHighAngle_, PresetKind::Angle,
               GridSnapAppPref::kMostAngle, QStringLiteral("snap angle")) {
    const GridSnapAppPref& prefs = GridSnapAppPref::instance();
    // The entries must be added before the index is set, since an empty combo box cannot take an
    // index. Their order matches the enumeration, so the value serves as the index.
    form_->comboGridStyle_->addItems(GridSnapAppPref::gridStyleTexts());
    form_->comboGridStyle_->setCurrentIndex(prefs.gridStyle());
    form_->chkSmartGrid_->setChecked(prefs.smartGrid());
    form_->rgbGridColor_->setValue(prefs.gridColour());
    form_->comboMoveSnap_->addItems(GridSnapAppPref::moveSnapTexts());
    form_->comboMoveSnap_->setCurrentIndex(prefs.moveSnap());
    dist_.show(prefs.surfSnapDist());
    spacing_.show(prefs.surfSnapSpacing());
    form_->chkRotateSnap_->setChecked(prefs.rotateSnap());
    angle_.show(prefs.snapAngle());
  }
  QString title() override { return QStringLiteral("Grid and Snap"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("gridsnapapppref.html"); }
  // Each setter emits changed() by itself when its value differs, so one apply can send several
  // signals. The take() calls may each show a warning, and by then the settings above them have
  // already been handed over.
  void apply() override {
    GridSnapAppPref& prefs = GridSnapAppPref::instance();
    prefs.setGridStyle(form_->comboGridStyle_->currentIndex());
    prefs.setSmartGrid(form_->chkSmartGrid_->isChecked());
    prefs.setGridColour(form_->rgbGridColor_->value());
    prefs.setMoveSnap(form_->comboMoveSnap_->currentIndex());
    prefs.setSurfSnapDist(dist_.take());
    prefs.setSurfSnapSpacing(spacing_.take());
    prefs.setRotateSnap(form_->chkRotateSnap_->isChecked());
    prefs.setSnapAngle(angle_.take());
  }

 private:
  GridSnapAppPrefWidget* form_;
  PresetField dist_;
  PresetField spacing_;
  PresetField angle_;
};

}  // namespace

// The page classes are local to this code, so createPage() of both preference objects is defined
// here; each call builds a new page from the current values.
Utils::Ref<PrefsPage> GridSnapProjPref::createPage() { return Utils::Ref<PrefsPage>(new GridSnapProjPrefsPage); }

Utils::Ref<PrefsPage> GridSnapAppPref::createPage() { return Utils::Ref<PrefsPage>(new GridSnapAppPrefsPage); }

}  // namespace JEditor
