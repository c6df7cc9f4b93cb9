// The maths values that the pickers' signals carry, known to Qt's type system by these names, so that their
// signals can be queued across threads and recorded by signal spies. The library registers them when it loads.
#pragma once

#include <QtCore/QMetaType>

#include "jmaths/color.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

Q_DECLARE_METATYPE(Maths::Color4b)
Q_DECLARE_METATYPE(Maths::Vec2f)
Q_DECLARE_METATYPE(Maths::Vec3f)
Q_DECLARE_METATYPE(Maths::Quat4f)
