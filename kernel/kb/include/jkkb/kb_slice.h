// A slice: a stored excerpt of the knowledge base (the concepts naming a set of objects, their connections,
// their "isa" ancestry and the constants the connections lead to), built while the knowledge base is at hand
// and realized later into a scope, so that the same knowledge exists again without its source.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_const_value.h"
#include "jkstore/class_registrar.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkwheels/label.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JtConcept;
class JtKBQuery;
class JtKBScope;

// A concept the slice mentions. Records with equal labels are the same record.
struct JKKB_API JtKBNameRec {
  // Bit of `flags`: the concept names an object the slice was built for.
  static constexpr uint32_t kBuiltFor = 0x1;

  bool operator==(const JtKBNameRec& other) const { return label == other.label; }

  Label label;
  OID concept;
  // The object the concept names, or the null OID.
  OID object;
  uint32_t flags = 0;
};

// A connection: indexes of the subject and relation names, and of the object name or value.
struct JKKB_API JtKBFactRec {
  // Bits of `flags`: the inverse entry is made when the fact is realized; `object` indexes the values.
  static constexpr uint16_t kInverse = 0x1;
  static constexpr uint16_t kValueObject = 0x2;

  // Facts with equal subject, relation and object are the same fact, whatever their flags.
  bool operator==(const JtKBFactRec& other) const {
    return subject == other.subject && relation == other.relation && object == other.object;
  }

  uint32_t subject = 0;
  uint32_t relation = 0;
  uint32_t object = 0;
  uint16_t flags = 0;
};

// A constant value owned by the slice. A copy owns a copy of the constant.
class JKKB_API JtKBValueRec {
 public:
  JtKBValueRec() : constant_(nullptr) {}
  // Takes ownership of the constant.
  explicit JtKBValueRec(JtKBConstValueBase* constant) : constant_(constant) {}
  JtKBValueRec(const JtKBValueRec& other);
  JtKBValueRec& operator=(const JtKBValueRec& other);
  ~JtKBValueRec();

  // Null for an empty record.
  const JtKBConstValueBase* constant() const { return constant_; }
  bool operator==(const JtKBValueRec& other) const { return constant_ == other.constant_; }

 private:
  JtKBConstValueBase* constant_;
};

class JKKB_API JtKBSlice : public JtStorable<JtKBSlice> {
  JT_STREAMABLE_MEMBERS(JtKBSlice)

 public:
  static constexpr unsigned int kBrand = 1565;
  // The labels of the preload markers, whose connections slices never copy.
  static const char* const kPreloadAsset;
  static const char* const kPreloadEntityDef;

  JtKBSlice() {}
  explicit JtKBSlice(JtRegBlank* blank) : JtStorable<JtKBSlice>(blank) {}
  // The copy is the same stored object with records of its own; the source keeps its values.
  JtKBSlice(const JtKBSlice& other) = default;
  JtKBSlice& operator=(const JtKBSlice& other) = default;
  ~JtKBSlice() override;

  unsigned int brand() const override { return kBrand; }
  static unsigned int mybrand() { return kBrand; }

  // The records, one vector after the other; constants are written by kind and value.
  unsigned int pack(DStream& stream) const override;
  // Reads the records in place of the slice's own; a stream that ends early is refused and leaves the slice
  // as it was.
  unsigned int unpack(DStream& stream) override;
  unsigned int loadSize() const override;
  using JtStorableBase::loadSize;

  // Indexes must lie below the counts.
  unsigned int nameCount() const { return names.count(); }
  unsigned int factCount() const { return facts.count(); }
  unsigned int valueCount() const { return values.count(); }
  String name(unsigned int i) const { return String(names[i].label.text()); }
  const JtKBNameRec& nameRec(unsigned int i) const { return names[i]; }
  unsigned int flags(unsigned int i) const { return names[i].flags; }
  const JtKBFactRec& fact(unsigned int i) const { return facts[i]; }
  const JtKBValueRec& value(unsigned int i) const { return values[i]; }

  // Records the subject of the query as a concept the slice is built for (naming `object`), and every
  // connection the query yields from its current entry on, the query advanced past them. Connections with
  // preload markers are left out. False when some entry's value was neither a concept nor a constant.
  bool add(JtKBQuery& query, const JtOIDRefBase& object);
  // Records the concept's "isa" ancestry, every concept once.
  void addISA(const JtOIDRef<JtConcept>& concept);
  // Installs the names, facts and object names into the scope; the slice does not change.
  void realize(JtProtector<JtKBScope>& scope);

  static bool isPreloadMarker(const char* label);

 protected:
  // The index of the concept's name record, merged into the record of the same label when there is one.
  unsigned int add(const JtOIDRef<JtConcept>& concept, const JtOIDRefBase& object, bool flag);
  // The index of a new value record holding a copy of the constant's value; 0 and nothing added for null.
  unsigned int addConstValue(const JtOIDRef<JtKBConstValue>& constant);
  // Appends the fact, or merges its flags into the same fact.
  void add(const JtKBFactRec& fact);
  void init() {}

 private:
  void realizeConstantFact(JtProtector<JtKBScope>& scope, const JtKBFactRec& fact,
                           const Utils::Vector<JtOIDRef<JtConcept>>& concepts);

  Utils::Vector<JtKBNameRec> names;
  Utils::Vector<JtKBFactRec> facts;
  Utils::Vector<JtKBValueRec> values;
};
