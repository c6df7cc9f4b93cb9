/*
 * Lends the visualiser registry a function that builds cages for instance visualisees, for the
 * lifetime of one object that remembers whether it did the filing.
 */
#include "instance_cage_maker.h"

#include "instance/instance_visualiser.h"
#include "jejwidgets/visualiser_makers.h"

namespace JDataTest {

namespace {

QString kind() { return QStringLiteral("Instance"); }

Utils::Ref<JEditor::Visualiser> makeCages(JEditor::Visualisee& visualisee, JEditor::VisType type) {
  // A visualisee of another kind gets a null reference, so no visualiser is built.
  auto* instance = dynamic_cast<JEditor::InstanceVisualisee*>(&visualisee);
  return instance ? Utils::Ref<JEditor::Visualiser>(new JEditor::InstanceVisualiser(type, instance))
                  : Utils::Ref<JEditor::Visualiser>();
}

}  // namespace

InstanceCageMaker::InstanceCageMaker() {
  if (JEditor::VisualiserMakers::has(kind())) return;
  JEditor::VisualiserMakers::file(kind(), &makeCages);
  filed_ = true;
}

InstanceCageMaker::~InstanceCageMaker() {
  if (filed_) JEditor::VisualiserMakers::withdraw(kind());
}

}  // namespace JDataTest
