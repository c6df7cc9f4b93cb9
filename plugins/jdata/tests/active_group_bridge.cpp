/*
 * Files a maker for the "Group" kind whose visualisers pass unplugging, replugging and pointer
 * events on to a group tripod. The tripod exists only for type 1; for another type each of those
 * calls does nothing.
 */
#include "active_group_bridge.h"

#include <memory>

#include "group/group_tripod.h"
#include "jejwidgets/visualisee.h"
#include "jejwidgets/visualiser_makers.h"

namespace JDataTest {

namespace {

class ActiveGroupBridge : public JEditor::VisualiserImpl {
 public:
  ActiveGroupBridge(JEditor::VisType type, JEditor::GroupVisualisee& visualisee)
      : VisualiserImpl(type, &visualisee),
        tripod_(type == 1 ? std::make_unique<JEditor::GroupTripod>(visualisee.group(), this) : nullptr) {}

  void unplug() override {
    if (tripod_) tripod_->unplug();
  }
  void replug() override {
    if (tripod_) tripod_->replug();
  }
  void onButtonPress(const JEditor::PointerEvent& event, const J::RayInfo* pick) override {
    if (tripod_) tripod_->onButtonPress(event, pick);
  }
  void onButtonRelease(const JEditor::PointerEvent& event) override {
    if (tripod_) tripod_->onButtonRelease(event);
  }
  void onPosition(const JEditor::PointerEvent& event) override {
    if (tripod_) tripod_->onPosition(event);
  }
  void onMouseOver(const JEditor::PointerEvent& event, bool entered, const J::RayInfo* pick) override {
    if (tripod_) tripod_->onMouseOver(event, entered, pick);
  }

 private:
  // As a member it is destroyed before the VisualiserImpl base, so the visualiser it was given
  // still has that base at the time.
  std::unique_ptr<JEditor::GroupTripod> tripod_;
};

}  // namespace

void fileActiveGroupBridge() {
  const QString kind = QStringLiteral("Group");
  // A kind already filed keeps its maker, so a second call changes nothing.
  if (JEditor::VisualiserMakers::has(kind)) return;
  JEditor::VisualiserMakers::file(kind, [](JEditor::Visualisee& visualisee, JEditor::VisType type) {
    // A visualisee of another class gives a null cast, and so an empty reference instead of a
    // visualiser.
    auto* group = dynamic_cast<JEditor::GroupVisualisee*>(&visualisee);
    return group ? Utils::Ref<JEditor::Visualiser>(new ActiveGroupBridge(type, *group)) : Utils::Ref<JEditor::Visualiser>();
  });
}

}  // namespace JDataTest
