// The interfaces that the tools implement and hand to jgamedev: the listeners of the schema and placement
// readers, the entity factory of the entity service and the entities it makes. Each interface lists its
// operations in their numbered order, Com::Unknown's three being 0 to 2; a comment opens with the number.
#pragma once

#include "jcom/unknown.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/object.h"

namespace GameDev {
class EntityInstance;
}

namespace J {

// Told of what a schema reader meets. Error kinds of the schema reader:
//   0 unmatched comments, 1 wrong statement, 2 parent entity not found, 5 duplicate entity type name,
//   7 wrong entity statement, 8 wrong geometry statement, 9 wrong transform statement, 10 wrong asset statement.
class SchemaReaderListenerEd : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x3C1259AF, 0xED27, 0x4F85, {0xB7, 0xF9, 0xEE, 0x66, 0xD1, 0x31, 0xC0, 0x18}};

  enum ErrorKind : int {
    kUnmatchedComments = 0,
    kWrongStatement = 1,
    kParentEntityNotFound = 2,
    kDuplicateEntityTypeName = 5,
    kWrongEntityStatement = 7,
    kWrongGeometryStatement = 8,
    kWrongTransformStatement = 9,
    kWrongAssetStatement = 10,
  };

  // 3: a line the reader could not take; reading goes on with the next.
  virtual void error(int kind, const char* message, unsigned int line) = 0;
  // 4: an entity type was read.
  virtual void entityTypeRead(const char* name) = 0;
  // 5: a type of that name came from an earlier read of the same schema: true replaces it; false keeps it and
  // reports the new one as a duplicate.
  virtual bool replaceEntityType(const char* name) = 0;
};

class SchemaReaderListenerEd2 : public SchemaReaderListenerEd {
 public:
  static constexpr Com::UUID iid{0x6D7D31D1, 0x081F, 0x4000, {0x82, 0x62, 0x43, 0x32, 0xC8, 0x20, 0x98, 0x99}};

  // 6: the read is over; the schema now holds that many types.
  virtual void finished(unsigned int typeCount) = 0;
};

// Told of what a placement reader meets. Error kinds: 0 a line that does not parse, 1 a line whose type,
// group or name does not fit the database.
class PlacementReaderListenerEd : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x65D703B7, 0x8078, 0x4D0F, {0xAD, 0x87, 0x18, 0xF2, 0x64, 0xF0, 0xA2, 0x4C}};

  enum ErrorKind : int { kParseError = 0, kDataError = 1 };

  // 3: a line the reader could not take; reading goes on with the next.
  virtual void error(int kind, const char* message, unsigned int line) = 0;
  // 4: asked before an instance is placed: false leaves it out.
  virtual bool acceptInstance(const char* name, const char* typeName) = 0;
  // 5: the read is over, with that many instances placed.
  virtual void finished(unsigned int placed) = 0;
};

class Entity;

// Makes the entities of engine objects for the entity service.
class EntityFactory : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x1AF31823, 0x8B88, 0x4D8A, {0xBA, 0x46, 0x46, 0x40, 0x0A, 0x99, 0x63, 0x65}};

  // 3: 0 and a new entity (one reference, the caller's) for the object, or a failure and null.
  virtual Com::Result createEntity(const Object& object, Entity** entity) = 0;
  // 4: the service no longer holds an entity of the object.
  virtual Com::Result entityDropped(const Object& object) = 0;
};

// What stands for an entity in the scene while the service shows it.
class Entity : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x30CC2D65, 0xFB43, 0x4F73, {0xB1, 0xF8, 0x0C, 0xBC, 0x60, 0xA9, 0xD6, 0xF5}};

  // 3: the entity instance it stands for from now on.
  virtual void attach(GameDev::EntityInstance* instance) = 0;
  // 4: shows it standing for the instance; false when it cannot.
  virtual bool show(GameDev::EntityInstance* instance) = 0;
  // 5: hides what show made.
  virtual void hide(GameDev::EntityInstance* instance) = 0;
  // 6: the instance moved.
  virtual void move(GameDev::EntityInstance* instance, const Maths::Vec3<float>& position,
                    const Maths::Quat4f& orientation) = 0;
  // 7: a property of the instance changed.
  virtual void propertyChanged(GameDev::EntityInstance* instance, const char* key, const char* value) = 0;
};

}  // namespace J
