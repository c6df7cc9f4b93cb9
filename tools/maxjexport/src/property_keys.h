// The property keys that the exporter knows in a node's user-defined properties, addressed by their index in
// one fixed table. Keys in the text match a table entry whatever their case.
#pragma once

enum PropertyKey {
  kKeyFile = 0,
  kKeyLodInfo,
  kKeyVisible,
  kKeyLightable,
  kKeyCollider,
  kKeyCollidee,
  kKeyCollideable,
  kKeyIntersectable,
  kKeyBoundsEvent,
  kKeyPotentiallyVisible,
  kKeyProperty,
  kKeyBoneRad,
  kKeyShowBones,
  kKeySkinWeights,
  kKeyFarClip,
  kKeyFogEnd,
  kKeyFogColor,
  kKeyFogStart,
  kKeySceneAmbient,
  kKeyMarkup,
  kKeyBindPoint,
  kKeyControlPoint,
  kKeyDefBBox,
  kKeyFrameSample,
  kKeyEpsRotation,
  kKeyEpsPosition,
  kKeyEpsScale,
  kKeyEpsQuality,
  kKeyJIgnoreStart,
  kKeyJIgnoreEnd,
  kKeyHeartSeparate,
  kKeyMakeCluster,
  kKeyLightSkyBox,
  kKeyVertexColors,
  kKeyActivePortal,
  kKeyLoadThroughPortal,
  kKeyAnimSeg,
  kPropertyKeyCount
};

// Comparisons of ASCII letters ignoring their case, whatever the locale.
bool sameIgnoringCase(const char* a, const char* b);
bool beginsIgnoringCase(const char* text, const char* prefix);

// The key word of a table entry.
const char* keyWord(PropertyKey key);
// The text equals the key word of the entry, ignoring case.
bool keyIs(PropertyKey key, const char* text);
// The text equals none of the key words, ignoring case.
bool isFreeKey(const char* text);
