/*
 * Checks scene nodes before export and logs what is wrong with them. makeValidator picks a class
 * by node kind, and the constructor takes both the engine name and the host's name from the node.
 * checkName has to come first, because for portals it also splits the name into the two zones that
 * checkStructure uses. Validators are then filed under kind and registryName, and checkStructure
 * may run once filing is done, since a portal looks up its counterpart in the registry. A false
 * result means an error was logged; warnings leave the result true.
 */
#include "validation/validator.h"

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/inode.h"
#include "property_keys.h"
#include "walk/node_kinds.h"

namespace {

const unsigned kLongestName = 255;

// Drops the first count characters. The size test keeps textAt inside the text, so a name that is
// just its prefix gives an empty string: "ZONE_" without 5 is "", while "ZONE_Hall" gives "Hall".
Utils::String without(const Utils::String& text, unsigned count) {
  return text.size() > count ? Utils::String(text.textAt(count)) : Utils::String();
}

Utils::String firstPart(const Utils::String& text) { return Utils::String(text, kLongestName); }

}  // namespace

// The node must not be null, since its name is read here at once; makeValidator turns null away
// before constructing.
Validator::Validator(INode* validated, JExport* run)
    : jName(run->engineName(validated)), maxName(validated->GetName()), node(validated), exporter(run) {}

// Kinds without a class of their own, such as meshes and lights, use this base class and so report
// as undefined in messages. Their real kind is the one makeValidator hands back.
int Validator::kind() const { return kKindUndefined; }

Utils::String Validator::registryName() const { return jName; }

bool Validator::checkStructure(const ValidatorRegistry&) { return true; }

// A name of 255 characters passes and one of 256 fails. The tests stop at the first failure, so
// one node logs at most one error here.
bool Validator::checkName() {
  if (jName.size() > kLongestName) {
    EXPORTER_ERROR("Name too long (over %d chars). First part of max name is '%s', j name is '%s'", kLongestName,
                   static_cast<const char*>(firstPart(maxName)), static_cast<const char*>(jName));
    return false;
  }
  if (jName.size() == 0) {
    EXPORTER_ERROR("Blank j name for node, type %s", kindName(kind()));
    return false;
  }
  // Heart names are reserved for hearts, whose validator replaces this method. Other nodes can
  // still get here with one: "ZONE_HEART" is classed as a zone because its prefix is tried first,
  // and is then refused for its ending.
  if (hasHeartShape(jName)) {
    EXPORTER_ERROR("Invalid J name '%s' (max name ='%s') for %s", static_cast<const char*>(jName),
                   static_cast<const char*>(maxName), kindName(kind()));
    return false;
  }
  return true;
}

// Climbs from the parent upwards, so the node's own name does not count and the zone may be
// several levels up. The test is on the engine name, not the kind: a camera named "ZONE_1" above
// the node satisfies it too.
bool Validator::hasZoneAncestor() const {
  for (INode* above = node->GetParentNode(); above; above = above->GetParentNode()) {
    if (beginsIgnoringCase(exporter->engineName(above), "ZONE_")) return true;
  }
  return false;
}

int ZoneValidator::kind() const { return kKindZone; }

Utils::String ZoneValidator::registryName() const { return without(jName, 5); }

// Reports but does not reject: every path returns true. A zone without children gets the one
// warning and skips the notes about portals and lights.
bool ZoneValidator::checkStructure(const ValidatorRegistry&) {
  const int children = node->NumberOfChildren();
  if (children == 0) {
    EXPORTER_WARNING("Zone '%s' has no children.", static_cast<const char*>(jName));
    return true;
  }
  bool portal = false, light = false;
  for (int i = children - 1; i >= 0; --i) {
    INode* child = node->GetChildNode(i);
    if (!child) {
      EXPORTER_WARNING("Zone '%s' has null child #%d", static_cast<const char*>(jName), i);
      // A null child must be skipped here, because classifying it would dereference it.
      continue;
    }
    const int childKind = nodeKind(child);
    if (childKind == kKindPortal) portal = true;
    if (childKind == kKindLight || childKind == kKindSpotlight) light = true;
  }
  if (!portal) EXPORTER_INFO("Zone '%s' has no portals as direct children.", static_cast<const char*>(jName));
  if (!light) EXPORTER_INFO("Zone '%s' has no lights as direct children.", static_cast<const char*>(jName));
  return true;
}

int PortalValidator::kind() const { return kKindPortal; }

// The 7 is the length of "PORTAL_", so "PORTAL_Hall_Yard" is filed as "Hall_Yard", the form in
// which checkStructure looks for a counterpart.
Utils::String PortalValidator::registryName() const { return without(jName, 7); }

// Splits the name at the first underscore after the prefix and keeps both halves for
// checkStructure. In "PORTAL_Hall_Yard" the separator is at 11, so zoneA is the 4 characters from
// 7, "Hall", and zoneB starts at 12, "Yard". A separator equal to the size stands for none found.
bool PortalValidator::checkName() {
  if (!Validator::checkName()) return false;
  const unsigned separator = jName.size() > 7 ? jName.index('_', 7) : jName.size();
  bool valid = separator < jName.size();
  if (valid) {
    zoneA = Utils::String(jName(7, separator - 7));
    zoneB = without(jName, separator + 1);
    // Both halves must be non-empty and different, and zoneB may hold no further underscore:
    // "PORTAL_A_B_C" gives "A" and "B_C" and is refused, since the split would be ambiguous.
    valid = zoneA.size() > 0 && zoneB.size() > 0 && zoneB.index('_') >= zoneB.size() && zoneA != zoneB;
  }
  if (!valid) {
    EXPORTER_ERROR("Invalid J name '%s' (max name ='%s') for %s", static_cast<const char*>(jName),
                   static_cast<const char*>(maxName), kindName(kKindPortal));
  }
  return valid;
}

// Needs the zones that checkName stored. A missing zone ancestor fails the portal but does not
// stop the check, so the search for the counterpart still reports.
bool PortalValidator::checkStructure(const ValidatorRegistry& registry) {
  bool result = true;
  if (!hasZoneAncestor()) {
    EXPORTER_ERROR("Portal '%s' is not linked under a Zone", static_cast<const char*>(jName));
    result = false;
  }
  const Utils::String expected = zoneB + "_" + zoneA;
  // With no portal filed at all, not even this one is in the registry, so a missing counterpart
  // would mean nothing; the check fails instead.
  if (!registry.holdsKind(kKindPortal)) {
    EXPORTER_ERROR("Portal Validator Error for '%s'", static_cast<const char*>(jName));
    return false;
  }
  // For "Hall_Yard" this looks for "Yard_Hall". A one-way portal gets a warning and leaves the
  // result as it was.
  if (!registry.find(kKindPortal, expected)) {
    EXPORTER_WARNING("Portal '%s' does not have a symmetrical portal Portal_'%s' in scene.",
                     static_cast<const char*>(jName), static_cast<const char*>(expected));
  }
  return result;
}

int StartPosValidator::kind() const { return kKindStartPos; }

// Works on the host's name because engineName has already replaced the prefix in jName. "SP_Gate"
// loses 3 characters and "START_POS_Gate" loses 10, so both are filed as "Gate" and the later one
// replaces the earlier.
Utils::String StartPosValidator::registryName() const {
  return beginsIgnoringCase(maxName, "SP_") ? without(maxName, 3) : without(maxName, 10);
}

bool StartPosValidator::checkStructure(const ValidatorRegistry&) {
  if (hasZoneAncestor()) return true;
  EXPORTER_ERROR("Node '%s' does not have a Zone as parent.", static_cast<const char*>(jName));
  return false;
}

// The base constructor runs first, so maxName is already set when the relative flag is worked out
// from it.
HeartValidator::HeartValidator(INode* validated, JExport* run)
    : Validator(validated, run),
      relative(beginsIgnoringCase(maxName, "HEARTREL_") || endsIgnoringCase(maxName, "HEARTREL")) {}

int HeartValidator::kind() const { return kKindHeart; }

// Replaces the base check instead of extending it, because the heart shape refused there is what
// makes this node a heart. A blank name needs no test: it could not have matched that shape.
bool HeartValidator::checkName() {
  if (jName.size() <= kLongestName) return true;
  EXPORTER_ERROR("Name is longer than max length of %d chars. First section of name is '%s'", kLongestName,
                 static_cast<const char*>(firstPart(jName)));
  return false;
}

int FxValidator::kind() const { return kKindFx; }

Utils::String FxValidator::registryName() const {
  return beginsIgnoringCase(jName, "FX_") ? without(jName, 3) : jName;
}

// Any zone further up is enough, although the message speaks of a parent.
bool FxValidator::checkStructure(const ValidatorRegistry&) {
  if (hasZoneAncestor()) return true;
  EXPORTER_ERROR("Node '%s' doesn't have Zone as a parent.", static_cast<const char*>(jName));
  return false;
}

int ConnectorValidator::kind() const { return kKindConnector; }

// For a null node, kind is left untouched, so the caller must test the returned reference before
// reading it. The reference owns the new validator.
Utils::Ref<Validator> makeValidator(INode* node, JExport* exporter, int& kind) {
  if (!node) {
    EXPORTER_WARNING("Attempted to validate null node.");
    return Utils::Ref<Validator>();
  }
  kind = nodeKind(node);
  switch (kind) {
    case kKindZone:
      return new ZoneValidator(node, exporter);
    case kKindPortal:
      return new PortalValidator(node, exporter);
    case kKindStartPos:
      return new StartPosValidator(node, exporter);
    case kKindHeart:
      return new HeartValidator(node, exporter);
    case kKindFx:
      return new FxValidator(node, exporter);
    case kKindConnector:
      return new ConnectorValidator(node, exporter);
    default:
      return new Validator(node, exporter);
  }
}

void ValidatorRegistry::file(int kind, const Utils::String& name, const Utils::Ref<Validator>& validator) {
  Utils::Ref<OfKind>* known = byKind_.find(kind);
  // The first validator of a kind creates that kind's inner tree; the second lookup fetches the
  // stored entry, so the code below works on the registry's own copy.
  if (!known) {
    byKind_.insert(kind, Utils::Ref<OfKind>(new OfKind));
    known = byKind_.find(kind);
  }
  Utils::AVLTree<Utils::String, Utils::Ref<Validator>>& names = (*known)->byName;
  if (Utils::Ref<Validator>* filed = names.find(name)) {
    *filed = validator;
  } else {
    names.insert(name, validator);
  }
}

// An unknown kind and an unknown name both give a null reference, so callers that must tell them
// apart ask holdsKind first.
Utils::Ref<Validator> ValidatorRegistry::find(int kind, const Utils::String& name) const {
  const Utils::Ref<OfKind>* known = byKind_.find(kind);
  if (!known) return Utils::Ref<Validator>();
  const Utils::Ref<Validator>* filed = (*known)->byName.find(name);
  return filed ? *filed : Utils::Ref<Validator>();
}

bool ValidatorRegistry::holdsKind(int kind) const { return byKind_.find(kind) != nullptr; }
