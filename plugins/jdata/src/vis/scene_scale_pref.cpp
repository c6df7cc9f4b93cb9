/*
 * Holds one validated scale, edited through a preferences page and kept in a property bag. The
 * page and the project's reading both go through setScale, which stores the value and then signals
 * it; reading holds back changed() but not scaleChanged().
 */
#include "vis/scene_scale_pref.h"

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QWidget>

#include <cmath>

#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

constexpr float kMostScale = 1.0e6f;

class SceneScalePage : public PrefsPage {
 public:
  explicit SceneScalePage(SceneScalePref& pref) : pref_(pref) {}

  QString title() override { return QStringLiteral("Scene Scale"); }
  QWidget* widget() override {
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    field_ = new QDoubleSpinBox(page);
    field_->setObjectName(QStringLiteral("SceneScale"));
    // Set before the range, whose limits are rounded to the decimals in force: at the default 2,
    // the minimum 0.001 would become 0.
    field_->setDecimals(3);
    field_->setRange(0.001, kMostScale);
    field_->setValue(pref_.scale());
    layout->addRow(QStringLiteral("Scene scale:"), field_);
    return page;
  }
  void apply() override {
    // The field is null until widget() has built the page.
    if (field_) pref_.setScale(static_cast<float>(field_->value()));
  }
  QString helpFile() override { return QString(); }

 private:
  SceneScalePref& pref_;
  QDoubleSpinBox* field_ = nullptr;
};

}  // namespace

SceneScalePref::SceneScalePref() { registerWithEditor(this); }

QString SceneScalePref::name() { return QStringLiteral("Core/Scene Scale"); }

Utils::Ref<PrefsPage> SceneScalePref::createPage() { return Utils::Ref<PrefsPage>(new SceneScalePage(*this)); }

void SceneScalePref::read(const Utils::Ref<PropertyBag>& bag) {
  float stored = kDefaultScale;
  if (bag && !bag->getFloat("SceneScale", stored)) stored = kDefaultScale;
  // Replaced here because setScale ignores a bad value, which would leave the earlier scale in
  // place.
  if (!std::isfinite(stored) || stored <= 0.0f || stored > kMostScale) stored = kDefaultScale;
  loading_ = true;
  setScale(stored);
  loading_ = false;
}

Utils::Ref<PropertyBag> SceneScalePref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setFloat("SceneScale", scale_);
  return bag;
}

void SceneScalePref::setScale(float scale) {
  // An equal value stops here too, so neither signal is repeated.
  if (!std::isfinite(scale) || scale <= 0.0f || scale > kMostScale || scale == scale_) return;
  scale_ = scale;
  if (!loading_) emit changed();
  emit scaleChanged(scale);
}

}  // namespace JEditor
