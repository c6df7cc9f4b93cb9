// The editor's exchange type for typed settings: a bag maps text keys to items, each a string or another bag,
// so bags nest. Typed setters store their value as text and typed getters parse it back, so a bag is only
// ever strings and nested bags. Keys are unique and ordered by QString's case-sensitive comparison (B before
// a before b); keys and strings enter as UTF-8. Bags are for the GUI thread only.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jmaths/color.h"
#include "jutils/object.h"

namespace JEditor {

class PropertyBag;

class JEMANAGER_API PropertyItem : public Utils::Object {
 public:
  PropertyItem();
  ~PropertyItem() override;
  virtual bool isBag() = 0;
  // A deep copy that shares nothing with this item.
  virtual Utils::Ref<PropertyItem> clone() = 0;
};

class JEMANAGER_API PropertyString : public PropertyItem {
 public:
  // A null value holds the empty text.
  static Utils::Ref<PropertyString> create(const char* value);

  PropertyString();
  ~PropertyString() override;
  virtual QString value() = 0;
};

class PropertyBagIterator;

// Getters leave their out argument as it was and return false when the key is absent or holds the other kind
// of item (a nested bag asked for as text, a string as a bag). A present text that does not parse (a number
// out of range, a negative text read as unsigned) gives 0, and false for getBool, and still returns true.
class JEMANAGER_API PropertyBag : public PropertyItem {
 public:
  static Utils::Ref<PropertyBag> create();

  PropertyBag();
  ~PropertyBag() override;

  virtual bool getColour(const char* key, Maths::Color4b& value) = 0;
  virtual bool getInt(const char* key, int& value) = 0;
  virtual bool getUInt(const char* key, unsigned int& value) = 0;
  virtual bool getDouble(const char* key, double& value) = 0;
  virtual bool getFloat(const char* key, float& value) = 0;
  // True for the texts "yes", "true", "1" and "-1" in any case; any other text is false.
  virtual bool getBool(const char* key, bool& value) = 0;
  // The same as getString.
  virtual bool getValue(const char* key, QString& value) = 0;
  // The stored item, string or bag.
  virtual bool getItem(const char* key, Utils::Ref<PropertyItem>& item) = 0;
  virtual bool getString(const char* key, QString& value) = 0;
  // The stored bag object itself: changes through either reference show through the other.
  virtual bool getBag(const char* key, Utils::Ref<PropertyBag>& bag) = 0;

  // A new iterator on the smallest key. It keeps the bag alive; after clear it is no longer valid.
  virtual Utils::Ref<PropertyBagIterator> iterator() = 0;
  virtual void clear() = 0;

  // Every setter replaces the key's item, keeping one entry per key.
  // The packed value, stored as setUInt stores it.
  virtual void setColour(const char* key, Maths::Color4b value) = 0;
  virtual void setInt(const char* key, int value) = 0;
  virtual void setUInt(const char* key, unsigned int value) = 0;
  // At most 6 significant digits, in fixed or exponent notation as printf's "%g" gives them.
  virtual void setDouble(const char* key, double value) = 0;
  virtual void setFloat(const char* key, float value) = 0;
  // "yes" or "no".
  virtual void setBool(const char* key, bool value) = 0;
  // Stores that bag object, not a copy; an empty reference stores a new empty bag. A bag that holds this bag,
  // at any depth, is refused: the two would keep each other alive and nest without end.
  virtual void setBag(const char* key, const Utils::Ref<PropertyBag>& bag) = 0;
  // A null value stores the empty text.
  virtual void setString(const char* key, const char* value) = 0;
};

// A cursor over the entries of one bag in ascending key order. Past the last entry, or once its bag was
// cleared, it is not valid and gives empty values.
class JEMANAGER_API PropertyBagIterator : public Utils::Object {
 public:
  PropertyBagIterator();
  ~PropertyBagIterator() override;

  virtual bool valid() = 0;
  virtual QString key() = 0;
  virtual Utils::Ref<PropertyItem> item() = 0;
  // The text of a string entry; empty for a nested bag.
  virtual QString stringValue() = 0;
  // The nested bag of a bag entry; empty for a string.
  virtual Utils::Ref<PropertyBag> bag() = 0;
  virtual void next() = 0;
  // The entry's text parsed as the bag's getters parse it.
  virtual bool boolValue() = 0;
  virtual float floatValue() = 0;
  virtual double doubleValue() = 0;
  virtual unsigned int uintValue() = 0;
  virtual int intValue() = 0;
  virtual Maths::Color4b colourValue() = 0;
};

}  // namespace JEditor
