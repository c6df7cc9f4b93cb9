// The keys of the window's input driver (SDL's key codes) as the X keysyms that keyboard listeners hear,
// and back: printable keys are their character codes in both.
#pragma once

#include <cstdint>

namespace J {

// 0 for a key without a keysym.
unsigned int keysymOfKey(uint32_t key);
// 0 for a keysym without a key.
uint32_t keyOfKeysym(unsigned int keysym);

}  // namespace J
