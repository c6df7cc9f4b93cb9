/*
 * Keeps a list of references to objects, so that each lives at least until it is removed or the
 * holder goes. Callers see RefHolder alone and get the list behind it from create.
 */
#include "jemanager/ref_holder.h"

#include "jutils/vector.h"

namespace JEditor {

namespace {

class RefHolderImpl : public RefHolder {
 public:
  void add(Utils::Object* object) override {
    // Null is ignored; an object added twice is held twice.
    if (object) held_.add(Utils::Ref<Utils::Object>(object));
  }

  void remove(Utils::Object* object) override {
    for (uint32_t index = 0; object && index < held_.count(); ++index) {
      // One call drops one reference, the first that matches.
      if (held_[index].get() == object) {
        held_.removeAtOrdered(index);
        return;
      }
    }
  }

 private:
  Utils::Vector<Utils::Ref<Utils::Object>> held_;
};

}  // namespace

Utils::Ref<RefHolder> RefHolder::create() { return Utils::Ref<RefHolder>(new RefHolderImpl); }

Utils::Ref<RefHolder> RefHolder::create(Utils::Object* object) {
  Utils::Ref<RefHolder> holder = create();
  holder->add(object);
  return holder;
}

RefHolder::RefHolder() = default;
RefHolder::~RefHolder() = default;

}  // namespace JEditor
