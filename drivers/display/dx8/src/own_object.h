// Finding the driver's own object behind an interface of the drawing library by its exact type: what
// dynamic_cast gives for a final class, by one comparison of the object's type instead of a walk through its
// interfaces, whose type records every library holds a copy of and compares by name.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace Draw {

template <class T, class Interface>
T* ownObject(Interface* object) {
  static_assert(std::is_final_v<T>, "only a final class is known by its type alone");
  return object && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}

}  // namespace Draw
