// The knowledge base as one whole: the process-wide, ordered list of scopes that every lookup asks in turn,
// the light context made at first use, and the choice of the scope that receives new knowledge. Objects are
// named, concepts found by label and connected, and types asked for through this class.
#pragma once

#include "jkkb/concept.h"
#include "jkkb/export.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JKKB_API JtKB {
 public:
  // The generic failure of the scope-list operations.
  static constexpr unsigned int kFailure = 0x80000000u;

  // The instance, made on first call with the light context "lightKB" as its only scope; it installs the
  // store state's finder of resident concepts.
  static JtKB& theKB();

  JtKB();
  JtKB(const JtKB& other);
  JtKB& operator=(const JtKB& other);
  ~JtKB();

  // Scopes in lookup order.
  unsigned int scopeCount() const { return scopes.count(); }
  // The i-th scope; i must be below scopeCount().
  JtProtector<JtKBScope> scope(unsigned int i) const { return scopes[i]; }
  // The in-memory context that holds what belongs to no volume; null only before theKB() made it.
  const JtProtector<JtKBScope>& lightContext() const { return light; }
  // Restores the volume's stored scope and appends it; the loader's failure code, else 0.
  unsigned int addScope(JtVolume* vol);
  // Inserts a scope (a context) at the front; kFailure when it is in the list already.
  unsigned int addScope(JtProtector<JtKBScope>& s);
  // kFailure when the scope is not in the list, or is the light context.
  unsigned int removeScope(JtProtector<JtKBScope>& s);
  // kFailure when the volume has no scope.
  unsigned int removeScope(JtVolume* vol);
  // The volume's scope, created when missing and the volume is creatable; may be null.
  JtProtector<JtKBScope> scopeForVolume(JtVolume* vol);
  // The scope that holds knowledge about the object: the light context for an object in no volume.
  JtProtector<JtKBScope> writeScope(const JtOIDRefBase* object);
  JtProtector<JtKBScope> defaultWriteScope();

  // By label: only in `scope` when it is set, else in every scope in turn, `scope` then set to the one that
  // answered.
  void findConcept(const char* label, JtOIDRef<JtConcept>& out, JtOIDRef<JtKBScope>& scope) const;
  // The concept that names an object.
  void findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const;
  void findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out, JtOIDRef<JtKBScope>& scope) const;
  // In the given scope, or the default write scope when the protector is null.
  void addConcept(const char* label, JtOIDRef<JtConcept>& out, JtProtector<JtKBScope>& scope);
  void internConcept(const char* label, JtOIDRef<JtConcept>& out, JtProtector<JtKBScope>& scope);
  void removeConcept(const JtOIDRef<JtConcept>& concept);
  // False for a null concept or an empty label, and when another concept anywhere has the label.
  bool renameConcept(const JtOIDRef<JtConcept>& concept, const char* label);
  // 0 "isa", 1 "assets"; the null reference (and a warning) when no scope has or can make it.
  const JtOIDRef<JtConcept>& stdCon(JtKBScope::stdConCode code) const;
  static String labelOf(const JtOIDRef<JtConcept>& concept);
  // The root and every concept below it in the inverse "isa" hierarchy, breadth first, each once.
  void descendants(const JtOIDRef<JtConcept>& root, Utils::Vector<JtOIDRef<JtConcept>>& out);

  bool relocatable(const JtOIDRef<JtConcept>& concept) const;
  bool relocatable(const JtKBValue& value) const;
  void relocatable(JtOIDRef<JtConcept>& concept, bool yes);
  // A concept of the same label in the target volume's scope with the connections that may travel.
  JtOIDRef<JtConcept> relocateConcept(const JtOIDRef<JtConcept>& concept, JtVolume* target, bool removeFromSource);
  // A complete concept of an in-memory scope with that OID; null when there is none.
  void findResidentOID(const OID& oid, JtOIDRefBase& out) const;

  bool queryConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                       const JtKBValue& value) const;
  bool addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                     const JtKBValue& value, bool inverse);
  bool internConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                        const JtKBValue& value, bool inverse);
  // Whether an entry was removed.
  bool removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                        const JtKBValue& value, bool inverse);

  // Names the object "className$name" in its write scope; an object named already is renamed. False when
  // the label is taken there or no scope can be chosen.
  bool addObject(const JtOIDRefBase& object, const char* name, const char* className);
  // Removes the object's name from every scope that holds one.
  void removeObject(const JtOIDRefBase& object);
  void queryObject(const char* name, const char* className, JtOIDRefBase& out) const;
  void queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const;
  String queryObjectName(const JtOIDRefBase& object);
  static String queryName(const JtOIDRef<JtConcept>& concept) { return JtKBScope::queryName(concept); }
  // The label of the concept's class; the empty string when none.
  String queryType(const JtOIDRef<JtConcept>& concept);
  // Every concept and term whose class is `className`, over the whole knowledge base.
  JtKBQuery queryType(const char* className);

  // In the given scope, or the default write scope when the protector is null.
  void addTerm(const JtOIDRef<JtKBTerm>& term, JtProtector<JtKBScope>& scope);
  void addConstant(const JtOIDRef<JtKBConstValue>& constant, JtProtector<JtKBScope>& scope);

 protected:
  void establishWriteScope(JtVolume* excluded);
  void init() {}

 private:
  // The store state's finder of OIDs that no volume holds.
  static JtOIDRefBase findConceptOID(const OID& oid);
  // The position of the scope in the list; false when it is not there.
  bool indexOf(const JtProtectorBase& s, unsigned int& index) const;
  // The light context for a subject (and relation, when given) that is not interned in a volume.
  JtProtector<JtKBScope> connectionScope(const JtOIDRefBase& subject, const JtOIDRefBase* relation);
  void dropWriteScope();
  // Whether a writable scope other than `scope` names the object.
  bool namedInOtherScope(const JtOIDRefBase& object, const JtProtector<JtKBScope>& scope) const;

  Utils::Vector<JtProtector<JtKBScope>> scopes;
  JtProtector<JtKBScope> establishedWriteScope;
  JtProtector<JtKBScope> light;
};
