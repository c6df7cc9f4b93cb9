// The plain-text parameter files that steer the export of each heart: the keyword table, the words for true
// and false, the records read from the files, and the reading of their lines. A line is a key followed by a
// colon, an equals sign or (where the reader allows it) a blank, and a value.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <istream>

#include "jutils/string.h"
#include "mayaapi/MString.h"

// The keyword table, in its order: the first eighteen words are reserved, the last two are name endings.
enum ParameterKeyword {
  kKeyEnd,
  kKeyLodInfo,
  kKeyVisible,
  kKeyLightable,
  kKeyCollider,
  kKeyCollidee,
  kKeyIntersectable,
  kKeyDefBBox,
  kKeyExportInfo,
  kKeyMarkup,
  kKeyBindPoint,
  kKeyControlPoint,
  kKeyFrameSample,
  kKeyEpsRotation,
  kKeyEpsPosition,
  kKeyEpsScale,
  kKeyEpsQuality,
  kKeyHeartSeparate,
  kKeyMesh,
  kKeySkin,
  kKeywordCount
};
constexpr int kReservedKeywords = kKeyMesh;

const char* keywordText(ParameterKeyword keyword);
// Whether the key is the keyword, case ignored.
bool keywordIs(ParameterKeyword keyword, const char* key);

// True for "yes", "true", "y", "t", "1"; false for "no", "false", "n", "f", "0" (case ignored); false when the
// word is neither, `out` untouched.
bool parseBoolWord(const char* word, bool& out);

// One "lodinfo" line.
struct LodInfo {
  MString name;
  float range = 0.0f;
  float time = 0.0f;
  float fourth = 0.0f;
};

// One markup line of a heart.
struct MarkupEntry {
  Utils::String markupName;
  Utils::String groupName;
  bool controlPoint = false;
};

// The export flags of one object: a mask bit says that the flag is set at all, the same value bit its setting.
struct ExportInfo {
  static constexpr uint32_t kVisible = 0x2;
  static constexpr uint32_t kIntersectable = 0x4;
  static constexpr uint32_t kCollider = 0x8;
  static constexpr uint32_t kCollidee = 0x10;
  static constexpr uint32_t kLightable = 0x20;
  uint32_t value = 0;
  uint32_t mask = 0;
};

// The value's first two parts, split at ',' and '-', without the white space round them: how many there are.
int splitValueParts(const MString& value, MString parts[2]);

// Lines are read into a buffer of this length.
constexpr size_t kParameterLineLength = 512;

// The key and value of the line, the line cut to length - 1 characters: leading and trailing white space
// skipped; no key in an empty line, a comment line ('#' first) or a line whose key is empty; the separator is
// the first ':', else the first '=', else (when allowed) the first blank, and without one the whole line is
// the key.
bool splitParameterLine(char* line, MString& key, MString& value, size_t length, bool blankSeparates);

// Reads the next line into the buffer: a longer line keeps its first length - 1 characters and the rest of it
// is skipped. False at the end of the input.
bool readParameterLine(std::istream& input, char* buffer, size_t length);

// Calls `use` with the key and value of every line of the input that has a key, until it gives false.
template <class Use>
void eachParameterLine(std::istream& input, bool blankSeparates, Use use) {
  char line[kParameterLineLength];
  while (readParameterLine(input, line, sizeof line)) {
    MString key, value;
    if (splitParameterLine(line, key, value, sizeof line, blankSeparates) && !use(key, value)) return;
  }
}
