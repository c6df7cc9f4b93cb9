/*
 * Registers a component class with a static object; each AnswerObject it makes answers 42.
 */
#include "test_classes.h"

#include "jcom/class_factory_base.h"

namespace {

class AnswerObject : public Com::ComObject<ComTesting::Answer> {
 public:
  int answer() override { return 42; }
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<AnswerObject>> registrar(ComTesting::kAnswerClassId);

}  // namespace
