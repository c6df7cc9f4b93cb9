// The values the preset buttons of the grid and snap pages step through: lengths (grid spacing, surface snap
// length and spacing) from a millimetre to a kilometre in steps of 1, 2 and 5, and snap angles in degrees.
#pragma once

namespace JEditor {

enum class PresetKind { Length, Angle };

// The largest preset below the value, or the value itself when none is; a value within a hair of a preset
// counts as that preset.
float lowerPreset(PresetKind kind, float value);
// The smallest preset above the value, or the value itself when none is.
float higherPreset(PresetKind kind, float value);

}  // namespace JEditor
