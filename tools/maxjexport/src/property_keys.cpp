/*
 * Matches key text against one fixed table of key words, folding only the letters A to Z. The
 * table lookups check their index first, and the search for a free key tries the entries one by
 * one.
 */
#include "property_keys.h"


namespace {

// Indexed by PropertyKey, so the order must follow the enum: entry 28 is "jignorestart" for
// kKeyJIgnoreStart.
const char* const kKeyWords[kPropertyKeyCount] = {
    "file",          "lodinfo",      "visible",      "lightable",        "collider",      "collidee",
    "collideable",   "intersectable", "boundsEvent", "potentiallyVisible", "property",    "bonerad",
    "showbones",     "skinweights",  "farclip",      "fogend",           "fogcolor",      "fogstart",
    "sceneambient",  "markup",       "bindpoint",    "controlpoint",     "defbbox",       "framesample",
    "epsrotation",   "epsposition",  "epsscale",     "epsquality",       "jignorestart",  "jignoreend",
    "heartSeparate", "makeCluster",  "lightSkyBox",  "vertexColors",     "activePortal",  "loadThroughPortal",
    "animSeg",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a && lower(*a) == lower(*b); ++a, ++b) {
  }
  // True only if both texts end together: "file" against "files" stops at zero against 's'.
  return lower(*a) == lower(*b);
}

bool beginsIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    // A text shorter than the prefix fails at its terminating zero, so nothing behind it is read.
    if (lower(*text) != lower(*prefix)) return false;
  }
  return true;
}

const char* keyWord(PropertyKey key) { return key >= 0 && key < kPropertyKeyCount ? kKeyWords[key] : ""; }

bool keyIs(PropertyKey key, const char* text) {
  return key >= 0 && key < kPropertyKeyCount && text && sameIgnoringCase(kKeyWords[key], text);
}

bool isFreeKey(const char* text) {
  for (int key = 0; key < kPropertyKeyCount; ++key) {
    if (keyIs(static_cast<PropertyKey>(key), text)) return false;
  }
  return true;
}
