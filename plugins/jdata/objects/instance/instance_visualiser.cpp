#include "instance/instance_visualiser.h"

namespace JEditor {

class InstanceVisualiser::Impl {
 public:
  explicit Impl(const J::Instance& shown) : instance(shown) {}
  J::Instance instance;
};

InstanceVisualiser::InstanceVisualiser(VisType type, InstanceVisualisee* visualisee)
    : VisualiserImpl(type, visualisee), impl_(std::make_unique<Impl>(visualisee->instance())) {}

InstanceVisualiser::~InstanceVisualiser() = default;
void InstanceVisualiser::unplug() {}
void InstanceVisualiser::replug() {}

}  // namespace JEditor
