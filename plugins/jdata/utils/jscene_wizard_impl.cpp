/*
 * Offers to create a zone, a camera and a light, each only when its class is not found yet, and
 * creates them on Finish. The constructor notes what exists, and the state slots keep the pages'
 * completeness and the later pages' relevance in step with the check boxes and names. Reaching the
 * last page runs showSummary, which fixes the create flags and names that accept then uses.
 * Creation runs zone, camera, light; each step hands its result to the next, which falls back on
 * an existing object when that result is invalid.
 */
#include "jscene_wizard_impl.h"

#include <QtGui/QDoubleValidator>

#include <algorithm>
#include <cmath>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jewidgets/markup.h"
#include "jmaths/color.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/light.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"
#include "wizard_icons.h"

namespace JEditor {

namespace {

// The radius the light page promises, for a camera that stands at its zone's centre.
constexpr float kDefaultLightRadius = 10.0f;

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QByteArray engineName(const QString& name) { return name.toUtf8(); }

void announce(const J::Object& object) {
  if (JData* data = getJData()) data->objectCreated(object, false);
}

// The box of what the zone holds; an empty one is a point at the root's origin.
Maths::Box3f zoneBox(const J::Zone& zone) {
  const Maths::Box3f box = zone.box();
  return box.valid() ? box : Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Gives an invalid handle when there is no object of the class.
template <class Kind>
Kind firstOf() {
  J::ObjectIterator objects = J::ObjectIterator::create(Kind::classType());
  return objects.valid() ? Kind::cast(objects.current()) : Kind();
}

// The sorted names of the class's objects in every open database, the first current.
void fillCombo(QComboBox& combo, unsigned int classType) {
  QStringList names;
  for (J::ObjectIterator objects = J::ObjectIterator::create(classType); objects.valid(); objects.next()) {
    names.append(nameOf(objects.current()));
  }
  names.sort();
  combo.clear();
  combo.addItems(names);
  combo.setCurrentIndex(0);
}

}  // namespace

JSceneWizardImpl::JSceneWizardImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JSceneWizard(parent, name, modal, flags) {
  setWindowIcon(sceneWizardIcon());
  setOption(QWizard::HaveHelpButton);
  DlgHelpers::addHelp(this, nullptr, "jscenewizard.html");
  connect(this, &QWizard::helpRequested, this, &JSceneWizardImpl::onClickHelp);
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    // page() gives null for the id -1 that QWizard reports when no page is current.
    if (QWizardPage* shown = page(id)) onSelected(shown->title());
  });
  {
    const BusyMark busy;
    zoneExists_ = J::Concept(J::Zone::classType()).valid();
    // Cameras and lights count as present only along with a zone, so without a zone all three
    // pages start out appropriate.
    cameraExists_ = zoneExists_ && J::Concept(J::Camera::classType()).valid();
    lightExists_ = zoneExists_ && J::Concept(J::Light::classType()).valid();
  }
  pageZone_->setAppropriate(!zoneExists_);
  pageCamera_->setAppropriate(!cameraExists_);
  pageLight_->setAppropriate(!lightExists_);
  connect(chkCreateZone_, &QCheckBox::toggled, this, &JSceneWizardImpl::setZoneWidgetState);
  connect(edtZone_, &QLineEdit::textChanged, this, &JSceneWizardImpl::setZoneWidgetState);
  connect(chkCreateCamera_, &QCheckBox::toggled, this, &JSceneWizardImpl::setCameraWidgetState);
  connect(edtCamera_, &QLineEdit::textChanged, this, &JSceneWizardImpl::setCameraWidgetState);
  connect(edtCamDistance_, &QLineEdit::textChanged, this, &JSceneWizardImpl::setCameraWidgetState);
  edtCamDistance_->setText(QString::number(3.0, 'g', 6));
  auto* distances = new QDoubleValidator(edtCamDistance_);
  distances->setBottom(0.0);
  // toFloat reads the C locale, so the validator must accept the same form: "3,5" would turn into
  // 0.
  distances->setLocale(QLocale::c());
  edtCamDistance_->setValidator(distances);
  comboInZone_->setEnabled(zoneExists_);
  if (zoneExists_) fillCombo(*comboInZone_, J::Zone::classType());
  connect(chkCreateLight_, &QCheckBox::toggled, this, &JSceneWizardImpl::setLightWidgetState);
  connect(edtLight_, &QLineEdit::textChanged, this, &JSceneWizardImpl::setLightWidgetState);
  comboOnCamera_->setEnabled(cameraExists_);
  if (cameraExists_) fillCombo(*comboOnCamera_, J::Camera::classType());
}

JSceneWizardImpl::~JSceneWizardImpl() { DlgHelpers::removeHelp(this); }

int JSceneWizardImpl::nextId() const { return nextAppropriatePage(*this); }

// Refreshes the page that comes up, because the flags of later pages may depend on choices changed
// since, and puts the cursor in its name field. Pages are told apart by title, so the titles must
// differ.
void JSceneWizardImpl::onSelected(const QString& title) {
  if (title == pageZone_->title()) {
    setZoneWidgetState();
    edtZone_->setFocus();
    edtZone_->selectAll();
  } else if (title == pageCamera_->title()) {
    setCameraWidgetState();
    edtCamera_->setFocus();
    edtCamera_->selectAll();
  } else if (title == pageLight_->title()) {
    setLightWidgetState();
    edtLight_->setFocus();
    edtLight_->selectAll();
  } else if (title == pageFinished_->title()) {
    showSummary();
  }
}

void JSceneWizardImpl::setZoneWidgetState() {
  const bool on = chkCreateZone_->isChecked();
  edtZone_->setEnabled(on);
  lblZoneName_->setEnabled(on);
  // A ticked box without a name blocks the page and leaves the later pages' flags as they were.
  if (on && edtZone_->text().isEmpty()) {
    pageZone_->setComplete(false);
    return;
  }
  // Without a new zone there is nothing to hold a camera or a light, so both pages drop out; with
  // one, each is offered if its class is missing.
  pageCamera_->setAppropriate(on && !cameraExists_);
  pageLight_->setAppropriate(on && !lightExists_);
  pageZone_->setComplete(true);
}

void JSceneWizardImpl::setCameraWidgetState() {
  const bool on = chkCreateCamera_->isChecked();
  edtCamera_->setEnabled(on);
  lblCameraName_->setEnabled(on);
  if (on && edtCamera_->text().isEmpty()) {
    pageCamera_->setComplete(false);
    return;
  }
  // Overrides what the zone page set for the light: no new camera, no light page.
  pageLight_->setAppropriate(on && !lightExists_);
  pageCamera_->setComplete(true);
}

void JSceneWizardImpl::setLightWidgetState() {
  const bool on = chkCreateLight_->isChecked();
  edtLight_->setEnabled(on);
  lblLightName_->setEnabled(on);
  pageLight_->setComplete(!on || !edtLight_->text().isEmpty());
}

void JSceneWizardImpl::showSummary() {
  QLabel* labels[] = {lblObject1_, lblObject2_, lblObject3_};
  int used = 0;
  // Whether the object is to be created; if so its line takes the next label and its name is kept.
  auto choose = [&](bool exists, QCheckBox* box, WizardPage* page, const QString& line, QLineEdit* field,
                    QString& name) {
    // A box may stay ticked on a page that an earlier choice has ruled out, so the page's flag
    // counts too.
    if (exists || !box->isChecked() || !page->appropriate()) return false;
    name = field->text();
    // The line is rich text, so a name holding "<" or "&" is escaped to appear as typed.
    labels[used++]->setText(line.arg(name.toHtmlEscaped()));
    return true;
  };
  createZone_ = choose(zoneExists_, chkCreateZone_, pageZone_, tr("A Zone called <b>%1</b>."), edtZone_, zoneName_);
  createCamera_ = choose(cameraExists_, chkCreateCamera_, pageCamera_, tr("A Camera called <b>%1</b>."), edtCamera_,
                         cameraName_);
  createLight_ =
      choose(lightExists_, chkCreateLight_, pageLight_, tr("A Light called <b>%1</b>."), edtLight_, lightName_);
  // A camera alone takes the first label, and the other two lose any text from an earlier visit.
  for (int index = used; index < 3; ++index) labels[index]->clear();
  pageFinished_->setComplete(createZone_ || createCamera_ || createLight_);
}

bool JSceneWizardImpl::namesAreFree() {
  struct Name {
    bool created;
    bool taken;
    const char* kind;
    const QString& text;
  };
  const QByteArray camera = engineName(cameraName_);
  const QByteArray light = engineName(lightName_);
  // The camera's name also goes to its group and the light's to its instance, so each name is
  // looked up in two classes.
  const Name names[] = {
      {createCamera_, J::Group::find(camera.constData()).valid(), "Group", cameraName_},
      {createCamera_, J::Camera::find(camera.constData()).valid(), "Camera", cameraName_},
      {createLight_, J::Light::find(light.constData()).valid(), "Light", lightName_},
      {createLight_, J::Instance::find(light.constData()).valid(), "Instance", lightName_},
  };
  for (const Name& name : names) {
    if (!name.created || !name.taken) continue;
    // Both arguments are filled in at once, so a "%1" inside the name is left as it is.
    Prompter::information(this, windowTitle(),
                          tr("The name %2 is taken by another %1: choose another name.")
                              .arg(QString::fromUtf8(name.kind), name.text));
    return false;
  }
  return true;
}

void JSceneWizardImpl::accept() {
  // Returning without the base accept keeps the wizard open for another name.
  if (!namesAreFree()) return;
  createLight(createCamera(createZone()));
  QWizard::accept();
}

J::Zone JSceneWizardImpl::createZone() {
  if (!createZone_) return J::Zone();
  const BusyMark busy;
  const J::Zone zone = J::Zone::create(engineName(zoneName_).constData());
  if (!zone.valid()) return zone;
  Markup::addCreateMarkup(zone.root());
  announce(zone);
  return zone;
}

// The zone is the one just created, else the one picked in the combo box, else the first found.
// The camera sits in a group of the same name under the zone's root, and it is the group that gets
// positioned.
J::Camera JSceneWizardImpl::createCamera(const J::Zone& created) {
  if (!createCamera_) return J::Camera();
  const BusyMark busy;
  J::Zone zone = created;
  if (!zone.valid() && !comboInZone_->currentText().isEmpty()) {
    zone = J::Zone::find(engineName(comboInZone_->currentText()).constData());
  }
  if (!zone.valid()) zone = firstOf<J::Zone>();
  if (!zone.valid()) return J::Camera();
  const QByteArray name = engineName(cameraName_);
  J::Group group = J::Group::create(name.constData(), zone.root());
  if (!group.valid()) return J::Camera();
  const Maths::Box3f box = zoneBox(zone);
  group.setPosition(box.centre());
  announce(group);
  J::Camera camera = J::Camera::create(name.constData(), group);
  if (!camera.valid()) return camera;
  announce(camera);
  const float distance = edtCamDistance_->text().toFloat();
  // Backs away from the centre against the view direction: with centre (0, 0, 0), direction (0, 0,
  // 1) and distance 3 the group ends at (0, 0, -3).
  group.setPosition(group.position() + group.orientation().direction() * -distance);
  // A far clip that would not reach past the front clip, as an empty or flat zone gives, keeps the default.
  const float farClip = std::max(2.0f * box.dimensions().z, 10.0f * distance);
  if (farClip > camera.frontClip()) camera.setFarClip(farClip);
  return camera;
}

void JSceneWizardImpl::createLight(const J::Camera& created) {
  if (!createLight_) return;
  const BusyMark busy;
  J::Camera camera = created;
  if (!camera.valid() && !comboOnCamera_->currentText().isEmpty()) {
    camera = J::Camera::find(engineName(comboOnCamera_->currentText()).constData());
  }
  if (!camera.valid()) camera = firstOf<J::Camera>();
  if (!camera.valid()) return;
  const J::Group group = camera.group();
  const QByteArray name = engineName(lightName_);
  J::Light light = J::Light::create(name.constData());
  if (!light.valid()) return;
  const J::Zone zone = group.zone();
  const Maths::Vec3<float> offset = group.position(zone.root()) - zoneBox(zone).centre();
  const float squares = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
  // The reach is one and a half times the camera's distance from the zone's centre: an offset of
  // (0, 0, -3) has squares 9 and gives 4.5, while a camera at the centre gives 0 and takes the
  // default.
  const float reach = squares > 0.0f ? 1.5f * std::sqrt(squares) : 0.0f;
  light.setRadius(reach > 0.0f ? reach : kDefaultLightRadius);
  light.setIntensityO(1.0f);
  light.setIntensityR(0.5f);
  light.setColor(Maths::Vec3<float>(Maths::Color4b(255, 255, 255, 255)));
  announce(light);
  // The instance joins the camera's own group, so the light moves with that group.
  const J::Instance instance = J::Instance::create(name.constData(), light, group);
  if (instance.valid()) announce(instance);
}

void JSceneWizardImpl::onClickHelp() {
  if (Manager* manager = Manager::instance()) manager->helpManager()->displayContextHelp();
}

void runSceneWizard() {
  JSceneWizardImpl wizard(nullptr, "JSceneWizard", true);
  // The result is not needed, because accept has done the creating by the time this returns.
  Prompter::current().runForm(wizard);
}

}  // namespace JEditor
