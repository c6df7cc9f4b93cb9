/*
 * Reads export settings from the scene's user-defined file properties. getBatchString does the
 * lookup and the type check; the bool, float and list readers convert its text and pass its result
 * code on, leaving their output untouched unless the code is 0.
 */
#include "batch_parameters.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "exporter_log.h"
#include "maxsdk/unicode.h"

int getBatchString(Interface* host, const char* name, Utils::String& value) {
  WCHAR wideName[256];
  // The buffer has to hold the terminator as well. A name that does not fit fails the conversion
  // and is reported like an absent property.
  if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName, 256) == 0) return -1;
  PROPSPEC propertyName;
  propertyName.ulKind = PRSPEC_LPWSTR;
  propertyName.lpwstr = wideName;
  const int index = host->FindProperty(PROPSET_USERDEFINED, &propertyName);
  if (index < 0) return -1;
  const PROPVARIANT* variant = host->GetPropertyVariant(PROPSET_USERDEFINED, index);
  if (!variant || variant->vt != VT_LPSTR || !variant->pszVal) {
    EXPORTER_WARNING("Batch parameter '%s' is not a string", name);
    return -2;
  }
  value = variant->pszVal;
  return 0;
}

bool isTrueWord(const char* text) {
  for (const char* word : {"yes", "y", "true", "t", "1"}) {
    if (strcasecmp(text, word) == 0) return true;
  }
  return false;
}

int getBatchBool(Interface* host, const char* name, bool& value) {
  Utils::String text;
  const int found = getBatchString(host, name, text);
  // A word that isTrueWord does not know, such as "on", gives false and not an error.
  if (found == 0) value = isTrueWord(text);
  return found;
}

int getBatchFloat(Interface* host, const char* name, float& value) {
  Utils::String text;
  const int found = getBatchString(host, name, text);
  // atof gives 0 for text that does not start with a number, and the result is still 0 for found.
  if (found == 0) value = static_cast<float>(atof(text));
  return found;
}

int getBatchList(Interface* host, const char* name, Utils::Vector<Utils::String>& items) {
  Utils::String text;
  const int found = getBatchString(host, name, text);
  if (found != 0) return found;
  // strtok_r writes terminators into its input, so it works on a copy. It also skips empty items:
  // "a;;b" gives "a" and "b".
  std::string copy(static_cast<const char*>(text));
  char* state = nullptr;
  for (char* item = strtok_r(copy.data(), ";", &state); item; item = strtok_r(nullptr, ";", &state)) {
    items.add(Utils::String(item));
  }
  return 0;
}
