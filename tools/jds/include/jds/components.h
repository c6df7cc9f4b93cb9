// The components of the outside libraries that the data shell's commands use, made through the component
// factory by class id. Each routine returns a counted pointer that the caller releases, or null.
#pragma once

#include "jcom/uuid.h"

namespace Com {
class Unknown;
}
namespace J {
class Concept;
}
namespace GameDev {
class Property;
class PropertyValues;
class SchemaReader;
class Placement;
}
namespace Net {
class FileComponent;
class ReadStream;
}

GameDev::PropertyValues* createPropertyValues();
// The property of (subject, key) through a property-value component made for the call: found (operation 4),
// or made without a value when missing (operation 5). Null when there is none or no component can be made.
GameDev::Property* propertyValuesOp4(const J::Concept& subject, const J::Concept& key);
GameDev::Property* propertyValuesOp5(const J::Concept& subject, const J::Concept& key);
GameDev::SchemaReader* createEntities();
GameDev::Placement* createPlacement();
// A null module name finds the class among those registered in this process or loaded before.
Net::FileComponent* createFile(const Com::UUID& classId, const char* module);
// The read stream of an opened component; null for a null component or one without a stream.
Net::ReadStream* queryStream(Com::Unknown* component);
