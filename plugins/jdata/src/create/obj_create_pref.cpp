/*
 * Keeps the creation distance and offers it on a preferences page. The page and the loading of
 * stored preferences both go through setCreateDistance, which tells listeners of a new distance;
 * loading_ holds back the general changed signal while stored values are read, so that loading
 * does not pass for an edit by the user.
 */
#include "create/obj_create_pref.h"

#include <QtWidgets/QDoubleSpinBox>

#include <cmath>

#include "jemanager/plugin_tool.h"
#include "ui_obj_create_pref_widget.h"

namespace JEditor {

namespace {

class ObjCreatePrefWidget : public QWidget, public Ui::ObjCreatePrefWidget {
 public:
  ObjCreatePrefWidget() {
    setupUi(this);
    setObjectName(QStringLiteral("ObjCreatePrefWidget"));
  }
};

class ObjCreatePrefsPage : public PrefsPage {
 public:
  // The form takes the distance when the page is made and does not follow later changes; apply
  // writes it back.
  ObjCreatePrefsPage() : form_(new ObjCreatePrefWidget) {
    form_->spinCreateDistance_->setValue(ObjCreatePref::instance().createDistance());
  }
  QString title() override { return QStringLiteral("Object Creation"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("objcreatepref.html"); }
  void apply() override {
    ObjCreatePref::instance().setCreateDistance(static_cast<float>(form_->spinCreateDistance_->value()));
  }

 private:
  ObjCreatePrefWidget* form_;
};

// Parses the text itself so that the number can be checked: "250" is taken, while "0", "-5", "nan"
// or "200000" give the default, as does a missing bag or entry.
float storedDistance(const Utils::Ref<PropertyBag>& bag) {
  QString text;
  if (!bag || !bag->getString("CreateDistance", text)) return ObjCreatePref::kDefaultCreateDistance;
  bool ok = false;
  const float value = text.trimmed().toFloat(&ok);
  const bool usable = ok && std::isfinite(value) && value > 0.0f && value <= ObjCreatePref::kMostCreateDistance;
  return usable ? value : ObjCreatePref::kDefaultCreateDistance;
}

}  // namespace

ObjCreatePref::ObjCreatePref() {
  registerWithEditor(this);
}

QString ObjCreatePref::name() { return QStringLiteral("Core/Object Creation"); }

Utils::Ref<PrefsPage> ObjCreatePref::createPage() { return Utils::Ref<PrefsPage>(new ObjCreatePrefsPage); }

void ObjCreatePref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setCreateDistance(storedDistance(bag));
  loading_ = false;
}

Utils::Ref<PropertyBag> ObjCreatePref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setFloat("CreateDistance", createDistance_);
  return bag;
}

void ObjCreatePref::setCreateDistance(float metres) {
  // An unchanged distance emits nothing.
  if (metres == createDistance_) return;
  createDistance_ = metres;
  emit changedCreateDistance(metres);
  if (!loading_) emit changed();
}

}  // namespace JEditor
