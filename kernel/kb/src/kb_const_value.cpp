/*
 * Constants are held as a small owned value object of one of four kinds: int, float, double or
 * string. The wrapper reads the kind through type() and casts to the matching class, converting
 * where the caller asks for another number type. An empty wrapper reports kNone, which sends every
 * such switch to its default branch. Copies are deep, so no two wrappers share a value.
 */
#include "jkkb/kb_const_value.h"

#include <cmath>
#include <cstdint>

JT_DESCRIPTION_TABLES(JtKBConstValueBase, "LJtStreamable;", JtClassDescription::kVirtualDestructor)
JtKBConstValueBase::DescriptionRegistrar JtKBConstValueBase::descriptionRegistrar_;

JT_KB_DESCRIBE_IMAGE(JtKBConstValueInt, "LJtKBConstValueBase;", JT_FIELD(JtKBConstValueInt, reserved_, "i"),
                     JT_FIELD(JtKBConstValueInt, value_, "I"))
JT_KB_DESCRIBE_IMAGE(JtKBConstValueFloat, "LJtKBConstValueBase;", JT_FIELD(JtKBConstValueFloat, reserved_, "i"),
                     JT_FIELD(JtKBConstValueFloat, value_, "F"))
JT_KB_DESCRIBE_IMAGE(JtKBConstValueDouble, "LJtKBConstValueBase;", JT_FIELD(JtKBConstValueDouble, reserved_, "i"),
                     JT_FIELD(JtKBConstValueDouble, value_, "D"))
JT_KB_DESCRIBE_IMAGE(JtKBConstValueString, "LJtKBConstValueBase;", JT_FIELD(JtKBConstValueString, reserved_, "i"),
                     JT_FIELD(JtKBConstValueString, value_, "LLabel;"))
JT_KB_DESCRIBE_IMAGE(JtKBConstValue, "LJtStorable<JtKBConstValue>;", JT_FIELD(JtKBConstValue, reserved_, "i"),
                     JT_FIELD(JtKBConstValue, value_, "*LJtKBConstValueBase;"))

namespace {

// Truncation toward zero; a number beyond the integers saturates and NaN gives 0, where a plain conversion
// would be undefined.
int truncated(double value) {
  // NaN must be caught first: it fails both comparisons below and would reach the conversion. In
  // range the fraction is dropped, so -2.7 gives -2, while 3e9 gives INT32_MAX.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

JtKBConstValueBase* JtKBConstValueBase::clone() const {
  // The casts are unchecked, so type() has to match the object's real class. A new kind needs its
  // own case here, or its copies come out null.
  switch (type()) {
    case kInt:
      return new JtKBConstValueInt(*static_cast<const JtKBConstValueInt*>(this));
    case kFloat:
      return new JtKBConstValueFloat(*static_cast<const JtKBConstValueFloat*>(this));
    case kDouble:
      return new JtKBConstValueDouble(*static_cast<const JtKBConstValueDouble*>(this));
    case kString:
      return new JtKBConstValueString(*static_cast<const JtKBConstValueString*>(this));
    default:
      return nullptr;
  }
}

JtKBConstValue::JtKBConstValue(int value) : reserved_(0), value_(new JtKBConstValueInt(value)) {}

JtKBConstValue::JtKBConstValue(float value) : reserved_(0), value_(new JtKBConstValueFloat(value)) {}

JtKBConstValue::JtKBConstValue(double value) : reserved_(0), value_(new JtKBConstValueDouble(value)) {}

JtKBConstValue::JtKBConstValue(const char* value) : reserved_(0), value_(new JtKBConstValueString(value)) {}

JtKBConstValue::JtKBConstValue(const JtKBConstValue& other)
    : JtStorable<JtKBConstValue>(other),
      reserved_(other.reserved_),
      value_(other.value_ ? other.value_->clone() : nullptr) {}

JtKBConstValue& JtKBConstValue::operator=(const JtKBConstValue& other) {
  // Without this test a self-assignment would delete the value and then clone the deleted object.
  if (this == &other) return *this;
  JtStorable<JtKBConstValue>::operator=(other);
  reserved_ = other.reserved_;
  delete value_;
  value_ = other.value_ ? other.value_->clone() : nullptr;
  return *this;
}

JtKBConstValue::~JtKBConstValue() { delete value_; }

// The null test here is what lets the other methods use value_ unchecked inside their cases.
JtKBConstValueBase::Type JtKBConstValue::type() const { return value_ ? value_->type() : JtKBConstValueBase::kNone; }

// A string or an empty constant gives 0, which cannot be told from a stored 0 except by type().
int JtKBConstValue::valueAsInt() const {
  switch (type()) {
    case JtKBConstValueBase::kInt:
      return static_cast<const JtKBConstValueInt*>(value_)->valueAsInt();
    case JtKBConstValueBase::kFloat:
      return truncated(static_cast<const JtKBConstValueFloat*>(value_)->valueAsFloat());
    case JtKBConstValueBase::kDouble:
      return truncated(static_cast<const JtKBConstValueDouble*>(value_)->valueAsDouble());
    default:
      return 0;
  }
}

float JtKBConstValue::valueAsFloat() const {
  switch (type()) {
    case JtKBConstValueBase::kInt:
      // Float holds integers exactly only up to 2^24: 16777217 comes out as 16777216.
      // valueAsDouble has no such loss.
      return static_cast<float>(static_cast<const JtKBConstValueInt*>(value_)->valueAsInt());
    case JtKBConstValueBase::kFloat:
      return static_cast<const JtKBConstValueFloat*>(value_)->valueAsFloat();
    case JtKBConstValueBase::kDouble:
      return static_cast<float>(static_cast<const JtKBConstValueDouble*>(value_)->valueAsDouble());
    default:
      return 0;
  }
}

double JtKBConstValue::valueAsDouble() const {
  switch (type()) {
    case JtKBConstValueBase::kInt:
      return static_cast<const JtKBConstValueInt*>(value_)->valueAsInt();
    case JtKBConstValueBase::kFloat:
      return static_cast<const JtKBConstValueFloat*>(value_)->valueAsFloat();
    case JtKBConstValueBase::kDouble:
      return static_cast<const JtKBConstValueDouble*>(value_)->valueAsDouble();
    default:
      return 0;
  }
}

String JtKBConstValue::asString() const {
  String text;
  switch (type()) {
    case JtKBConstValueBase::kInt:
      text += static_cast<long>(static_cast<const JtKBConstValueInt*>(value_)->valueAsInt());
      break;
    case JtKBConstValueBase::kFloat:
      // Widened to double before it is appended, so the text is that of the double: 0.1f is not
      // quite 0.1 there. An empty constant gives empty text.
      text += static_cast<double>(static_cast<const JtKBConstValueFloat*>(value_)->valueAsFloat());
      break;
    case JtKBConstValueBase::kDouble:
      text += static_cast<const JtKBConstValueDouble*>(value_)->valueAsDouble();
      break;
    case JtKBConstValueBase::kString:
      text += static_cast<const JtKBConstValueString*>(value_)->valueAsString().text();
      break;
    default:
      break;
  }
  return text;
}

// Kinds must agree before values are compared, so int 1 and double 1.0 are unequal. Two empty
// constants are unequal as well, since kNone falls to the default. Floats are compared exactly,
// after a widening that loses nothing, and a NaN equals nothing, not even itself.
bool JtKBConstValue::equalValue(const JtKBConstValue* other) const {
  if (!other || type() != other->type()) return false;
  switch (type()) {
    case JtKBConstValueBase::kInt:
      return valueAsInt() == other->valueAsInt();
    case JtKBConstValueBase::kFloat:
    case JtKBConstValueBase::kDouble:
      return valueAsDouble() == other->valueAsDouble();
    case JtKBConstValueBase::kString:
      return static_cast<const JtKBConstValueString*>(value_)->valueAsString() ==
             static_cast<const JtKBConstValueString*>(other->value_)->valueAsString();
    default:
      return false;
  }
}

// An empty constant gives null, not an empty copy, so callers must check. The new object is built
// from a cloned value alone, whereas the copy constructor also copies the base and reserved_. The
// caller owns the result.
JtKBConstValue* JtKBConstValue::clone() const { return value_ ? new JtKBConstValue(value_->clone()) : nullptr; }
