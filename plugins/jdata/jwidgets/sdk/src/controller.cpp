/*
 * Defines the default constructor and destructor of Controller out of line.
 */
#include "jejwidgets/controller.h"

namespace JEditor {

Controller::Controller() = default;
Controller::~Controller() = default;

}  // namespace JEditor
