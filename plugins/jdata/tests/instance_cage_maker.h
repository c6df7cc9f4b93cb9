// Files a maker of instance cages under "Instance" for as long as it lives, when none is filed, so that the
// visualiser manager draws the cages of marked and active instances in the tests; withdraws only its own.
#pragma once

namespace JDataTest {

class InstanceCageMaker {
 public:
  InstanceCageMaker();
  ~InstanceCageMaker();
  InstanceCageMaker(const InstanceCageMaker&) = delete;
  InstanceCageMaker& operator=(const InstanceCageMaker&) = delete;

 private:
  bool filed_ = false;
};

}  // namespace JDataTest
