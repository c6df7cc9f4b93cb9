// Constant values of the knowledge base: a stored constant (JtKBConstValue) owns one value object of a kind,
// integer, float, double or string. Both are stored through their class descriptions, the value object
// embedded in the constant's element.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_classes.h"
#include "jkstore/described_class.h"
#include "jkstore/storable.h"
#include "jkstore/streamable.h"
#include "jkwheels/label.h"
#include "jutils/kernel_string.h"

class JKKB_API JtKBConstValueBase : public JtStreamable {
  JT_DESCRIBED_STRUCT(JtKBConstValueBase)

 public:
  enum Type { kNone = 0, kInt = 1, kFloat = 2, kDouble = 3, kString = 4 };

  JtKBConstValueBase() {}
  JtKBConstValueBase(const JtKBConstValueBase& other) = default;
  JtKBConstValueBase& operator=(const JtKBConstValueBase& other) = default;
  ~JtKBConstValueBase() override = default;

  virtual Type type() const = 0;
  // A new object of the same kind with the same value; null for a kind outside 1-4.
  JtKBConstValueBase* clone() const;
};

class JKKB_API JtKBConstValueInt : public JtKBConstValueBase {
  JT_KB_IMAGE_MEMBERS(JtKBConstValueInt)

 public:
  JtKBConstValueInt() : reserved_(0), value_(0) {}
  explicit JtKBConstValueInt(int value) : reserved_(0), value_(value) {}
  explicit JtKBConstValueInt(JtRegBlank*) : reserved_(0), value_(0) {}
  JtKBConstValueInt(const JtKBConstValueInt& other) = default;
  JtKBConstValueInt& operator=(const JtKBConstValueInt& other) = default;

  Type type() const override { return kInt; }
  int valueAsInt() const { return value_; }

 private:
  uint32_t reserved_;
  int32_t value_;
};

class JKKB_API JtKBConstValueFloat : public JtKBConstValueBase {
  JT_KB_IMAGE_MEMBERS(JtKBConstValueFloat)

 public:
  JtKBConstValueFloat() : reserved_(0), value_(0) {}
  explicit JtKBConstValueFloat(float value) : reserved_(0), value_(value) {}
  explicit JtKBConstValueFloat(JtRegBlank*) : reserved_(0), value_(0) {}
  JtKBConstValueFloat(const JtKBConstValueFloat& other) = default;
  JtKBConstValueFloat& operator=(const JtKBConstValueFloat& other) = default;

  Type type() const override { return kFloat; }
  float valueAsFloat() const { return value_; }

 private:
  uint32_t reserved_;
  float value_;
};

class JKKB_API JtKBConstValueDouble : public JtKBConstValueBase {
  JT_KB_IMAGE_MEMBERS(JtKBConstValueDouble)

 public:
  JtKBConstValueDouble() : reserved_(0), value_(0) {}
  explicit JtKBConstValueDouble(double value) : reserved_(0), value_(value) {}
  explicit JtKBConstValueDouble(JtRegBlank*) : reserved_(0), value_(0) {}
  JtKBConstValueDouble(const JtKBConstValueDouble& other) = default;
  JtKBConstValueDouble& operator=(const JtKBConstValueDouble& other) = default;

  Type type() const override { return kDouble; }
  double valueAsDouble() const { return value_; }

 private:
  uint32_t reserved_;
  double value_;
};

class JKKB_API JtKBConstValueString : public JtKBConstValueBase {
  JT_KB_IMAGE_MEMBERS(JtKBConstValueString)

 public:
  JtKBConstValueString() : reserved_(0) {}
  // Copies the text.
  explicit JtKBConstValueString(const char* value) : reserved_(0), value_(value) {}
  // An empty label.
  explicit JtKBConstValueString(JtRegBlank*) : reserved_(0) {}
  JtKBConstValueString(const JtKBConstValueString& other) = default;
  JtKBConstValueString& operator=(const JtKBConstValueString& other) = default;

  Type type() const override { return kString; }
  const Label& valueAsString() const { return value_; }

 private:
  uint32_t reserved_;
  Label value_;
};

class JKKB_API JtKBConstValue : public JtStorable<JtKBConstValue> {
  JT_KB_IMAGE_MEMBERS(JtKBConstValue)

 public:
  // Empty: no value object.
  JtKBConstValue() : reserved_(0), value_(nullptr) {}
  explicit JtKBConstValue(JtRegBlank* blank) : JtStorable<JtKBConstValue>(blank), reserved_(0), value_(nullptr) {}
  explicit JtKBConstValue(int value);
  explicit JtKBConstValue(float value);
  explicit JtKBConstValue(double value);
  explicit JtKBConstValue(const char* value);
  // Takes ownership of the value object.
  explicit JtKBConstValue(JtKBConstValueBase* value) : reserved_(0), value_(value) {}
  // The copy owns a copy of the value object.
  JtKBConstValue(const JtKBConstValue& other);
  JtKBConstValue& operator=(const JtKBConstValue& other);
  ~JtKBConstValue() override;

  const JtKBConstValueBase* value() const { return value_; }
  // kNone when there is no value.
  JtKBConstValueBase::Type type() const;

  // Integer: the value; float, double: truncated toward zero; otherwise 0.
  int valueAsInt() const;
  // Numbers converted to float; otherwise 0.
  float valueAsFloat() const;
  // Numbers converted to double; otherwise 0.
  double valueAsDouble() const;
  // The value appended to an empty string; the empty string without a value.
  String asString() const;
  // Same kind (1-4) and equal value; false for null.
  bool equalValue(const JtKBConstValue* other) const;
  // A new constant (new OID, in no volume) owning a copy of the value; null without a value.
  JtKBConstValue* clone() const;

 private:
  uint32_t reserved_;
  JtKBConstValueBase* value_;
};
