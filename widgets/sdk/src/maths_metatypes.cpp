/*
 * Registers the maths value types with Qt's meta-object system during static initialisation, so
 * signals and variants can carry them by name.
 */
#include "jewidgets/maths_metatypes.h"

namespace {

bool registerMathsMetaTypes() {
  qRegisterMetaType<Maths::Color4b>("Maths::Color4b");
  qRegisterMetaType<Maths::Vec2f>("Maths::Vec2f");
  qRegisterMetaType<Maths::Vec3f>("Maths::Vec3f");
  qRegisterMetaType<Maths::Quat4f>("Maths::Quat4f");
  return true;
}

const bool theMathsMetaTypes = registerMathsMetaTypes();

}  // namespace
