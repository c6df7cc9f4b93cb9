/*
 * Turns the text of node properties into values. The parsers return whether the text was accepted
 * and write the result through a reference, which stays unchanged on failure. The number readers
 * hold a C locale scope while they work, so a decimal point is read the same under any user
 * locale.
 */
#include "value_readers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "exporter_log.h"
#include "jutils/c_locale.h"
#include "property_keys.h"

namespace {

// The text is the digit or one of the four words, ignoring the words' case.
bool isBoolWord(const char* text, const char* digit, const char* const (&words)[4]) {
  if (strcmp(text, digit) == 0) return true;
  for (const char* word : words) {
    if (sameIgnoringCase(text, word)) return true;
  }
  return false;
}

}  // namespace

bool parseBool(const char* text, bool& value) {
  static const char* const kTrueWords[4] = {"true", "t", "yes", "y"};
  static const char* const kFalseWords[4] = {"false", "f", "no", "n"};
  if (isBoolWord(text, "1", kTrueWords)) {
    value = true;
  } else if (isBoolWord(text, "0", kFalseWords)) {
    value = false;
  } else {
    return false;
  }
  return true;
}

// Reads into a local first, so a failed conversion cannot disturb the caller's default.
bool parseFloat(const char* text, float& value) {
  Utils::CLocaleScope locale;
  float read = 0.0f;
  if (sscanf(text, "%f", &read) != 1) {
    EXPORTER_ERROR("Failed to convert text '%s' to float", text);
    return false;
  }
  value = read;
  return true;
}

bool parseInt(const char* text, int& value) {
  Utils::CLocaleScope locale;
  value = static_cast<int>(strtol(text, nullptr, 10));
  return true;
}

// Packs alpha, red, green and blue from the top byte down: "255,128,0" becomes 0xFFFF8000.
bool parseColor(const char* text, uint32_t& value) {
  Utils::CLocaleScope locale;
  int red = 0, green = 0, blue = 0;
  if (sscanf(text, "%d,%d,%d", &red, &green, &blue) != 3) {
    EXPORTER_ERROR("Failed to convert text '%s' to color, expect 'r,g,b'", text);
    return false;
  }
  value = 0xFF000000u | ((static_cast<uint32_t>(red) & 0xFFu) << 16) | (static_cast<uint32_t>(green) << 8) |
          static_cast<uint32_t>(blue);
  return true;
}

// Runs of separators count as one, so "5 : 2," gives "5" and "2". A zero length arises when
// separators end the text, and the test keeps that from adding an empty item.
Utils::Vector<Utils::String> splitValue(const char* text) {
  static const char kSeparators[] = " \t,:";
  Utils::Vector<Utils::String> items;
  while (*text) {
    text += strspn(text, kSeparators);
    const size_t length = strcspn(text, kSeparators);
    if (length > 0) items.add(Utils::String(text, static_cast<unsigned>(length)));
    text += length;
  }
  return items;
}
