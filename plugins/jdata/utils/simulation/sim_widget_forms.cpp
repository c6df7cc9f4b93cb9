/*
 * Builds the parameter panels from their generated forms, then gives each the caller's object name
 * or, without one, its class name.
 */
#include "simulation/sim_widget_forms.h"

namespace JEditor {

namespace {

// Called after setupUi, so the name given here is the one that stays.
void nameForm(QWidget& form, const char* name, const char* fallback) {
  form.setObjectName(QString::fromUtf8(name && *name ? name : fallback));
}

}  // namespace

SimCircleWidget::SimCircleWidget(QWidget* parent, const char* name) : QWidget(parent) {
  setupUi(this);
  nameForm(*this, name, "SimCircleWidget");
}

SimLineWidget::SimLineWidget(QWidget* parent, const char* name) : QWidget(parent) {
  setupUi(this);
  nameForm(*this, name, "SimLineWidget");
}

SimBlankWidget::SimBlankWidget(QWidget* parent, const char* name) : QWidget(parent) {
  setupUi(this);
  nameForm(*this, name, "SimBlankWidget");
}

}  // namespace JEditor
