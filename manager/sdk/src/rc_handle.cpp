/*
 * Gives RcObject its constructor and destructor out of line, both defaulted.
 */
#include "jemanager/rc_handle.h"

namespace JEditor {

RcObject::RcObject() = default;
RcObject::~RcObject() = default;

}  // namespace JEditor
