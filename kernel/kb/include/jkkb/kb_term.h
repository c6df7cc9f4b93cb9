// A knowledge-base term: an expression ('speed * 2 + offset') kept as a class description whose fields are
// its variables, methods its operators and functions, pool its literals, and whose extra data holds the term
// code. Terms are parsed from text or extended with constants and bound variables, and read node by node.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkstore/class_registrar.h"
#include "jkstore/constant_info.h"
#include "jkstore/java_class.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JKKB_API JtKBTerm : public JavaClass {
  JT_STREAMABLE_MEMBERS(JtKBTerm)

 public:
  // The result of internValue when the code cannot take one more constant node (it holds at most
  // kMaxCodeWords words, and every number in it is one word).
  static constexpr unsigned int kNoPosition = 0xFFFFFFFFu;
  static constexpr uint32_t kMaxCodeWords = 0xFFFF;

  // A blank term: a blank class image, no code and no bindings.
  JtKBTerm();
  // Parses the text into a blank term and consolidates it; a text that does not parse logs
  // "Syntax Error: <text>" and leaves the term unconsolidated with what was entered before the error.
  explicit JtKBTerm(const char* text);
  // The registration blank: no image, no code.
  explicit JtKBTerm(JtRegBlank* blank);
  // The copy owns copies of the code and the bindings.
  JtKBTerm(const JtKBTerm& other);
  JtKBTerm& operator=(const JtKBTerm& other);
  ~JtKBTerm() override;

  // The OID of the term class's registered meta object.
  static const OID& metaOID() { return classKnownMeta().oid(); }
  JtOIDRef<JtKBTerm> self() const { return JtOIDRef<JtKBTerm>(JtStorableBase::self()); }
  // An independent copy through the consolidated image (a new blank term when `into` is null); the copy's
  // code is read back from that image and it has no bindings.
  JtKBTerm* clone(JtKBTerm* into) const;

  // The code, or null when the term has none; setting it hands the vector to the term, which then keeps the
  // pool entries its constant nodes name.
  const Utils::Vector<unsigned short>* terms() const { return terms_; }
  void terms(Utils::Vector<unsigned short>* code);

  // The 1-based number of the variable named so, entered as a new field when there is none.
  unsigned int internVariable(const char* name);
  // Enters the constant and appends its node 3, p to the code; the word position of the node, or
  // kNoPosition when the code is full. The double is kept as a float.
  unsigned int internValue(int value);
  unsigned int internValue(const char* value);
  unsigned int internValue(float value);
  unsigned int internValue(double value);
  // Binds variable v (1-based) to a new constant node and consolidates; v = 0 names no variable and does
  // nothing.
  void let(unsigned int v, int value);
  void let(unsigned int v, const char* value);
  void let(unsigned int v, double value);

  // The position bound to the variable named so; 0 when it is unknown or unbound.
  unsigned int varRef(const char* name) const;
  // The pool entry of the constant node at `position`; null when no constant node starts there.
  CONSTANT_info* value(unsigned int position) const;
  // The constant at `position` converted by its pool tag; 0 when there is none or it is not a number.
  int valueAsInt(unsigned int position) const;
  float valueAsFloat(unsigned int position) const;
  double valueAsDouble(unsigned int position) const;
  // Whether the two constants are equal: the same entry (or both absent), or entries of the same tag and
  // value.
  bool equalValue(const JtKBTerm* other, unsigned int position, unsigned int otherPosition) const;
  // The root node in prefix form: "+(a, *(b, c))"; the empty string without code.
  String asString() const;

  // The extra data behind the class image: the number of code words, then the words, all big-endian u2.
  void consolidateExtra(String& image) override;
  // Reads the code back; an image that ends inside the code is refused (0x80040004) and leaves no code.
  unsigned int realizeExtra(const unsigned char* position) override;

 protected:
  // No code and no bindings, then the blank class image.
  void init();
  // Binds variable v to `position`, growing the bindings as needed.
  void _let(unsigned int v, unsigned int position);

 private:
  unsigned int appendConstant(CONSTANT_info* entry);
  // Takes one count on every pool entry that a constant node of the code names, giving back the old ones.
  void holdCodeConstants();
  void releaseConstants();
  void copyCode(const JtKBTerm& other);

  Utils::Vector<unsigned short>* terms_;
  Utils::Vector<unsigned short>* bindings_;
  // One count on each pool entry the code names: consolidation keeps only the entries that something holds.
  Utils::Vector<CONSTANT_info*> constants_;
};

// A term made of one constant: its code is the constant node alone.
class JKKB_API JtKBTermValue : public JtKBTerm {
 public:
  explicit JtKBTermValue(int value);
  explicit JtKBTermValue(unsigned int value);
  explicit JtKBTermValue(float value);
  // Kept as a float.
  explicit JtKBTermValue(double value);
  explicit JtKBTermValue(const char* value);
  JtKBTermValue(const JtKBTermValue& other) = default;
  JtKBTermValue& operator=(const JtKBTermValue& other) = default;
  ~JtKBTermValue() override = default;
};
