/*
 * Gives Visualiser pointer handlers that ignore their events and ray information, beside its
 * defaulted constructor and destructor.
 */
#include "jemanager/visualiser.h"

namespace JEditor {

Visualiser::Visualiser() = default;
Visualiser::~Visualiser() = default;
void Visualiser::onButtonPress(const PointerEvent&, const J::RayInfo*) {}
void Visualiser::onButtonRelease(const PointerEvent&) {}
void Visualiser::onPosition(const PointerEvent&) {}
void Visualiser::onMouseOver(const PointerEvent&, bool, const J::RayInfo*) {}

}  // namespace JEditor
