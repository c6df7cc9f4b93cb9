// What the parts of the layer share: the adapter profile in force, injected failures, the cursor's window and
// the counted base of the layer's objects.
#pragma once

#include <atomic>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>

#include "d3d8/testing.h"

struct WindowRecord;

namespace D3D8Layer {

const D3D8Test::AdapterProfile& profile();
// True, with the result to give, when a failure of that call was injected.
bool takeInjectedFailure(const char* call, HRESULT& result);
// True while a test has switched the devices' recorders on.
bool recording();

// The window that ShowCursor and ClipCursor act on: the one of the latest device made (null: none).
void setCursorWindow(WindowRecord* window);
void forgetCursorWindow(WindowRecord* window);

// The object as the layer's final class T when it is one, else null: what dynamic_cast gives for a final
// class, by one comparison of the object's type instead of a walk through its interfaces, whose type records
// every library holds a copy of and compares by name.
template <class T, class Interface>
T* ownObject(Interface* object) {
  static_assert(std::is_final_v<T>, "only a final class is known by its type alone");
  return object && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}

uint32_t wordOf(float value);
inline uint32_t wordOf(const void* pointer) { return pointer ? 1u : 0u; }

// Reference counting as the root interface has it; the last Release deletes.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID /*interfaceId*/, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  ULONG references() const { return references_; }

 protected:
  virtual ~Counted() = default;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace D3D8Layer
