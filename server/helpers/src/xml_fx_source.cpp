/*
 * Converts effect sources between live objects and XML at two levels: the nested "FxSource" part
 * with the values common to sources, and the FxSourceCuboid element around it. Reading the element
 * sends the part to readFxSourcePart and every other child to the cuboid's tables, whose rows pair
 * an element name with a getter and setter. A failure inside the part ends the reading of the
 * element, while an unknown name is passed over. Writing uses the same rows in a fixed order. The
 * "FxSource" handler must be registered first, since the part's version check and its writing
 * depend on it.
 */
#include <initializer_list>

#include "jserver/fx_source.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"
#include "jutils/result.h"
#include "xml_apply.h"
#include "xml_fx.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlfxsource";

using Vec3 = Maths::Vec3f;
using Spread = J::FxClass::distribution;

struct VectorChild {
  const char* name;
  Vec3 (J::FxSourceCuboid::*get)() const;
  unsigned int (J::FxSourceCuboid::*set)(const Vec3&);
};

// Kept apart from the velocity rows because pack writes the location's distribution between this
// child and theirs.
const VectorChild kLocation = {"locationRange", &J::FxSourceCuboid::locationRange,
                               &J::FxSourceCuboid::setLocationRange};
const VectorChild kVelocities[] = {
    {"velocity", &J::FxSourceCuboid::velocity, &J::FxSourceCuboid::setVelocity},
    {"velocityRange", &J::FxSourceCuboid::velocityRange, &J::FxSourceCuboid::setVelocityRange},
};

// Row for a distribution held separately for each axis: getter and setter take the axis, 0 to 2,
// while a single child element carries all three.
struct TripleChild {
  const char* name;
  Spread (J::FxSourceCuboid::*get)(unsigned int) const;
  unsigned int (J::FxSourceCuboid::*set)(unsigned int, Spread);
};

const TripleChild kLocationSpread = {"locationDistribution", &J::FxSourceCuboid::locationDist,
                                     &J::FxSourceCuboid::setLocationDist};
const TripleChild kVelocitySpread = {"velocityDistribution", &J::FxSourceCuboid::velocityDist,
                                     &J::FxSourceCuboid::setVelocityDist};

struct FlagChild {
  const char* name;
  bool (J::FxSourceCuboid::*get)() const;
  unsigned int (J::FxSourceCuboid::*set)(bool);
};

const FlagChild kFlags[] = {
    {"worldVelocity", &J::FxSourceCuboid::worldVelocity, &J::FxSourceCuboid::setWorldVelocity},
    {"addEmitterVelocity", &J::FxSourceCuboid::addEmitterVelocity, &J::FxSourceCuboid::setAddEmitterVelocity},
};

// Shared by the reference and by-name children. The setter is called only for a sequence other
// than the current one.
void applySequence(const J::FxClassSequence& sequence, J::FxSource& source) {
  if (sequence != source.fxClassSequence()) source.setFxClassSequence(sequence);
}

// Applies the child of the FxSource part: 0, or a failure that ends the part.
int applySourceChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, J::FxSource& source) {
  const Utils::String name = child.getName();
  if (name == "Geom") {
    PartFlags flags;
    const int result = readGeomPart(unpacker, child, flags);
    if (result < 0) return result;
    // The flags are applied once the Geom part has been read to its end; if that fails, none of
    // them reach the source.
    applyPartFlags(flags, source);
  } else if (name == "generationRate") {
    applyFloat(child, source, &J::FxSource::generationRate, &J::FxSource::setGenerationRate);
  } else if (name == "gravity") {
    applyVec3(child, source, &J::FxSource::gravity, &J::FxSource::setGravity);
  } else if (name == "fxClassSequenceRef") {
    applySequence(J::FxClassSequence::cast(unpacker.readReference(child)), source);
  } else if (name == "fxClassSequence") {
    Utils::String sequenceName;
    child.getElement(sequenceName);
    const J::FxClassSequence sequence = J::FxClassSequence::find(sequenceName);
    // A name that isn't found fails the whole part. The reference form above has no such check and
    // passes on whatever the cast gives.
    if (!sequence.valid()) {
      JSH_XML_ERROR(kSourceFile, "Invalid FxClassSequence '%s'", static_cast<const char*>(sequenceName));
      return objectNotMade();
    }
    applySequence(sequence, source);
  }
  return 0;
}

void applyTriple(const XmlWrap::XmlNode& child, const TripleChild& triple, J::FxSourceCuboid& cuboid) {
  Spread axes[3];
  // Filled from the cuboid first, so an axis that the reader leaves untouched compares equal below
  // and isn't set.
  for (unsigned int axis = 0; axis < 3; ++axis) axes[axis] = (cuboid.*triple.get)(axis);
  FxUtilityHandler::readDistributionTriple(child, axes);
  for (unsigned int axis = 0; axis < 3; ++axis) {
    // Each axis is judged alone: if only the second distribution differs from the live one, the
    // setter is called once, with axis 1.
    if (axes[axis] != (cuboid.*triple.get)(axis)) (cuboid.*triple.set)(axis, axes[axis]);
  }
}

void applyVector(const XmlWrap::XmlNode& child, const VectorChild& vector, J::FxSourceCuboid& cuboid) {
  applyVec3(child, cuboid, vector.get, vector.set);
}

// Applies the child when it is one of the cuboid's own.
void applyCuboidChild(const XmlWrap::XmlNode& child, const Utils::String& name, J::FxSourceCuboid& cuboid) {
  // The first match returns. A name that matches no row runs through all the loops and is ignored,
  // so a misspelt child gives no message.
  if (name == kLocation.name) {
    applyVector(child, kLocation, cuboid);
    return;
  }
  for (const VectorChild& vector : kVelocities) {
    if (name != vector.name) continue;
    applyVector(child, vector, cuboid);
    return;
  }
  // Lists the addresses of the two rows, so the loop works on the rows themselves and not on
  // copies.
  for (const TripleChild* triple : {&kLocationSpread, &kVelocitySpread}) {
    if (name != triple->name) continue;
    applyTriple(child, *triple, cuboid);
    return;
  }
  for (const FlagChild& flag : kFlags) {
    if (name != flag.name) continue;
    applyBool(child, cuboid, flag.get, flag.set);
    return;
  }
}

void addTriple(XmlWrap::XmlNode& element, const TripleChild& triple, const J::FxSourceCuboid& cuboid) {
  // Mirror of applyTriple: the writer takes the three axes as one array, so they are gathered
  // before the call.
  Spread axes[3];
  for (unsigned int axis = 0; axis < 3; ++axis) axes[axis] = (cuboid.*triple.get)(axis);
  FxUtilityHandler::addDistributionTriple(element, triple.name, axes);
}

}  // namespace

// Reads a part into an existing source, in document order. A version failure changes nothing, but
// a child that fails later ends the reading with the earlier children already applied.
int readFxSourcePart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::FxSource& source) {
  // The version expected of the part is that of the handler registered as "FxSource", whatever the
  // type of the element around it.
  const JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("FxSource");
  unsigned int majorVersion = 0;
  unsigned int minorVersion = 0;
  if (!handler || !unpacker.checkVersion(part, *handler, majorVersion, minorVersion)) {
    JSH_XML_ERROR(kSourceFile, "Bad FxSourceBase version");
    return static_cast<int>(Utils::raiseError(kJmlPartVersionUnreadable));
  }
  for (XmlWrap::XmlNodeIterator children(part); children.current().valid(); children.next()) {
    const int result = applySourceChild(unpacker, children.current(), source);
    if (result < 0) return result;
  }
  return 0;
}

// Nests the part in the element, with the Geom part as its first child. Without a registered
// "FxSource" handler it returns with nothing written and no error.
void addFxSourcePart(JXmlPacker& packer, const J::FxSource& source, XmlWrap::XmlNode& element) {
  JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("FxSource");
  if (!handler) return;
  XmlWrap::XmlNode part = packer.addPartElement(source, element, *handler);
  addGeomPart(packer, source, part);
  part.addElement("generationRate", source.generationRate());
  addVec3(part, "gravity", source.gravity());
  // Written as a reference only; the "fxClassSequence" child, which holds a name, is accepted on
  // reading alone.
  packer.addReference(part, source.fxClassSequence(), "fxClassSequenceRef");
}

// Makes the handler available to the two part functions, which look it up by type name.
FxSourceHandler::FxSourceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxSourceHandler::~FxSourceHandler() = default;

// Refuses a whole element: the values common to sources are read by readFxSourcePart, within the
// element of a concrete source.
int FxSourceHandler::unpack(JXmlUnpacker&, J::Object&, const J::Database&, XmlWrap::XmlNode&, const char*,
                            unsigned int, unsigned int) {
  JSH_XML_ERROR(kSourceFile, "Can't unpack FxSource");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

// Refuses likewise; addFxSourcePart writes these values.
int FxSourceHandler::pack(JXmlPacker&, const J::Object&) {
  JSH_XML_ERROR(kSourceFile, "Can't pack FxSource");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

FxSourceCuboidHandler::FxSourceCuboidHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxSourceCuboidHandler::~FxSourceCuboidHandler() = default;

// Updates the given cuboid, or creates one when the object is invalid. Children that are absent
// leave their values alone. The element's version isn't used, as the nested part checks its own.
int FxSourceCuboidHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                  XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(object);
  if (!object.valid()) {
    cuboid = J::FxSourceCuboid::create(name, database);
    if (!cuboid.valid()) return objectNotMade();
    // Set before the children are read, so a part that fails leaves the caller's object referring
    // to the new, partly filled cuboid.
    object = cuboid;
  }
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "fxSource" || childName == "FxSource") {
      // A handle of the base type to the same cuboid, needed because the part function takes a
      // reference to FxSource.
      J::FxSource source = cuboid;
      const int result = readFxSourcePart(unpacker, child, source);
      if (result < 0) return result;
    } else {
      applyCuboidChild(child, childName, cuboid);
    }
  }
  return 0;
}

int FxSourceCuboidHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(object);
  const J::FxClassSequence sequence = cuboid.fxClassSequence();
  // The sequence goes out before the element that refers to it, and even if shouldPack then leaves
  // the cuboid itself out.
  if (packer.packReferenced() && sequence.valid()) packer.packFxClassSequence(sequence);
  if (!packer.shouldPack(cuboid)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(cuboid, *this);
  // The common part comes first, then the cuboid's own values: location with its distribution,
  // velocities with theirs, and the flags.
  addFxSourcePart(packer, cuboid, element);
  addVec3(element, kLocation.name, cuboid.locationRange());
  addTriple(element, kLocationSpread, cuboid);
  for (const VectorChild& vector : kVelocities) addVec3(element, vector.name, (cuboid.*vector.get)());
  addTriple(element, kVelocitySpread, cuboid);
  for (const FlagChild& flag : kFlags) element.addElement(flag.name, (cuboid.*flag.get)());
  return 0;
}

}  // namespace JServerHelpers
