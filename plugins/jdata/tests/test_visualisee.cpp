/*
 * Compares test visualisees by their number and lets each make visualisers that share one record
 * with the test. A visualiser takes its serial from that record, registers the shared object and
 * draws the cage on construction, then logs the events it is told of. Unplug and replug take the
 * cage out and put it back, and destruction undoes both the cage and the registration.
 */
#include "test_visualisee.h"

#include "jejwidgets/vis_manager.h"
#include "jemanager/je_event.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/camera_layer.h"
#include "jserver/database.h"
#include "jserver/group.h"

namespace JDataTest {

namespace {

constexpr unsigned int kYellow = 0xffffff00u;

const TestVisualisee* sameKind(const JEditor::Visualisee& other) {
  return other.typeName() == QLatin1String("Test") ? dynamic_cast<const TestVisualisee*>(&other) : nullptr;
}

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

}  // namespace

bool TestVisualisee::equals(const JEditor::Visualisee& other) const {
  const TestVisualisee* same = sameKind(other);
  return same && same->number_ == number_;
}

bool TestVisualisee::lessSameKind(const JEditor::Visualisee& other) const {
  const TestVisualisee* same = sameKind(other);
  return same && number_ < same->number_;
}

Utils::Ref<JEditor::Visualiser> TestVisualisee::createVisualiser(JEditor::VisType type) {
  return Utils::Ref<JEditor::Visualiser>(new TestVisualiser(type, this, shared_));
}

// The body reads the member shared_, as the parameter has been moved from. The serial is counted
// up before use, so the first visualiser of a record is number 1.
TestVisualiser::TestVisualiser(JEditor::VisType type, TestVisualisee* visualisee,
                               std::shared_ptr<TestVisualisee::Shared> shared)
    : VisualiserImpl(type, visualisee),
      shared_(std::move(shared)),
      manager_(JEditor::VisManager::find().get()),
      serial_(++shared_->made) {
  if (manager_) manager_->registerObject(shared_->registered, this);
  drawCage();
}

TestVisualiser::~TestVisualiser() {
  removeCage();
  // This looks up the registered object again, so a test must leave it unchanged while visualisers
  // live. The guarded pointer turns null if the manager goes first.
  if (manager_) manager_->unregisterObject(shared_->registered, this);
}

void TestVisualiser::note(const QString& what) {
  shared_->log.append(QStringLiteral("%1#%2 %3").arg(kind()).arg(serial_).arg(what));
}

void TestVisualiser::drawCage() {
  // Without a box object there is nothing to draw, and a cage already standing is kept, so a
  // repeated replug adds no second one.
  if (!shared_->boxed.valid() || cage_.valid()) return;
  const J::Database shown = J::Database::transient();
  mesh_ = J::Mesh::create(nullptr, shown);
  JEditor::VisHelpers::addCage(mesh_, shared_->boxed.box(), 0.05f, JEditor::VisHelpers::uniformShader(kYellow));
  cage_ = J::Instance::create(nullptr, mesh_, shared_->boxed.group(), shown);
  // Picking rays pass through the cage to what it surrounds.
  cage_.setIntersectable(false);
}

void TestVisualiser::removeCage() {
  // The instance goes before the mesh it shows. Clearing both handles lets drawCage start afresh
  // and makes a second removal, as in unplug and then destruction, do nothing.
  if (cage_.valid()) cage_.destroy();
  if (mesh_.valid()) mesh_.destroy();
  cage_ = J::Instance();
  mesh_ = J::Mesh();
}

void TestVisualiser::unplug() {
  note(QStringLiteral("unplug"));
  removeCage();
}

void TestVisualiser::replug() {
  note(QStringLiteral("replug"));
  drawCage();
}

void TestVisualiser::onButtonPress(const JEditor::PointerEvent&, const J::RayInfo* pick) {
  note(QStringLiteral("press ") + (pick ? nameOf(pick->instance) : QStringLiteral("-")));
  // Comes last because dropping the mark may release this visualiser; the press is logged by then.
  if (shared_->unmarkOnPress && manager_) manager_->visualise(false, kind(), theVisualisee());
}

void TestVisualiser::onButtonRelease(const JEditor::PointerEvent&) { note(QStringLiteral("release")); }

void TestVisualiser::onPosition(const JEditor::PointerEvent& event) {
  note(QStringLiteral("position %1").arg(event.layerPos().x));
}

void TestVisualiser::onMouseOver(const JEditor::PointerEvent&, bool entered, const J::RayInfo* pick) {
  note(QStringLiteral("%1 %2").arg(entered ? "enter" : "leave", pick && pick->hit ? nameOf(pick->instance) : "-"));
}

}  // namespace JDataTest
