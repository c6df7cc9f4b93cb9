/*
 * Lets the user choose a geometry type and then an object of that type. Builders registered with
 * addGeomBuilder() supply the type labels; the chosen label is matched back to its builder, whose
 * class type sets up the object box. Add the builders before calling selectFirst().
 */
#include "jejwidgets/geom_pr.h"

#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/prompter.h"
#include "ui_geom_prw.h"

using JEditor::JObjectItemBuilder;
using JEditor::Prompter;

GeomPR::GeomPR(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<Ui::GeomPRW>()) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->gbGeomLayout->setAlignment(form_->columnGeom, Qt::AlignTop);
  form_->comboGeom_->hideBox();
  resize(minimumSizeHint());
  connect(form_->comboGeomType_, &QComboBox::textActivated, this, &GeomPR::onGeomTypeActivated);
  form_->comboGeomType_->setEnabled(false);
  form_->comboGeom_->setEnabled(false);
}

GeomPR::~GeomPR() = default;

void GeomPR::addGeomBuilder(JObjectItemBuilder* builder) {
  builders_.add(builder);
  QStringList labels;
  for (uint32_t i = 0; i < builders_.count(); ++i) labels.append(builders_[i]->label());
  // Sorting breaks the match between rows and builders_, so lookups go by label, not by index.
  labels.sort();
  form_->comboGeomType_->clear();
  form_->comboGeomType_->addItems(labels);
  const bool offered = builders_.count() != 0;
  form_->comboGeomType_->setEnabled(offered);
  form_->comboGeom_->setEnabled(offered);
}

void GeomPR::selectFirst() {
  if (form_->comboGeomType_->count() == 0) return;
  form_->comboGeomType_->setCurrentIndex(0);
  // setCurrentIndex() does not emit textActivated, so the handler is called directly.
  onGeomTypeActivated(form_->comboGeomType_->itemText(0));
}

// The first builder with the label wins. The old selection is cleared because it was made for the
// former type.
void GeomPR::onGeomTypeActivated(const QString& label) {
  for (uint32_t i = 0; i < builders_.count(); ++i) {
    if (builders_[i]->label() != label) continue;
    form_->comboGeom_->setClassType(builders_[i]->classType());
    form_->comboGeom_->setSelection(J::Object());
    return;
  }
}

bool GeomPR::validate() {
  // Without builders the box is disabled and no geometry can be demanded, so the check passes.
  if (builders_.count() == 0 || form_->comboGeom_->selection().valid()) return true;
  Prompter::information(nullptr, QStringLiteral("No Geom selected"), QStringLiteral("Please select a Geom."));
  return false;
}

J::Geom GeomPR::geom() const {
  return builders_.count() != 0 ? J::Geom::cast(form_->comboGeom_->selection()) : J::Geom();
}
