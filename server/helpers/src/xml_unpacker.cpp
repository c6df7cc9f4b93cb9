/*
 * Reads the object elements of a JML document one after another and turns each into a kernel
 * object through the handler registered for its type name. The factory opens the file and fetches
 * two tool concepts, the walk then visits the elements, and handlers call back for the objects
 * that their elements refer to. Objects are found through concept labels, so a reference resolves
 * only when its object already exists at the time the referring element is read. An element that
 * fails is logged and passed over, and the walk goes on with the next one.
 */
#include "jserverhelpers/xml_unpacker.h"

#include <libxml/tree.h>

#include "concept_label.h"
#include "jserverhelpers/object_locator.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_values.h"
#include "xml_log.h"
#include "xml_unpacker_impl.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/unpackxml";
const char kDesignAttribute[] = "_Tools_DesignAttribute";
const char kCreatorPackage[] = "_Tools_CreatorPackage";
const char kDefaultPackage[] = "JXmlUnpacker";

// The return type forces the conversion to const char*, which the variadic arguments of the log
// macros would not do by themselves.
const char* text(const Utils::String& string) { return string; }

// The concept of that label; a new one, in the database the knowledge base chooses, when there is none.
J::Concept findOrCreateConcept(const char* label, const J::Concept& kind = J::Concept()) {
  const J::Concept found = J::Concept::find(label);
  return found.valid() ? found : J::Concept::create(label, kind, J::Database());
}

}  // namespace

bool checkElementVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler,
                         unsigned int& majorVersion, unsigned int& minorVersion) {
  // Zeroed first, so that an element without version attributes gives its handler a defined
  // version. The zone handler takes minor version 0 for its older layout.
  majorVersion = 0;
  minorVersion = 0;
  const bool hasMajor = element.getAttr("majorVer", majorVersion);
  const bool hasMinor = element.getAttr("minorVer", minorVersion);
  if (!hasMajor || !hasMinor) return true;
  const Utils::String typeName = handler.typeName();
  if (majorVersion > handler.majorVersion()) {
    JSH_XML_ERROR(kSourceFile, "Can't unpack object %s bad version %u.%u", text(typeName), majorVersion,
                  minorVersion);
    return false;
  }
  if (minorVersion > handler.minorVersion()) {
    JSH_XML_WARNING(kSourceFile, "Loss of information unpacking object %s version %u.%u", text(typeName),
                    majorVersion, minorVersion);
  }
  return true;
}

// Nothing here keeps the pointer, so deleting the unpacker is left to the caller. A file that
// cannot be read gives null.
JXmlUnpacker* JXmlUnpacker::create(const char* path) {
  JXmlUnpackerImpl* unpacker = new JXmlUnpackerImpl;
  if (unpacker->read(path)) return unpacker;
  delete unpacker;
  return nullptr;
}

JXmlUnpackerImpl::JXmlUnpackerImpl() : filter_(nullptr) {}

JXmlUnpackerImpl::~JXmlUnpackerImpl() = default;

bool JXmlUnpackerImpl::read(const char* path) {
  if (!elements_.open(path)) {
    JSH_XML_ERROR(kSourceFile, "Failed to read XML tree from file '%s'", path ? path : "");
    return false;
  }
  // The order matters: this concept is the kind that the next one is created with. Both are
  // fetched only after the file has opened, so a failed read makes no concepts.
  designAttribute_ = findOrCreateConcept(kDesignAttribute);
  creatorPackage_ = findOrCreateConcept(kCreatorPackage, designAttribute_);
  return true;
}

void JXmlUnpackerImpl::unpack() {
  if (!elements_.restart()) return;
  for (XmlWrap::XmlNode element = elements_.next(); element.valid(); element = elements_.next()) {
    readObjectElement(element);
  }
}

void JXmlUnpackerImpl::readObjectElement(XmlWrap::XmlNode& element) {
  // The text between the objects, comments and processing instructions are no objects.
  if (element.xmlNode()->type != XML_ELEMENT_NODE) return;
  const Utils::String typeName = element.getName();
  JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName(typeName);
  if (!handler) {
    JSH_XML_WARNING(kSourceFile, "No registered unpacker for type '%s'", text(typeName));
    return;
  }
  Utils::String name;
  // The name is required because it is the key by which an existing object is found.
  if (!element.getAttr("name", name) || !name.size()) {
    JSH_XML_ERROR(kSourceFile, "Object of type '%s' has no name", text(typeName));
    return;
  }
  unsigned int majorVersion = 0;
  unsigned int minorVersion = 0;
  if (!checkVersion(element, *handler, majorVersion, minorVersion)) {
    JSH_XML_ERROR(kSourceFile, "Bad version info for object '%s'", text(name));
    return;
  }
  const Utils::String handlerType = handler->typeName();
  J::Object object = locate(handlerType, name);
  // Noted before the handler runs, since the handler assigns to object when it makes one;
  // afterwards a new object could not be told from an updated one.
  const bool existed = object.valid();
  Utils::String package;
  const bool hasPackage = element.getAttr("creatorPackage", package);
  J::Database database;
  if (filter_) {
    // A refusal here comes before the handler, so the object stays as it is. The filter is asked
    // for a database only when the object is new; otherwise the handler gets a default one.
    if (!filter_->accept(typeName, name, object, package, majorVersion, minorVersion)) return;
    if (!existed) database = filter_->database(handlerType, name);
  }
  const int result = handler->unpack(*this, object, database, element, name, majorVersion, minorVersion);
  if (result < 0) {
    JSH_XML_ERROR(kSourceFile, "Failed to unpack object '%s:%s'", text(handlerType), text(name));
    return;
  }
  // A handler may succeed without making anything, as the frame texture handler does when its
  // texture is not found, so the object is tested again before it is related to a package.
  if (!existed && object.valid()) recordPackage(object, hasPackage ? text(package) : kDefaultPackage);
}

J::Object JXmlUnpackerImpl::readReference(const XmlWrap::XmlNode& element, Utils::String& name,
                                          Utils::String& type) {
  // Cleared first, so that strings reused by the caller do not carry over an earlier reference. A
  // null reference returns an invalid object silently, while one that cannot be located also logs
  // a warning.
  name = Utils::String();
  type = Utils::String();
  if (!readReferenceElement(element, name, type)) return J::Object();
  const J::Object object = locate(type, name);
  if (!object.valid()) {
    JSH_XML_WARNING(kSourceFile, "Couldn't locate referenced object type '%s', name '%s'", text(type), text(name));
  }
  return object;
}

J::Object JXmlUnpackerImpl::readReference(const XmlWrap::XmlNode& element) {
  Utils::String name;
  Utils::String type;
  return readReference(element, name, type);
}

bool JXmlUnpackerImpl::checkVersion(const XmlWrap::XmlNode& element, const JXmlObjectHandler& handler,
                                    unsigned int& majorVersion, unsigned int& minorVersion) {
  return checkElementVersion(element, handler, majorVersion, minorVersion);
}

// For objects that a handler makes beside the element's own, such as a zone's implied environment,
// which the element loop never sees.
void JXmlUnpackerImpl::recordCreator(const J::Object& object) { recordPackage(object, kDefaultPackage); }

void JXmlUnpackerImpl::recordPackage(const J::Object& object, const char* package) {
  const J::Concept creator = packageConcept(package);
  J::Concept objectConcept(object);
  if (!objectConcept.valid() || !creatorPackage_.valid() || !creator.valid()) return;
  if (!J::Query::affirm(objectConcept, creatorPackage_, creator)) objectConcept.let(creatorPackage_, creator);
}

J::Concept JXmlUnpackerImpl::packageConcept(const char* package) {
  const auto known = packages_.find(package);
  if (known != packages_.end()) return known->second;
  const J::Concept found = findOrCreateConcept(package);
  // Only a valid concept is remembered, so a failed creation is tried again for the next object.
  if (found.valid()) packages_.emplace(package, found);
  return found;
}

J::Object JXmlUnpackerImpl::locate(const char* typeName, const char* name) {
  const Utils::String classLabel = classLabelOf(typeName);
  if (!classLabel.size()) return J::Object();
  const J::Concept named = J::Concept::find(objectConceptLabel(classLabel, name));
  return named.valid() ? named.object() : J::Object();
}

Utils::String JXmlUnpackerImpl::classLabelOf(const char* typeName) {
  const auto known = classLabels_.find(typeName);
  if (known != classLabels_.end()) return known->second;
  const J::Concept classConcept(ObjectLocator::instance()->classTypeOfTypeName(typeName));
  // The empty answer is not cached: a later element may make the first object of this kind and
  // with it the class concept, and a remembered miss would hide every object of the kind from then
  // on.
  if (!classConcept.valid()) return Utils::String();
  return classLabels_.emplace(typeName, classConcept.name()).first->second;
}

}  // namespace JServerHelpers
