// Game schemas: the entity types read from ".jgs" files (see formats.md), each naming an engine object and
// showing as a visual with an optional transform, geometry part and animation part; and the entities
// component, which reads schemas and finds the engine object of a type. Types read in a process are known to
// every component of it; a schema stored in a database is known wherever the database is open. Operations
// are listed in their numbered order (see tool_interfaces.h).
#pragma once

#include "jcom/unknown.h"
#include "jgamedev/tool_interfaces.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jnet/stream.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/kinds.h"
#include "jutils/string.h"

namespace GameDev {

class Transform : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x8E5A1F62, 0x3C47, 0x4B09, {0xA1, 0x5D, 0x27, 0xC3, 0x90, 0x6E, 0x4F, 0x01}};

  // 3: the orientation.
  virtual const Maths::Quat4f* orientation() = 0;
  // 5: the position.
  virtual const Maths::Vec3<float>* position() = 0;
  // 6: the scale.
  virtual const Maths::Vec3<float>* scale() = 0;
  // 10: true when the type has no transform of its own (the identity).
  virtual bool isIdentity() = 0;
};

class GeometryPart : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x022B3AD2, 0x1DB8, 0x4A80, {0x82, 0x9D, 0x8C, 0x0B, 0xD0, 0x26, 0x1C, 0x5D}};

  // 18: the geom the entity shows; invalid when it is not in an open database.
  virtual J::Object geom() = 0;
};

class AnimationPart : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xED61FD07, 0xF77F, 0x499C, {0xA9, 0xF5, 0x95, 0xE2, 0x12, 0xE0, 0xC3, 0x32}};

  // 18: the animated object: an animation bundle or a cluster.
  virtual J::Object animated() = 0;
  // 19: the animation played on it; invalid when the type names none.
  virtual J::Object animation() = 0;
  // 20: the clip that goes with it; invalid when the type names none.
  virtual J::Clip clip() = 0;
  // 21: the segment of the animation to play.
  virtual const unsigned int* segment() = 0;
};

// How an entity type shows. Asked for GeometryPart or AnimationPart it gives that part, when the type has it.
class Visual : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x5F0D7B3E, 0x2A94, 0x4C6B, {0x8E, 0x13, 0xD4, 0x7A, 0x51, 0x2C, 0x90, 0xB8}};

  // 16: 0 and the transform; it is the identity when the type has none of its own.
  virtual Com::Result transform(Transform** transform) = 0;
};

class EntityDefinition : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x2B6C94D1, 0x7E08, 0x4F3A, {0xB5, 0x62, 0x0C, 0xE9, 0x17, 0xA4, 0x3D, 0x5E}};

  static constexpr int kSceneVisual = 1;

  // 3: the type's name.
  virtual Utils::String name() = 0;
  // 39: 0 and the visual of that kind (kSceneVisual), or a failure and null for another kind.
  virtual Com::Result visual(int kind, Visual** visual) = 0;
};

class Schema : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x709EFD42, 0xF23B, 0x4032, {0xA4, 0x7E, 0x4B, 0x1A, 0x44, 0x54, 0xDD, 0xE8}};

  // 3: the number of entity types.
  virtual unsigned int definitionCount() = 0;
  // 5: stores the types in the database's knowledge base (an empty handle: the first one open for writing),
  // replacing stored types of the same names. 0, or 0x80000000 when one of them could not be stored.
  virtual unsigned int store(const J::Database& database) = 0;
  // 6: 0 and entity type `index`, or a failure and null out of range.
  virtual Com::Result definition(unsigned int index, EntityDefinition** definition) = 0;
  // 10: reads the stream's schema text into this schema, reporting to the listener (which may be null);
  // `flags` must be 0. 0, or a failure when the stream could not be read.
  virtual Com::Result read(Net::ReadStream* stream, J::SchemaReaderListenerEd2* listener, unsigned int flags) = 0;
};

// The interface of the entities component that reads schemas.
class SchemaReader : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x70E0A5ED, 0x67B1, 0x4D9B, {0xA7, 0x16, 0x6A, 0x46, 0x84, 0x93, 0x08, 0x1A}};

  // 3: 0 and a new schema read from the stream, or a failure and null when the stream could not be read.
  virtual Com::Result readSchema(Net::ReadStream* stream, J::SchemaReaderListenerEd2* listener, Schema** schema) = 0;
};

// The interface of the entities component that finds what a type names.
class EntityObjects : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x2F25ED52, 0x1F05, 0x11D7, {0x80, 0x1E, 0x00, 0x50, 0xBA, 0xCB, 0xBD, 0xB9}};

  // 5: the engine object that the type of that name names, in the open databases: 0, or a failure and an
  // invalid handle when the type or its object is unknown.
  virtual Com::Result engineObject(const char* typeName, J::Object& object) = 0;
};

}  // namespace GameDev
