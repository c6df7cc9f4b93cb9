/*
 * Turns the user's choice of location rule into a position and a zone. The pick and camera group
 * must be set before prepare, which reads both to choose the databases on offer and the rules
 * enabled. Afterwards position and zone read the radio buttons afresh on each call, so they follow
 * the current choice.
 */
#include "placement.h"

#include <QtCore/QLocale>
#include <QtGui/QValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>

#include <cmath>

#include "jejwidgets/database_pr.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/jdata.h"
#include "jewidgets/focus_line_edit.h"
#include "jserver/instance.h"

namespace JEditor {

namespace {

// Whether the database is held by a writable engine database file of the scene-data handler.
bool inWritableDatabaseFile(const J::Database& database) {
  if (!database.valid()) return false;
  JFileHandler* handler = JFileHandler::find();
  Utils::Ref<JFileItem> item = handler ? handler->itemForDatabase(database) : Utils::Ref<JFileItem>();
  // A missing handler or an unknown database leaves item empty, which counts as not writable.
  return item && item->kind() == JFileItem::DatabaseFile && !item->readOnly();
}

QValidator* cLocaleRealValidator(QObject* parent) {
  auto* validator = new QDoubleValidator(parent);
  QLocale c = QLocale::c();
  // Group separators are refused, so "1,000" is not accepted; "2.5" is, whatever the user's
  // locale. This matches how distance() parses the text.
  c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
  validator->setLocale(c);
  return validator;
}

}  // namespace

Placement::Placement(QWidget* dialog, QRadioButton* pickPoint, QRadioButton* halfway, QRadioButton* distance,
                     FocusLineEdit* distanceEdit)
    : buttons_(new QButtonGroup(dialog)),
      pickPoint_(pickPoint),
      halfway_(halfway),
      distance_(distance),
      distanceEdit_(distanceEdit) {
  buttons_->addButton(pickPoint, AtPickPoint);
  buttons_->addButton(halfway, HalfwayToPickPoint);
  buttons_->addButton(distance, DistanceFromCamera);
}

void Placement::prepare(DatabasePR& database) {
  if (inWritableDatabaseFile(J::Database::find(cameraGroup_.zone()))) database.fillDatabasesOnly();
  const bool usable = pickUsable();
  pickPoint_->setEnabled(usable);
  halfway_->setEnabled(usable);
  // The distance rule needs no pick, so one rule is available even when the pick hit nothing.
  distance_->setEnabled(true);
  (usable ? pickPoint_ : distance_)->setChecked(true);
  distanceEdit_->setValidator(cLocaleRealValidator(distanceEdit_));
  Utils::Ref<JData> tool = JData::find();
  distanceEdit_->setText(QString::number(tool ? tool->defaultCreateDistance() : 0.0f, 'g', 6));
  // Checking a button in code emits no clicked signal, so the edit's state is brought into line
  // here.
  ruleClicked();
}

float Placement::distance() const {
  bool number = false;
  const float d = distanceEdit_->text().toFloat(&number);
  // Both tests are needed, because text such as "inf" can parse as a number without being finite.
  return number && std::isfinite(d) ? d : 0.0f;
}

Maths::Vec3<float> Placement::position() const {
  if (pickPoint_->isChecked()) return pick_.point;
  const J::Group root = cameraGroup_.zone().root();
  const Maths::Vec3<float> camera = cameraGroup_.position(root);
  // The midpoint: a pick at (10, 0, 0) and a camera at (2, 0, 0) give (6, 0, 0).
  if (halfway_->isChecked()) return (pick_.point + camera) * 0.5f;
  return camera + cameraGroup_.orientation(root).direction() * distance();
}

J::Zone Placement::zone() const {
  // Only the pick-point rule takes the picked instance's zone; the halfway rule stays in the
  // camera's.
  return pickPoint_->isChecked() ? pick_.instance.group().zone() : cameraGroup_.zone();
}

void Placement::ruleClicked() { distanceEdit_->setEnabled(distance_->isChecked()); }

}  // namespace JEditor
