// The kinds of scene nodes: every node is one of 19, decided by its object's class and its name, and the
// kind decides the node's builder, its engine name and its validator. A node is classified once per run.
#pragma once

class INode;

enum NodeKind {
  kKindZone = 0,
  kKindPortal = 1,
  kKindStartPos = 2,
  kKindCamera = 3,
  kKindHeart = 4,
  kKindTriggerVolume = 5,
  kKindLight = 6,
  kKindSpotlight = 7,
  kKindText = 8,
  kKindUndefined = 9,
  kKindFx = 10,
  kKindIgnore = 11,
  kKindPlaceholder = 12,
  kKindLink = 13,
  kKindMesh = 14,
  kKindSkin = 15,
  kKindConnector = 16,
  kKindCollideBox = 17,
  kKindBone = 18,
  kNodeKindCount
};

// The kind's name in messages.
const char* kindName(int kind);
// The name of the scene's root node.
extern const char kSceneRootName[];

// The kind from the node's object and name, computed now.
int classifyNode(INode* node);
// The kind, classified on the first request of the run.
int nodeKind(INode* node);
void clearKindCache();

// Heart names begin with "HEART_" or "HEARTREL_" or end with "HEART" or "HEARTREL", ignoring case.
bool hasHeartShape(const char* name);
bool endsIgnoringCase(const char* text, const char* suffix);
