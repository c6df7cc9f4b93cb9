/*
 * Turns names and values into game properties and files them with a node's engine objects. The
 * text path starts in applyPropertyEntries, which picks the node's property entries and has
 * createPropertiesFromText split them into typed lines. Each line goes through one of the typed
 * creators, which share createPropertyWith: it finds the two concepts, obtains the property, sets
 * the value and files the assets. Components are reference counted by hand here, so each pointer
 * obtained has to be released once.
 */
#include "entries/property_entries.h"

#include "jcom/factory_manager.h"
#include "jexport.h"
#include "jgamedev/library.h"
#include "maxsdk/inode.h"
#include "property_grammar.h"
#include "property_keys.h"
#include "walk/object_creation.h"

namespace {

// Makes the property, lets `set` give it its value and files it with the group and the object.
template <class Set>
void createPropertyWith(const char* objectName, const char* propertyName, const J::Object& group,
                        const J::Object& object, Set set) {
  // The property is identified by a pair of concepts, the node's engine name and the property
  // name, both made on first use.
  const J::Concept objectConcept = findOrCreateConcept(objectName);
  const J::Concept propertyConcept = findOrCreateConcept(propertyName);
  GameDev::Property* property = createProperty(objectConcept, propertyConcept);
  if (!property) return;
  set(*property);
  // Filing comes after the value is set, because addPropertyAssets looks at the value's kind to
  // decide what to file.
  addPropertyAssets(group, property);
  addPropertyAssets(object, property);
  // Gives back the reference from createProperty; the early return above has none to give back.
  property->release();
}

}  // namespace

GameDev::PropertyValues* createPropertyValues() {
  void* values = nullptr;
  if (Com::failed(Com::FactoryManager::createInstance(GameDev::kPropertyValuesClassId, nullptr,
                                                      GameDev::PropertyValues::iid, &values,
                                                      GameDev::kLibraryName))) {
    return nullptr;
  }
  return static_cast<GameDev::PropertyValues*>(values);
}

GameDev::Property* createProperty(const J::Concept& objectConcept, const J::Concept& propertyConcept) {
  GameDev::PropertyValues* values = createPropertyValues();
  if (!values) return nullptr;
  GameDev::Property* property = nullptr;
  // The result of the call is not examined: `property` starts null, so a component that makes
  // nothing yields null to the caller. The component itself is released either way.
  values->createProperty(objectConcept, propertyConcept, &property);
  values->release();
  return property;
}

// An invalid object is skipped, which lets callers without an instance or a camera pass an empty
// one.
void addPropertyAssets(J::Object engineObject, GameDev::Property* property) {
  if (!property || !engineObject.valid()) return;
  engineObject.addAsset(property->subject());
  engineObject.addAsset(property->key());
  const GameDev::PropertyValueKind kind = property->valueKind();
  // Only a concept value is an engine object in its own right; text and numbers add no third
  // asset.
  if (kind.kind == GameDev::ValueKind::kConcept) engineObject.addAsset(property->valueObject(kind.object));
}

void createStringProperty(const char* objectName, const char* propertyName, const char* value,
                          const J::Object& group, const J::Object& object) {
  createPropertyWith(objectName, propertyName, group, object,
                     [value](GameDev::Property& property) { property.setText(value); });
}

void createFloatProperty(const char* objectName, const char* propertyName, float value, const J::Object& group,
                         const J::Object& object) {
  createPropertyWith(objectName, propertyName, group, object,
                     [value](GameDev::Property& property) { property.setFloat(value); });
}

void createIntProperty(const char* objectName, const char* propertyName, int value, const J::Object& group,
                       const J::Object& object) {
  createPropertyWith(objectName, propertyName, group, object,
                     [value](GameDev::Property& property) { property.setInteger(value); });
}

void createPropertiesFromText(const char* text, const J::Object& group, const J::Object& object,
                              const char* objectName) {
  // The grammar does the splitting and typing; this loop only dispatches on the class it reports.
  const PropertyGrammar grammar(text);
  const unsigned count = grammar.lineCount();
  for (unsigned i = 0; i < count; ++i) {
    PropertyLine line = grammar.line(i);
    // Lines without a property are passed over, and the lines after them are still read.
    if (line.lineClass == PropertyLine::kNone) continue;
    // Lower case makes "Speed" and "speed" the same property concept.
    line.key.toLower();
    switch (line.lineClass) {
      case PropertyLine::kInteger:
        createIntProperty(objectName, line.key, line.integer, group, object);
        break;
      case PropertyLine::kFloat:
        createFloatProperty(objectName, line.key, line.real, group, object);
        break;
      // Whatever is neither an integer nor a float is kept as text.
      default:
        createStringProperty(objectName, line.key, line.text, group, object);
        break;
    }
  }
}

void JExport::applyPropertyEntries(INode* node, const J::Group& group, const J::Object& object) {
  const Utils::String objectName = engineName(node);
  const Utils::Ref<UDPBuffer> buffer = userPropMgr->buffer(node);
  if (!buffer) return;
  for (uint32_t i = 0; i < buffer->count(); ++i) {
    // A node may hold several such entries; each is parsed in buffer order, and entries with other
    // keys are left alone.
    if (keyIs(kKeyProperty, buffer->key(i))) createPropertiesFromText(buffer->value(i), group, object, objectName);
  }
}
