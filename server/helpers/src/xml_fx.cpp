/*
 * Converts particle enumerations, ranges and per-axis distributions to JML elements and back, for
 * the effect handlers that derive from this class. Single words are the base: ranges and triples
 * read and write their distributions through readDistribution and addDistribution, which look them
 * up in the word lists below. The functions keep no state between calls, so they can be called in
 * any order. Missing children are treated differently: a range starts afresh, while a triple keeps
 * what the caller's array holds.
 */
#include "xml_fx.h"

#include "jserverhelpers/xml_values.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlfx";

// Each list serves both reading and writing, so a word that is written reads back as the same
// value.
const JmlWord kDistributions[] = {{"uniform", J::FxClass::kUniform}, {"gaussian", J::FxClass::kGaussian}};
const JmlWord kLoopInterpTypes[] = {
    {"sawtooth", J::FxClass::kSawtooth}, {"triangle", J::FxClass::kTriangle}, {"random", J::FxClass::kRandom}};
const JmlWord kLoopCountTypes[] = {{"count", J::FxClass::kCount}, {"frequency", J::FxClass::kFrequency}};

const char* const kAxes[] = {"x", "y", "z"};

// The element's word in the list; 0 after the error naming the word (the format holds one %s).
template <unsigned int count>
unsigned int wordOf(const XmlWrap::XmlNode& element, const JmlWord (&words)[count], const char* error) {
  // Used only when readWord finds the word. For "gausian" the log gets "Unrecognised distribution
  // string 'gausian'" and the caller gets 0, which it cannot tell from a word whose value is 0.
  unsigned int value = 0;
  if (readWord(element, words, count, value)) return value;
  Utils::String text;
  element.getElement(text);
  JSH_XML_ERROR(kSourceFile, error, static_cast<const char*>(text));
  return 0;
}

}  // namespace

FxUtilityHandler::~FxUtilityHandler() = default;

J::FxClass::distribution FxUtilityHandler::readDistribution(const XmlWrap::XmlNode& element) {
  return static_cast<J::FxClass::distribution>(
      wordOf(element, kDistributions, "Unrecognised distribution string '%s'"));
}

void FxUtilityHandler::addDistribution(XmlWrap::XmlNode& parent, const char* name, J::FxClass::distribution value) {
  // The length is given by hand here and in the two functions like it, whereas wordOf deduces it
  // from the array. A word added to a list needs the number raised too, or the word would be read
  // but never written.
  addWord(parent, name, value, kDistributions, 2);
}

J::FxClass::loopInterpType FxUtilityHandler::readLoopInterpType(const XmlWrap::XmlNode& element) {
  return static_cast<J::FxClass::loopInterpType>(
      wordOf(element, kLoopInterpTypes, "Unrecognised loopInterpType string '%s'"));
}

void FxUtilityHandler::addLoopInterpType(XmlWrap::XmlNode& parent, const char* name,
                                         J::FxClass::loopInterpType value) {
  addWord(parent, name, value, kLoopInterpTypes, 3);
}

J::FxClass::loopCountType FxUtilityHandler::readLoopCountType(const XmlWrap::XmlNode& element) {
  return static_cast<J::FxClass::loopCountType>(
      wordOf(element, kLoopCountTypes, "Unrecognised loopCountType string '%s'"));
}

void FxUtilityHandler::addLoopCountType(XmlWrap::XmlNode& parent, const char* name, J::FxClass::loopCountType value) {
  addWord(parent, name, value, kLoopCountTypes, 2);
}

// The six names must match those in readRange, which goes by name and not by position, so the
// order here matters only to the look of the file.
void FxUtilityHandler::addRange(XmlWrap::XmlNode& parent, const char* name, const Range& range) {
  XmlWrap::XmlNode element = parent.addElement(name);
  element.addElement("initial", range.initial);
  element.addElement("initialRange", range.initialRange);
  addDistribution(element, "initialDistribution", range.initialDistribution);
  element.addElement("delta", range.delta);
  element.addElement("deltaRange", range.deltaRange);
  addDistribution(element, "deltaDistribution", range.deltaDistribution);
}

// Gives a complete range, not a change to an existing one: a child the element lacks leaves its
// field at the starting value, whatever the object held before. Children of other names are passed
// over, and of two "deltaDistribution" children the later one counts.
FxUtilityHandler::Range FxUtilityHandler::readRange(const XmlWrap::XmlNode& element) {
  Range range;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String name = child.getName();
    if (name == "initial") {
      child.getElement(range.initial);
    } else if (name == "initialRange") {
      child.getElement(range.initialRange);
    } else if (name == "initialDistribution") {
      range.initialDistribution = readDistribution(child);
    } else if (name == "delta") {
      child.getElement(range.delta);
    } else if (name == "deltaRange") {
      child.getElement(range.deltaRange);
    } else if (name == "deltaDistribution") {
      range.deltaDistribution = readDistribution(child);
    }
  }
  return range;
}

bool FxUtilityHandler::differs(const Range& current, const Range& read) {
  using JServerHelpers::differs;
  // The using declaration above is needed because this member hides the namespace's functions of
  // the same name: lookup would stop at the version that takes two ranges and not reach the one
  // for floats. Distributions are compared exactly, having no tolerance to apply.
  return differs(current.initial, read.initial) || differs(current.initialRange, read.initialRange) ||
         differs(current.delta, read.delta) || differs(current.deltaRange, read.deltaRange) ||
         current.initialDistribution != read.initialDistribution ||
         current.deltaDistribution != read.deltaDistribution;
}

void FxUtilityHandler::addDistributionTriple(XmlWrap::XmlNode& parent, const char* name,
                                             const J::FxClass::distribution (&axes)[3]) {
  XmlWrap::XmlNode element = parent.addElement(name);
  // Index 0 is "x", 1 is "y" and 2 is "z", as readDistributionTriple has it too. An axis whose
  // value is not in the word list gets no child, so reading the element back leaves that axis
  // unchanged.
  for (unsigned int axis = 0; axis < 3; ++axis) addDistribution(element, kAxes[axis], axes[axis]);
}

// The caller fills the array first, usually needing the current values there, since only axes with
// a child are assigned. With only a "y" child, axes[1] changes and axes[0] and axes[2] stay.
void FxUtilityHandler::readDistributionTriple(const XmlWrap::XmlNode& element,
                                              J::FxClass::distribution (&axes)[3]) {
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String name = child.getName();
    for (unsigned int axis = 0; axis < 3; ++axis) {
      // A child that is present but holds an unknown word does overwrite its axis, with the 0 that
      // readDistribution gives; only an absent child keeps the old value.
      if (name == kAxes[axis]) axes[axis] = readDistribution(child);
    }
  }
}

}  // namespace JServerHelpers
