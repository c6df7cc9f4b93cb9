/*
 * Converts effect class values between live objects and XML, both as the nested "FxClass" part and
 * as the FxClassParticle element that holds it. Static tables pair a child's element name with its
 * getter and setter, so the same row drives reading and writing. Reading checks the part's
 * version, then looks up each child by name and passes over names it doesn't know. Writing opens
 * the particle's element, nests the part in it and adds the particle's own values after that. The
 * part functions find their handler in the JXmlRegistrar, so the "FxClass" handler must be
 * registered before a part is read or written.
 */
#include <initializer_list>

#include "jserver/fx_class.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"
#include "jutils/result.h"
#include "xml_apply.h"
#include "xml_fx.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlfxclass";

using Colour = Maths::Vec4<float>;
using Vec2 = Maths::Vec2f;

// Row for a colour. The class holds it as four floats and the element as a packed Color4b, so
// colours need applyColour and addColour instead of the generic addValues.
struct ColourChild {
  const char* name;
  Colour (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(const Colour&);
};

const ColourChild kColours[] = {
    {"startColor", &J::FxClass::startColor, &J::FxClass::setStartColor},
    {"endColor", &J::FxClass::endColor, &J::FxClass::setEndColor},
};

// Row for the way a loop interpolates. Like CountChild below, it has a reader and a writer of its
// own in FxUtilityHandler, so it can't share the plain value tables.
struct InterpChild {
  const char* name;
  J::FxClass::loopInterpType (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(J::FxClass::loopInterpType);
};

struct CountChild {
  const char* name;
  J::FxClass::loopCountType (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(J::FxClass::loopCountType);
};

struct FloatChild {
  const char* name;
  float (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(float);
};

struct Vec2Child {
  const char* name;
  Vec2 (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(const Vec2&);
};

struct UnsignedChild {
  const char* name;
  unsigned int (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(unsigned int);
};

struct BoolChild {
  const char* name;
  bool (J::FxClass::*get)() const;
  unsigned int (J::FxClass::*set)(bool);
};

// The colour loop and the frame loop each have three single rows, not a table, because the three
// differ in type and addColourLoop takes them one by one.
const InterpChild kColourInterp = {"colorInterpType", &J::FxClass::colorInterpType, &J::FxClass::setColorInterpType};
const CountChild kColourCount = {"colorCountType", &J::FxClass::colorCountType, &J::FxClass::setColorCountType};
const FloatChild kColourLoop = {"colorLoop", &J::FxClass::colorLoop, &J::FxClass::setColorLoop};
const Vec2Child kGrid[] = {
    {"origin", &J::FxClass::origin, &J::FxClass::setOrigin},
    {"extent", &J::FxClass::extent, &J::FxClass::setExtent},
};
// The order of the rows is the order in which addValues writes them. Reading goes by name, so
// there a row's place doesn't matter.
const UnsignedChild kFrames[] = {
    {"rows", &J::FxClass::rows, &J::FxClass::setRows},
    {"columns", &J::FxClass::columns, &J::FxClass::setColumns},
    {"startFrame", &J::FxClass::startFrame, &J::FxClass::setStartFrame},
    {"endFrame", &J::FxClass::endFrame, &J::FxClass::setEndFrame},
};
const InterpChild kFrameInterp = {"frameInterpType", &J::FxClass::frameInterpType, &J::FxClass::setFrameInterpType};
const CountChild kFrameCount = {"frameCountType", &J::FxClass::frameCountType, &J::FxClass::setFrameCountType};
const FloatChild kFrameLoop = {"frameLoop", &J::FxClass::frameLoop, &J::FxClass::setFrameLoop};
const FloatChild kMotion[] = {
    {"restitution", &J::FxClass::restitution, &J::FxClass::setRestitution},
    {"mass", &J::FxClass::mass, &J::FxClass::setMass},
};
const BoolChild kFlags[] = {
    {"collide", &J::FxClass::collide, &J::FxClass::setCollide},
    {"blend", &J::FxClass::blend, &J::FxClass::setBlend},
};
const FloatChild kDrag[] = {
    {"resist1", &J::FxClass::resist1, &J::FxClass::setResist1},
    {"resist2", &J::FxClass::resist2, &J::FxClass::setResist2},
    {"springStiffness", &J::FxClass::springStiffness, &J::FxClass::setSpringStiffness},
};

// Searches the table from its first row. The array's length is deduced from the argument, so an
// added row is found with no count to keep in step. The result points into the table passed in, or
// is null when no row matches, which lets callers move on to the next table.
template <class Child, unsigned int count>
const Child* childNamed(const Utils::String& name, const Child (&children)[count]) {
  for (const Child& child : children) {
    if (name == child.name) return &child;
  }
  return nullptr;
}

// A part written before minor version 2 has no alpha worth reading: its colours are opaque.
void applyColour(const XmlWrap::XmlNode& child, const ColourChild& colour, bool opaque, J::FxClass& fxClass) {
  Maths::Color4b read = readColour(child);
  // Alpha is the top byte: a stored 0x00204060 becomes 0xFF204060, with the other three channels
  // kept.
  if (opaque) read = Maths::Color4b(read.value() | 0xFF000000u);
  // The comparison is made in packed form. A live float colour that packs to the same value is
  // left alone, so it isn't replaced by an unpacked copy that may be less exact.
  if (read.value() != Maths::Color4b((fxClass.*colour.get)()).value()) {
    (fxClass.*colour.set)(static_cast<Colour>(read));
  }
}

// Common end of the "texture" and "textureRef" children. An invalid texture isn't filtered out
// here: it is compared and set like any other.
void applyTexture(const J::Texture& texture, J::FxClass& fxClass) {
  if (texture != fxClass.texture()) fxClass.setTexture(texture);
}

void applyTextureNamed(const XmlWrap::XmlNode& child, J::FxClass& fxClass) {
  Utils::String name;
  child.getElement(name);
  const J::Texture texture = J::Texture::find(name);
  // A name that isn't found only warns. Reading goes on, and the invalid texture is still passed
  // to applyTexture.
  if (!texture.valid()) JSH_XML_WARNING(kSourceFile, "Can't locate FxClass texture '%s'", static_cast<const char*>(name));
  applyTexture(texture, fxClass);
}

void applyVec2(const XmlWrap::XmlNode& child, const Vec2Child& property, J::FxClass& fxClass) {
  const Vec2 current = (fxClass.*property.get)();
  // Starts from the live value, so if readVec2 leaves it untouched the comparison finds no
  // difference and the setter isn't called.
  Vec2 value = current;
  readVec2(child, value);
  if (differs(current, value)) (fxClass.*property.set)(value);
}

void applyUnsigned(const XmlWrap::XmlNode& child, const UnsignedChild& property, J::FxClass& fxClass) {
  unsigned int value = 0;
  // The getElement test comes first, so the placeholder 0 is neither compared nor set when the
  // child gives no number.
  if (child.getElement(value) && value != (fxClass.*property.get)()) (fxClass.*property.set)(value);
}

// Treats the float rows as one set of names for reading. They are stored in separate groups
// because addFxClassPart writes them at different places in the part. Null means that no float has
// this name.
const FloatChild* floatChild(const Utils::String& name) {
  for (const FloatChild* loops : {&kColourLoop, &kFrameLoop}) {
    if (name == loops->name) return loops;
  }
  if (const FloatChild* motion = childNamed(name, kMotion)) return motion;
  return childNamed(name, kDrag);
}

// Applies the child when it is one of the class's values.
void applyChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, bool opaque, J::FxClass& fxClass) {
  // Tables are tried in turn and the first match returns. No name occurs in two tables, so their
  // order doesn't change the outcome; a new row must keep its name unique, or the earlier table
  // would hide it.
  const Utils::String name = child.getName();
  if (const ColourChild* colour = childNamed(name, kColours)) return applyColour(child, *colour, opaque, fxClass);
  if (name == "texture") return applyTextureNamed(child, fxClass);
  // Resolved through the unpacker, whereas "texture" is looked up by name. Children are applied in
  // document order, so when a part has both, the later one decides.
  if (name == "textureRef") return applyTexture(J::Texture::cast(unpacker.readReference(child)), fxClass);
  if (const Vec2Child* grid = childNamed(name, kGrid)) return applyVec2(child, *grid, fxClass);
  if (const UnsignedChild* frames = childNamed(name, kFrames)) return applyUnsigned(child, *frames, fxClass);
  if (const BoolChild* flag = childNamed(name, kFlags)) return applyBool(child, fxClass, flag->get, flag->set);
  if (const FloatChild* value = floatChild(name)) return applyFloat(child, fxClass, value->get, value->set);
  // A name that gets this far is one of the four interpolation and count types, or unknown. An
  // unknown one passes through both loops without a match and is ignored with no message.
  for (const InterpChild& interp : {kColourInterp, kFrameInterp}) {
    if (name != interp.name) continue;
    const J::FxClass::loopInterpType value = FxUtilityHandler::readLoopInterpType(child);
    if (value != (fxClass.*interp.get)()) (fxClass.*interp.set)(value);
  }
  for (const CountChild& count : {kColourCount, kFrameCount}) {
    if (name != count.name) continue;
    const J::FxClass::loopCountType value = FxUtilityHandler::readLoopCountType(child);
    if (value != (fxClass.*count.get)()) (fxClass.*count.set)(value);
  }
}

// Each child's value under its name, in the table's order.
template <class Child, unsigned int count>
void addValues(XmlWrap::XmlNode& element, const J::FxClass& fxClass, const Child (&children)[count]) {
  // The getter's return type decides how addElement writes the value, which is why this one
  // template serves the unsigned, float and bool tables.
  for (const Child& child : children) element.addElement(child.name, (fxClass.*child.get)());
}

// Writes the three children of one loop: interpolation, count type, then number of loops. The
// caller picks the colour or the frame loop by the rows it passes.
void addColourLoop(XmlWrap::XmlNode& part, const J::FxClass& fxClass, const InterpChild& interp,
                   const CountChild& count, const FloatChild& loops) {
  FxUtilityHandler::addLoopInterpType(part, interp.name, (fxClass.*interp.get)());
  FxUtilityHandler::addLoopCountType(part, count.name, (fxClass.*count.get)());
  part.addElement(loops.name, (fxClass.*loops.get)());
}

}  // namespace

// Reads a part into a class that already exists. A version failure returns before any child is
// applied, so the class is unchanged then. Callers recognise failure by a negative result;
// children that can't be applied don't cause one.
int readFxClassPart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::FxClass& fxClass) {
  // The part's version is checked against the handler registered under "FxClass", not against that
  // of the element around it. A missing handler counts as a bad version.
  const JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("FxClass");
  unsigned int majorVersion = 0;
  unsigned int minorVersion = 0;
  if (!handler || !unpacker.checkVersion(part, *handler, majorVersion, minorVersion)) {
    JSH_XML_ERROR(kSourceFile, "Bad FxClassBase version");
    return static_cast<int>(Utils::raiseError(kJmlPartVersionUnreadable));
  }
  for (XmlWrap::XmlNodeIterator children(part); children.current().valid(); children.next()) {
    // With minor version 1 the test is true and colours are forced opaque; with 2 it is false and
    // their alpha is kept.
    applyChild(unpacker, children.current(), minorVersion < 2, fxClass);
  }
  return 0;
}

// Writes the part's children in a fixed order. When no "FxClass" handler is registered it returns
// without writing a part and without an error.
void addFxClassPart(JXmlPacker& packer, const J::FxClass& fxClass, XmlWrap::XmlNode& element) {
  JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("FxClass");
  if (!handler) return;
  XmlWrap::XmlNode part = packer.addPartElement(fxClass, element, *handler);
  for (const ColourChild& colour : kColours) addColour(part, colour.name, Maths::Color4b((fxClass.*colour.get)()));
  addColourLoop(part, fxClass, kColourInterp, kColourCount, kColourLoop);
  // The texture is written as a reference only; the "texture" child, which holds a name, is
  // accepted on reading but not produced here.
  packer.addReference(part, fxClass.texture(), "textureRef");
  for (const Vec2Child& grid : kGrid) addVec2(part, grid.name, (fxClass.*grid.get)());
  addValues(part, fxClass, kFrames);
  addColourLoop(part, fxClass, kFrameInterp, kFrameCount, kFrameLoop);
  addValues(part, fxClass, kMotion);
  addValues(part, fxClass, kFlags);
  addValues(part, fxClass, kDrag);
}

// Registration is what lets the two part functions above find a handler for "FxClass".
FxClassHandler::FxClassHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxClassHandler::~FxClassHandler() = default;

// Refuses a whole element: the values of an FxClass are read by readFxClassPart, from inside the
// element of a concrete class.
int FxClassHandler::unpack(JXmlUnpacker&, J::Object&, const J::Database&, XmlWrap::XmlNode&, const char*,
                           unsigned int, unsigned int) {
  JSH_XML_ERROR(kSourceFile, "Can't unpack FxClass");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

// Refuses likewise; addFxClassPart is the way to write these values.
int FxClassHandler::pack(JXmlPacker&, const J::Object&) {
  JSH_XML_ERROR(kSourceFile, "Can't pack FxClass");
  return static_cast<int>(Utils::raiseError(kJmlPartsOnly));
}

FxClassParticleHandler::FxClassParticleHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxClassParticleHandler::~FxClassParticleHandler() = default;

// Creates the particle when the given object is invalid and otherwise updates it in place. A
// property whose child is absent keeps its value. The element's own version goes unused, since the
// part carries and checks its own.
int FxClassParticleHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                   XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::FxClassParticle particle = J::FxClassParticle::cast(object);
  if (!object.valid()) {
    particle = J::FxClassParticle::create(name, database);
    if (!particle.valid()) return objectNotMade();
    // The caller's object is set before the children are read, so it refers to the new particle
    // even if the part then fails.
    object = particle;
  }
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "fxClass" || childName == "FxClass") {
      // readFxClassPart takes a reference to the base type, so it gets a second handle to the same
      // particle; what it sets lands on the particle.
      J::FxClass fxClass = particle;
      const int result = readFxClassPart(unpacker, child, fxClass);
      if (result < 0) return result;
    } else if (childName == "radius" || childName == "orientation") {
      const bool radius = childName == "radius";
      const Range read = readRange(child);
      // Both children hold a Range, so they share a branch: the flag picks the getter here and the
      // setter below. An equal range goes straight to the next child.
      if (!differs(radius ? particle.radius() : particle.orientation(), read)) continue;
      if (radius) {
        particle.setRadius(read);
      } else {
        particle.setOrientation(read);
      }
    } else if (childName == "aspectRatio") {
      applyFloat(child, particle, &J::FxClassParticle::aspectRatio, &J::FxClassParticle::setAspectRatio);
    }
  }
  return 0;
}

int FxClassParticleHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::FxClassParticle particle = J::FxClassParticle::cast(object);
  const J::Texture texture = particle.texture();
  // The texture is packed ahead of the element that refers to it. This comes before shouldPack, so
  // it happens even when the particle itself is then left out.
  if (packer.packReferenced() && texture.valid()) packer.packTexture(texture);
  if (!packer.shouldPack(particle)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(particle, *this);
  addFxClassPart(packer, particle, element);
  addRange(element, "radius", particle.radius());
  addRange(element, "orientation", particle.orientation());
  element.addElement("aspectRatio", particle.aspectRatio());
  return 0;
}

}  // namespace JServerHelpers
