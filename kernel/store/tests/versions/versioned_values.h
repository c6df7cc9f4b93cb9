// What the class-version tests store and expect back, and the variables that pass the volume and the
// objects' OIDs from the storing test to the loader programs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VersionValues {

constexpr char kVolumeVariable[] = "JKSTORE_VERSION_VOLUME";
constexpr char kItemsVariable[] = "JKSTORE_VERSION_ITEMS";
constexpr char kNotesVariable[] = "JKSTORE_VERSION_NOTES";

inline int32_t itemCount(size_t i) { return static_cast<int32_t>(10 + i); }
inline double itemWeight(size_t i) { return 0.5 * static_cast<double>(i); }
inline int32_t itemTag(size_t i) { return static_cast<int32_t>(100 + i); }
inline int32_t noteValue(size_t i) { return static_cast<int32_t>(1000 + i); }

}  // namespace VersionValues
