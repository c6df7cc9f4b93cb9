// Property entries: game properties that an artist attaches to an exported node, kept by jgamedev's
// property-value component on the concept of the node's engine name and filed as assets of the node's group
// and of its instance or camera.
#pragma once

#include "jgamedev/property_values.h"
#include "jserver/object.h"

// Reads one "property" value: every line that names a property makes it, with its integer, float or string.
void createPropertiesFromText(const char* text, const J::Object& group, const J::Object& object,
                              const char* objectName);
void createStringProperty(const char* objectName, const char* propertyName, const char* value,
                          const J::Object& group, const J::Object& object);
void createFloatProperty(const char* objectName, const char* propertyName, float value, const J::Object& group,
                         const J::Object& object);
void createIntProperty(const char* objectName, const char* propertyName, int value, const J::Object& group,
                       const J::Object& object);
// The property of the two concepts (one reference, the caller's), or null.
GameDev::Property* createProperty(const J::Concept& objectConcept, const J::Concept& propertyConcept);
// The property-value component (one reference, the caller's), or null.
GameDev::PropertyValues* createPropertyValues();
// Files the property's objects as assets of the engine object; nothing for a null property or an invalid
// object.
void addPropertyAssets(J::Object engineObject, GameDev::Property* property);
