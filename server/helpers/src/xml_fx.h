// The handlers of particle effects: particle classes, class sequences, cuboid sources and effect instances.
// The class and the source share parts (the nested "FxClass" and "FxSource" elements) whose handlers serve
// only those parts. The handlers that hold particle values also derive from FxUtilityHandler, which turns the
// particle enumerations, ranges and per-axis distributions into JML and back. Each registers itself when it
// is built.
#pragma once

#include "jserver/fx_class.h"
#include "jserverhelpers/xml_node.h"
#include "xml_object_handler.h"

namespace J {
class FxSource;
}  // namespace J

namespace JServerHelpers {

class FxUtilityHandler {
 public:
  virtual ~FxUtilityHandler();

  using Range = J::FxClass::Dimension<float>;

  // Each word list both ways. Reading an unknown word logs it and gives 0; writing a value outside the list
  // writes no element.
  static J::FxClass::distribution readDistribution(const XmlWrap::XmlNode& element);
  static void addDistribution(XmlWrap::XmlNode& parent, const char* name, J::FxClass::distribution value);
  static J::FxClass::loopInterpType readLoopInterpType(const XmlWrap::XmlNode& element);
  static void addLoopInterpType(XmlWrap::XmlNode& parent, const char* name, J::FxClass::loopInterpType value);
  static J::FxClass::loopCountType readLoopCountType(const XmlWrap::XmlNode& element);
  static void addLoopCountType(XmlWrap::XmlNode& parent, const char* name, J::FxClass::loopCountType value);

  // A range's six fields as children; reading starts from all of them 0 (uniform).
  static void addRange(XmlWrap::XmlNode& parent, const char* name, const Range& range);
  static Range readRange(const XmlWrap::XmlNode& element);
  // Any float more than the tolerance apart, or either distribution not equal.
  static bool differs(const Range& current, const Range& read);

  // One distribution per axis as "x", "y" and "z"; an axis the element lacks keeps the value it has.
  static void addDistributionTriple(XmlWrap::XmlNode& parent, const char* name,
                                    const J::FxClass::distribution (&axes)[3]);
  static void readDistributionTriple(const XmlWrap::XmlNode& element, J::FxClass::distribution (&axes)[3]);
};

// Parts only: object elements of their own are refused with kJmlPartsOnly.
JSH_HANDLER_OF_BASES(FxClassHandler, "FxClass", 1, 2, public JXmlObjectHandlerImpl, public FxUtilityHandler)
JSH_HANDLER_OF_BASES(FxSourceHandler, "FxSource", 1, 0, public JXmlObjectHandlerImpl, public FxUtilityHandler)

JSH_HANDLER_OF_BASES(FxClassParticleHandler, "FxClassParticle", 1, 1, public JXmlObjectHandlerImpl,
                     public FxUtilityHandler)
// A sequence whose uses equal the element's, use by use, is left as it is; otherwise it is built again.
JSH_HANDLER_OF_BASES(FxClassSequenceHandler, "FxClassSequence", 1, 0, public JXmlObjectHandlerImpl,
                     public FxUtilityHandler)
JSH_HANDLER_OF_BASES(FxSourceCuboidHandler, "FxSourceCuboid", 1, 1, public JXmlObjectHandlerImpl,
                     public FxUtilityHandler)
// An instance shows one source in one group: another source or group makes another instance.
JSH_OBJECT_HANDLER(FxInstanceHandler, "FxInstance", 1, 1)

// The FxClass part: reads it onto the class (0x80040504 after "Bad FxClassBase version" when its version
// cannot be read), and writes it into the element.
int readFxClassPart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::FxClass& fxClass);
void addFxClassPart(JXmlPacker& packer, const J::FxClass& fxClass, XmlWrap::XmlNode& element);
// The FxSource part with its nested Geom part: reads it onto the source (0x80040504 after "Bad FxSourceBase
// version"; 0x80040503 for a sequence named that does not exist), and writes it into the element.
int readFxSourcePart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::FxSource& source);
void addFxSourcePart(JXmlPacker& packer, const J::FxSource& source, XmlWrap::XmlNode& element);

}  // namespace JServerHelpers
