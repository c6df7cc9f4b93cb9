// The progress dialog shown while marks are made or dropped: "Changing visualisation...", no cancel button,
// at 0 while the change runs and at 100 when it is done. It goes through the prompter.
#pragma once

#include <functional>

namespace JEditor {

void changeVisualisation(const std::function<void()>& change);

}  // namespace JEditor
