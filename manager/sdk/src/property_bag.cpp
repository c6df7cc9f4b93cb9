/*
 * Implements property bags: trees that map a key to a text or to a nested bag. Typed setters turn
 * their value into text and typed getters parse it back, so a value can be read as a type other
 * than the one it was stored as. Items are reference counted and shared between bags until cloned.
 * Iterators work directly on a bag's tree and remember its generation number, which tells them
 * when the bag has been cleared.
 */
#include "jemanager/property_bag.h"

#include "jutils/avl_tree.h"

namespace JEditor {

namespace {

// The text forms of the typed values: what the setters store and how the getters read it back.
namespace Text {

QString ofBool(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }
// Six significant digits: 3.14159265 is stored as "3.14159" and 1234567.0 as "1.23457e+06", so a
// double may come back rounded.
QString ofDouble(double value) { return QString::number(value, 'g', 6); }

bool toBool(const QString& text) {
  const QString lower = text.toLower();
  // Any other text is false, "2" and "on" included.
  return lower == QLatin1String("yes") || lower == QLatin1String("true") || lower == QLatin1String("1") ||
         lower == QLatin1String("-1");
}

// Each conversion gives 0 for a text that does not parse or lies outside the type's range.
int toInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : 0;
}

unsigned int toUInt(const QString& text) {
  bool ok = false;
  const unsigned int value = text.toUInt(&ok, 10);
  return ok ? value : 0;
}

double toDouble(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : 0.0;
}

float toFloat(const QString& text) {
  bool ok = false;
  const float value = text.toFloat(&ok);
  return ok ? value : 0.0f;
}

}  // namespace Text

QString fromKit(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The text never changes after construction; a setter puts a new item in the tree, so a reference
// obtained earlier through getItem keeps the old text.
class PropertyStringImpl : public PropertyString {
 public:
  explicit PropertyStringImpl(const QString& value) : value_(value) {}

  bool isBag() override { return false; }
  Utils::Ref<PropertyItem> clone() override { return Utils::Ref<PropertyItem>(new PropertyStringImpl(value_)); }
  QString value() override { return value_; }

 private:
  QString value_;
};

using ItemTree = Utils::AVLTree<QString, Utils::Ref<PropertyItem>>;
using ItemTreeIter = Utils::AVLTreeIter<QString, Utils::Ref<PropertyItem>>;

class PropertyBagImpl : public PropertyBag {
 public:
  bool isBag() override { return true; }

  // A deep copy: nested bags are cloned through the same virtual call, so later changes to either
  // bag do not show in the other. The recursion ends because setBag lets no bag hold itself.
  Utils::Ref<PropertyItem> clone() override {
    Utils::Ref<PropertyBagImpl> copy(new PropertyBagImpl);
    ItemTreeIter iter(tree_);
    for (bool more = iter.first(); more; more = iter.next()) copy->put(iter.key(), iter.value()->clone());
    // The second reference is made from the raw pointer, which needs the count to live in the
    // object.
    return Utils::Ref<PropertyItem>(copy.get());
  }

  bool getColour(const char* key, Maths::Color4b& value) override {
    unsigned int packed = 0;
    // A colour travels as its packed unsigned value in decimal.
    if (!getUInt(key, packed)) return false;
    value = Maths::Color4b(packed);
    return true;
  }
  // For this and the other parsed getters, true means that a text exists under the key, not that
  // it parsed: "abc" gives true and 0 here. A missing key or a bag gives false and leaves the
  // value untouched.
  bool getInt(const char* key, int& value) override { return getParsed(key, value, Text::toInt); }
  bool getUInt(const char* key, unsigned int& value) override { return getParsed(key, value, Text::toUInt); }
  bool getDouble(const char* key, double& value) override { return getParsed(key, value, Text::toDouble); }
  bool getFloat(const char* key, float& value) override { return getParsed(key, value, Text::toFloat); }
  bool getBool(const char* key, bool& value) override { return getParsed(key, value, Text::toBool); }
  bool getValue(const char* key, QString& value) override { return getString(key, value); }

  bool getItem(const char* key, Utils::Ref<PropertyItem>& item) override {
    const Utils::Ref<PropertyItem>* found = tree_.find(fromKit(key));
    if (!found) return false;
    item = *found;
    return true;
  }

  bool getString(const char* key, QString& value) override {
    PropertyString* text = stringAt(key);
    if (!text) return false;
    value = text->value();
    return true;
  }

  bool getBag(const char* key, Utils::Ref<PropertyBag>& bag) override {
    const Utils::Ref<PropertyItem>* found = tree_.find(fromKit(key));
    if (!found || !(*found)->isBag()) return false;
    // The isBag check above is what makes this cast valid; the caller gets the stored bag itself,
    // not a copy.
    bag = static_cast<PropertyBag*>(found->get());
    return true;
  }

  Utils::Ref<PropertyBagIterator> iterator() override;

  void clear() override {
    tree_.clear();
    // Iterators compare this number before touching the tree, so those made before the clear turn
    // invalid instead of using freed nodes.
    ++generation_;
  }

  unsigned int generation() const { return generation_; }

  void setColour(const char* key, Maths::Color4b value) override { setUInt(key, value.value()); }
  void setInt(const char* key, int value) override { putText(key, QString::number(value)); }
  void setUInt(const char* key, unsigned int value) override { putText(key, QString::number(value)); }
  void setDouble(const char* key, double value) override { putText(key, Text::ofDouble(value)); }
  void setFloat(const char* key, float value) override { putText(key, Text::ofDouble(static_cast<double>(value))); }
  void setBool(const char* key, bool value) override { putText(key, Text::ofBool(value)); }

  // A null bag stores a new empty one. A bag that is this one or contains it is ignored and the
  // key keeps its earlier value: such a cycle would never be freed by reference counting and would
  // send clone into endless recursion.
  void setBag(const char* key, const Utils::Ref<PropertyBag>& bag) override {
    if (!bag) {
      put(fromKit(key), Utils::Ref<PropertyItem>(new PropertyBagImpl));
    } else if (!holds(bag.get(), this)) {
      put(fromKit(key), Utils::Ref<PropertyItem>(bag.get()));
    }
  }

  void setString(const char* key, const char* value) override { putText(key, fromKit(value)); }

 private:
  // Whether `outer` is `inner` or holds it at some depth.
  static bool holds(PropertyBag* outer, PropertyBag* inner) {
    if (outer == inner) return true;
    for (Utils::Ref<PropertyBagIterator> iter = outer->iterator(); iter->valid(); iter->next()) {
      Utils::Ref<PropertyBag> nested = iter->bag();
      if (nested && holds(nested.get(), inner)) return true;
    }
    return false;
  }

  PropertyString* stringAt(const char* key) {
    const Utils::Ref<PropertyItem>* found = tree_.find(fromKit(key));
    if (!found || (*found)->isBag()) return nullptr;
    return static_cast<PropertyString*>(found->get());
  }

  template <class T>
  bool getParsed(const char* key, T& value, T (*parse)(const QString&)) {
    PropertyString* text = stringAt(key);
    if (!text) return false;
    value = parse(text->value());
    return true;
  }

  void putText(const char* key, const QString& text) {
    put(fromKit(key), Utils::Ref<PropertyItem>(new PropertyStringImpl(text)));
  }

  // Replaces an existing entry in place, so a key occurs once whatever kind of item it held
  // before.
  void put(const QString& key, const Utils::Ref<PropertyItem>& item) {
    if (Utils::Ref<PropertyItem>* found = tree_.find(key))
      *found = item;
    else
      tree_.insert(key, item);
  }

  ItemTree tree_;
  unsigned int generation_ = 0;
};

class PropertyBagIteratorImpl : public PropertyBagIterator {
 public:
  PropertyBagIteratorImpl(PropertyBagImpl* bag, ItemTree& tree);

  bool valid() override;
  QString key() override { return valid() ? iter_.key() : QString(); }
  Utils::Ref<PropertyItem> item() override { return valid() ? iter_.value() : Utils::Ref<PropertyItem>(); }
  QString stringValue() override;
  Utils::Ref<PropertyBag> bag() override;
  void next() override {
    if (valid()) iter_.next();
  }
  bool boolValue() override { return Text::toBool(stringValue()); }
  float floatValue() override { return Text::toFloat(stringValue()); }
  double doubleValue() override { return Text::toDouble(stringValue()); }
  unsigned int uintValue() override { return Text::toUInt(stringValue()); }
  int intValue() override { return Text::toInt(stringValue()); }
  Maths::Color4b colourValue() override { return Maths::Color4b(uintValue()); }

 private:
  // Keeps the bag, and with it the tree that iter_ walks, alive as long as the iterator; declared
  // first so that it is destroyed last.
  Utils::Ref<PropertyBagImpl> bag_;
  ItemTreeIter iter_;
  unsigned int generation_;
};

// Defined here because it needs the complete iterator class, which in turn calls into
// PropertyBagImpl.
Utils::Ref<PropertyBagIterator> PropertyBagImpl::iterator() {
  return Utils::Ref<PropertyBagIterator>(new PropertyBagIteratorImpl(this, tree_));
}

PropertyBagIteratorImpl::PropertyBagIteratorImpl(PropertyBagImpl* bag, ItemTree& tree)
    : bag_(bag), iter_(tree), generation_(bag->generation()) {
  // Starts on the first entry, so callers test valid before the first next.
  iter_.first();
}

bool PropertyBagIteratorImpl::valid() {
  return bag_->generation() == generation_ && iter_.valid();
}

// At the end or on a nested bag the text is empty, and the typed values built on it become 0 or
// false.
QString PropertyBagIteratorImpl::stringValue() {
  Utils::Ref<PropertyItem> current = item();
  if (!current || current->isBag()) return QString();
  return static_cast<PropertyString*>(current.get())->value();
}

Utils::Ref<PropertyBag> PropertyBagIteratorImpl::bag() {
  Utils::Ref<PropertyItem> current = item();
  if (!current || !current->isBag()) return Utils::Ref<PropertyBag>();
  return Utils::Ref<PropertyBag>(static_cast<PropertyBag*>(current.get()));
}

}  // namespace

PropertyItem::PropertyItem() = default;
PropertyItem::~PropertyItem() = default;

PropertyString::PropertyString() = default;
PropertyString::~PropertyString() = default;

Utils::Ref<PropertyString> PropertyString::create(const char* value) {
  return Utils::Ref<PropertyString>(new PropertyStringImpl(fromKit(value)));
}

PropertyBag::PropertyBag() = default;
PropertyBag::~PropertyBag() = default;

Utils::Ref<PropertyBag> PropertyBag::create() { return Utils::Ref<PropertyBag>(new PropertyBagImpl); }

PropertyBagIterator::PropertyBagIterator() = default;
PropertyBagIterator::~PropertyBagIterator() = default;

}  // namespace JEditor
