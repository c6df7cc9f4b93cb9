// Bounds reactors: watch the box of one instance and tell their listeners when another instance whose bounds
// events are on starts or stops overlapping it. A reactor works once it is added to the application
// (`Application::add`); copies of a handle share the reactor.
#pragma once

#include <memory>

#include "jserver/export.h"
#include "jserver/instance.h"

namespace J {

class BoundsListener;

class JSERVER_API BoundsReactor {
 public:
  struct Impl;

  BoundsReactor() = default;
  // A reactor on the instance, whose bounds events it switches on; invalid for an invalid instance.
  static BoundsReactor create(const Instance& instance);

  bool valid() const { return impl_ != nullptr; }
  bool operator==(const BoundsReactor& other) const { return impl_ == other.impl_; }
  Instance instance() const;
  // The listener is the caller's and must outlive its registration; each is told once per event.
  unsigned int addListener(BoundsListener* listener);
  unsigned int removeListener(BoundsListener* listener);

  Impl* impl() const { return impl_.get(); }

 private:
  explicit BoundsReactor(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

  std::shared_ptr<Impl> impl_;
};

}  // namespace J
