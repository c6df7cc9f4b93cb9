/*
 * Translates key numbers in both directions between SDL and X. Printable codes pass straight
 * through, and the rest are looked up in one shared table by a linear search. A code found in
 * neither place becomes 0.
 */
#include "key_codes.h"

#include <SDL2/SDL_keycode.h>

namespace J {

namespace {

struct KeyPair {
  uint32_t key;
  unsigned int keysym;
};

// Searched from either column with the first match winning, so a key or keysym entered twice would
// break the round trip.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, 0xFF08}, {SDLK_TAB, 0xFF09},     {SDLK_RETURN, 0xFF0D},      {SDLK_PAUSE, 0xFF13},
    {SDLK_ESCAPE, 0xFF1B},    {SDLK_DELETE, 0xFFFF},  {SDLK_HOME, 0xFF50},        {SDLK_LEFT, 0xFF51},
    {SDLK_UP, 0xFF52},        {SDLK_RIGHT, 0xFF53},   {SDLK_DOWN, 0xFF54},        {SDLK_PAGEUP, 0xFF55},
    {SDLK_PAGEDOWN, 0xFF56},  {SDLK_END, 0xFF57},     {SDLK_INSERT, 0xFF63},      {SDLK_KP_ENTER, 0xFF8D},
    {SDLK_KP_MULTIPLY, 0xFFAA}, {SDLK_KP_PLUS, 0xFFAB}, {SDLK_KP_MINUS, 0xFFAD},  {SDLK_KP_PERIOD, 0xFFAE},
    {SDLK_KP_DIVIDE, 0xFFAF}, {SDLK_KP_0, 0xFFB0},    {SDLK_KP_1, 0xFFB1},        {SDLK_KP_2, 0xFFB2},
    {SDLK_KP_3, 0xFFB3},      {SDLK_KP_4, 0xFFB4},    {SDLK_KP_5, 0xFFB5},        {SDLK_KP_6, 0xFFB6},
    {SDLK_KP_7, 0xFFB7},      {SDLK_KP_8, 0xFFB8},    {SDLK_KP_9, 0xFFB9},        {SDLK_F1, 0xFFBE},
    {SDLK_F2, 0xFFBF},        {SDLK_F3, 0xFFC0},      {SDLK_F4, 0xFFC1},          {SDLK_F5, 0xFFC2},
    {SDLK_F6, 0xFFC3},        {SDLK_F7, 0xFFC4},      {SDLK_F8, 0xFFC5},          {SDLK_F9, 0xFFC6},
    {SDLK_F10, 0xFFC7},       {SDLK_F11, 0xFFC8},     {SDLK_F12, 0xFFC9},         {SDLK_LSHIFT, 0xFFE1},
    {SDLK_RSHIFT, 0xFFE2},    {SDLK_LCTRL, 0xFFE3},   {SDLK_RCTRL, 0xFFE4},       {SDLK_CAPSLOCK, 0xFFE5},
    {SDLK_LALT, 0xFFE9},      {SDLK_RALT, 0xFFEA},
};

// Covers 0x20 to 0x7E. Leaving out 0x7F matters, because that is SDL's Delete key, which has to
// reach the table to become 0xFFFF.
bool printable(uint32_t code) { return code >= 0x20 && code < 0x7F; }

}  // namespace

unsigned int keysymOfKey(uint32_t key) {
  // The letter a, 0x61, returns unchanged here.
  if (printable(key)) return key;
  for (const KeyPair& pair : kKeys) {
    if (pair.key == key) return pair.keysym;
  }
  return 0;
}

// Keypad keys stay distinct from the digit row: 0xFFB1 gives SDLK_KP_1, while 0x31 stays 0x31.
uint32_t keyOfKeysym(unsigned int keysym) {
  if (printable(keysym)) return keysym;
  for (const KeyPair& pair : kKeys) {
    if (pair.keysym == keysym) return pair.key;
  }
  return 0;
}

}  // namespace J
