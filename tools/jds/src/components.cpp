/*
 * Creates COM-style components through the factory manager and returns them as typed interface
 * pointers. The game development components come from one library, while file components come from
 * a module the caller names. Two functions go a step further and use a short-lived PropertyValues
 * object to find or create a property. Failure is reported as a null pointer throughout, without
 * an error code.
 */
#include "jds/components.h"

#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jgamedev/placement.h"
#include "jgamedev/property_values.h"
#include "jgamedev/schema.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"

namespace {

// The interface id must be the one that belongs to Interface: the result arrives as a void
// pointer, and the cast cannot check it. A negative result code means failure.
template <class Interface>
Interface* createGameDevComponent(const Com::UUID& classId, const Com::UUID& interfaceId) {
  void* out = nullptr;
  if (Com::FactoryManager::createInstance(classId, nullptr, interfaceId, &out, GameDev::kLibraryName) < 0) {
    return nullptr;
  }
  return static_cast<Interface*>(out);
}

using PropertyOperation = Com::Result (GameDev::PropertyValues::*)(const J::Concept&, const J::Concept&,
                                                                    GameDev::Property**);

// Runs the given member function on a fresh PropertyValues object, so that finding and creating
// share the same handling of failure and release.
GameDev::Property* withPropertyValues(PropertyOperation operation, const J::Concept& subject,
                                      const J::Concept& key) {
  GameDev::PropertyValues* values = createPropertyValues();
  if (!values) return nullptr;
  GameDev::Property* property = nullptr;
  // The pointer is reset on failure, whatever the call may have left in it.
  if ((values->*operation)(subject, key, &property) < 0) property = nullptr;
  // Releases the helper object only; the property is a separate object and is passed on to the
  // caller.
  values->release();
  return property;
}

}  // namespace

GameDev::PropertyValues* createPropertyValues() {
  return createGameDevComponent<GameDev::PropertyValues>(GameDev::kPropertyValuesClassId,
                                                         GameDev::PropertyValues::iid);
}

// Uses findProperty, where propertyValuesOp5 uses createProperty with the same operands.
GameDev::Property* propertyValuesOp4(const J::Concept& subject, const J::Concept& key) {
  return withPropertyValues(&GameDev::PropertyValues::findProperty, subject, key);
}

GameDev::Property* propertyValuesOp5(const J::Concept& subject, const J::Concept& key) {
  return withPropertyValues(&GameDev::PropertyValues::createProperty, subject, key);
}

GameDev::SchemaReader* createEntities() {
  return createGameDevComponent<GameDev::SchemaReader>(GameDev::kEntitiesClassId, GameDev::SchemaReader::iid);
}

GameDev::Placement* createPlacement() {
  return createGameDevComponent<GameDev::Placement>(GameDev::kPlacementClassId, GameDev::Placement::iid);
}

Net::FileComponent* createFile(const Com::UUID& classId, const char* module) {
  void* out = nullptr;
  if (Com::FactoryManager::createInstance(classId, nullptr, Net::FileComponent::iid, &out, module) < 0) {
    return nullptr;
  }
  return static_cast<Net::FileComponent*>(out);
}

// Accepts null and returns null, so the result of createFile can be passed in unchecked. The
// component is not released here: the caller still holds it as well as the stream.
Net::ReadStream* queryStream(Com::Unknown* component) {
  if (!component) return nullptr;
  void* out = nullptr;
  if (component->queryInterface(Net::ReadStream::iid, &out) < 0) return nullptr;
  return static_cast<Net::ReadStream*>(out);
}
