/*
 * Keeps one ordered list of scopes and spreads each knowledge-base operation over it. Lookups walk
 * the list from the front and mostly take the first scope with an answer, so the position of a
 * scope is its priority. Changes to an existing object go to the scope of the volume that holds
 * it, or to the light scope when no volume does. New concepts, terms and constants without a given
 * scope go to an established write scope, which is remembered until a change of scopes drops it.
 * theKB() must run first, since it makes the light scope and hooks concept lookup into the store.
 */
#include "jkkb/kb.h"

#include "jkkb/kb_classes.h"
#include "jkkb/kb_context.h"
#include "jkstore/class_registrar.h"
#include "jkstore/store_state.h"
#include "jkwheels/label.h"
#include "jutils/log.h"
#include "jutils/memory_allocator.h"

namespace {

JtKB* theInstance = nullptr;

const char* const kLightSignature = "lightKB";
// Knowledge-base data is accounted under this allocation colour.
const int kKBColor = 4;

// The volume has a "KBScope" root element.
bool holdsStoredScope(JtVolume* vol) {
  // The call demands a place for the size, but only the position counts here: zero means no such
  // root element.
  unsigned int size = 0;
  return vol->vol().getRootPosition(String(JtKBScopeLoader::kRootName), size) != 0;
}

bool holds(const Utils::Vector<JtOIDRef<JtConcept>>& list, const JtOIDRefBase& concept) {
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (list[i] == concept) return true;
  }
  return false;
}

// One lasting invalid reference, so that stdCon can return by reference even when it fails.
const JtOIDRef<JtConcept>& nullConcept() {
  static const JtOIDRef<JtConcept> none;
  return none;
}

}  // namespace

JtKB& JtKB::theKB() {
  if (theInstance) return *theInstance;
  // The instance is published before its context is built, so a call of theKB() from within that
  // construction finds it instead of starting a second one.
  theInstance = new JtKB;
  JtKBContext* context = new JtKBContext;
  context->signature(String(kLightSignature));
  theInstance->light = JtProtector<JtKBScope>(context);
  theInstance->scopes.add(theInstance->light);
  JtStoreState::theStoreState().oidFinder(findConceptOID);
  return *theInstance;
}

JtKB::JtKB() { init(); }

JtKB::JtKB(const JtKB& other) = default;

JtKB& JtKB::operator=(const JtKB& other) = default;

JtKB::~JtKB() = default;

JtOIDRefBase JtKB::findConceptOID(const OID& oid) {
  JtOIDRefBase found;
  // Identifiers outside the local and foreign spaces are turned away before the knowledge base is
  // even created or searched.
  if (JtConcept::isConcept(oid)) theKB().findResidentOID(oid, found);
  return found;
}

// Writes index only when the scope is found; callers preset it and rely on the result.
bool JtKB::indexOf(const JtProtectorBase& s, unsigned int& index) const {
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    if (scopes[i] == s) {
      index = i;
      return true;
    }
  }
  return false;
}

void JtKB::dropWriteScope() { establishedWriteScope.invalidate(); }

// A volume without a stored scope is no failure: nothing is appended, yet 0 is returned. Either
// way the write scope is chosen anew, and that choice may create a scope in an attached volume.
unsigned int JtKB::addScope(JtVolume* vol) {
  JtKBScopeLoader loader;
  const unsigned int result = loader.loadFrom(vol);
  if (result != 0) return result;
  if (loader.kbRef().valid()) {
    const JtProtector<JtKBScope> found(loader.kbRef().demand());
    unsigned int index = 0;
    if (found.valid() && !indexOf(found, index)) scopes.add(found);
  }
  dropWriteScope();
  establishWriteScope(nullptr);
  return 0;
}

// Goes to the front, so this scope answers before all those already listed, whereas a scope loaded
// from a volume goes to the end. The established write scope stays as it was.
unsigned int JtKB::addScope(JtProtector<JtKBScope>& s) {
  unsigned int index = 0;
  if (!s.valid() || indexOf(s, index)) return kFailure;
  scopes.insert(s, 0);
  return 0;
}

// The light scope cannot be removed, because writes fall back on it.
unsigned int JtKB::removeScope(JtProtector<JtKBScope>& s) {
  unsigned int index = 0;
  if (!s.valid() || s == light || !indexOf(s, index)) return kFailure;
  // Ordered removal keeps the remaining scopes in their lookup priority.
  scopes.removeAtOrdered(index);
  if (establishedWriteScope == s) {
    dropWriteScope();
    // The scope's own volume is excluded, or the walk over the volumes could pick the removed
    // scope straight up again.
    establishWriteScope(s->vol());
  }
  return 0;
}

unsigned int JtKB::removeScope(JtVolume* vol) {
  if (!vol) return kFailure;
  const JtProtector<JtKBScope> s(vol->scope().demand());
  if (!s.valid()) return kFailure;
  unsigned int index = 0;
  if (indexOf(s, index)) scopes.removeAtOrdered(index);
  // Unlinks the scope from its volume even when it was not in the list, so a later scopeForVolume
  // has to load it from storage.
  vol->scope(JtOIDRefBase());
  if (establishedWriteScope == s) {
    dropWriteScope();
    establishWriteScope(vol);
  }
  return 0;
}

// A volume whose stored scope was never added gets that scope, not a new one written over its root element.
JtProtector<JtKBScope> JtKB::scopeForVolume(JtVolume* vol) {
  // Tries three sources in turn: the scope linked to the volume, the one stored in it, and a new
  // one. A failed load returns null rather than going on to create. Creation needs a creatable
  // volume that holds the "JtKB" description. Whatever was loaded or made joins the end of the
  // list.
  if (!vol) return JtProtector<JtKBScope>();
  JtProtector<JtKBScope> found(vol->scope().demand());
  if (found.valid()) return found;
  JtKBScopeLoader stored;
  if (stored.loadFrom(vol) != 0) return JtProtector<JtKBScope>();
  JtKBScopeLoader made;
  if (stored.kbRef().valid()) {
    found = stored.kbRef().demand();
  } else {
    // The query takes the address of a volume pointer, so it gets a copy and vol stays what the
    // caller passed.
    JtVolume* asked = vol;
    if (!vol->creatable() || !JtStoreState::theStoreState().queryMetaObject("JtKB", &asked).valid()) {
      return JtProtector<JtKBScope>();
    }
    if (!made.create(vol)) return JtProtector<JtKBScope>();
    found = made.kbRef().demand();
  }
  unsigned int index = 0;
  if (found.valid() && !indexOf(found, index)) scopes.add(found);
  return found;
}

// Null, an invalid reference and an object in no volume all give the light scope. An object in a
// volume gives that volume's scope, which is null when none can be loaded or made; callers must
// test for that.
JtProtector<JtKBScope> JtKB::writeScope(const JtOIDRefBase* object) {
  if (!object || !object->valid()) return light;
  JtVolume* vol = JtStoreState::theStoreState().findVolume(*object);
  return vol ? scopeForVolume(vol) : light;
}

// The walk over the attached volumes makes scopes for volumes that have none; a stored scope that is not in
// the list (never added, or removed) comes back only through addScope or a write to its volume.
void JtKB::establishWriteScope(JtVolume* excluded) {
  // A valid choice is kept, so whoever wants a new one has to call dropWriteScope() first.
  if (establishedWriteScope.valid()) return;
  // Scopes already listed come first, in list order, provided they have a volume and are
  // creatable; only then are volumes searched.
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    if (scopes[i]->vol() && scopes[i]->creatable()) {
      establishedWriteScope = scopes[i];
      return;
    }
  }
  JtStoreState& state = JtStoreState::theStoreState();
  // Volume numbers start at 1, so the last one equals nVols().
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    JtVolume* vol = state.findVolume(number);
    if (!vol || vol == excluded || !vol->creatable()) continue;
    if (!vol->scope().valid() && holdsStoredScope(vol)) continue;
    const JtProtector<JtKBScope> s = scopeForVolume(vol);
    if (s.valid()) {
      establishedWriteScope = s;
      return;
    }
  }
}

JtProtector<JtKBScope> JtKB::defaultWriteScope() {
  if (!establishedWriteScope.valid()) establishWriteScope(nullptr);
  // The light scope becomes the established one here, and so stays the default until the next
  // drop, even if a creatable volume is attached meanwhile.
  if (!establishedWriteScope.valid() && scopes.count() > 0) establishedWriteScope = light;
  return establishedWriteScope;
}

// The scope is both input and output: a valid one limits the search to itself, an invalid one
// opens the search to the whole list and is set to the scope that had the label. When nothing is
// found it stays invalid.
void JtKB::findConcept(const char* label, JtOIDRef<JtConcept>& out, JtOIDRef<JtKBScope>& scope) const {
  out.invalidate();
  if (scope.valid()) {
    const JtProtector<JtKBScope> asked(scope.demand());
    if (asked.valid()) asked->findConcept(label, out);
    return;
  }
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    scopes[i]->findConcept(label, out);
    if (out.valid()) {
      scope = scopes[i]->JtStorable<JtKBScope>::self();
      return;
    }
  }
}

void JtKB::findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const {
  JtOIDRef<JtKBScope> scope;
  findConcept(object, out, scope);
}

// Here the scope is output only: its incoming value does not limit the search, and it is left
// unchanged when no scope names the object.
void JtKB::findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out, JtOIDRef<JtKBScope>& scope) const {
  out.invalidate();
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    scopes[i]->findConcept(object, out);
    if (out.valid()) {
      scope = scopes[i]->JtStorable<JtKBScope>::self();
      return;
    }
  }
}

void JtKB::addConcept(const char* label, JtOIDRef<JtConcept>& out, JtProtector<JtKBScope>& scope) {
  const Utils::MemoryColor color(kKBColor);
  // The caller's scope is not updated when the default is used instead.
  const JtProtector<JtKBScope> target = scope.valid() ? scope : defaultWriteScope();
  out.invalidate();
  if (target.valid()) target->addConcept(label, out);
}

// The search covers all scopes, so the result may live in another scope than the one passed; that
// one matters only when the concept has to be made.
void JtKB::internConcept(const char* label, JtOIDRef<JtConcept>& out, JtProtector<JtKBScope>& scope) {
  const Utils::MemoryColor color(kKBColor);
  JtOIDRef<JtKBScope> found;
  findConcept(label, out, found);
  if (!out.valid()) addConcept(label, out, scope);
}

void JtKB::removeConcept(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return;
  const JtProtector<JtKBScope> s = writeScope(&concept);
  if (s.valid()) s->removeConcept(concept);
}

bool JtKB::renameConcept(const JtOIDRef<JtConcept>& concept, const char* label) {
  if (!concept.valid() || !label || !*label) return false;
  JtOIDRef<JtConcept> found;
  JtOIDRef<JtKBScope> where;
  findConcept(label, found, where);
  // A label already in use anywhere blocks the renaming, except when its holder is this very
  // concept: then there is nothing to do and the call succeeds.
  if (found.valid()) return found == concept;
  const JtProtector<JtKBScope> s = writeScope(&concept);
  return s.valid() && s->renameConcept(concept, label);
}

const JtOIDRef<JtConcept>& JtKB::stdCon(JtKBScope::stdConCode code) const {
  // The first pass only asks for an existing concept, in every scope. Making one is left to the
  // second pass, so that no scope gets a duplicate of what a later scope already has.
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    const JtOIDRef<JtConcept>& found = scopes[i]->stdCon(code, false);
    if (found.valid()) return found;
  }
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    // Only a scope with a volume may make a standard concept.
    if (!scopes[i]->vol()) continue;
    const JtOIDRef<JtConcept>& made = scopes[i]->stdCon(code, true);
    if (made.valid()) return made;
  }
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, kKBLogCategory, -2, __FILE__, __LINE__,
                              "stdCon failed");
  return nullConcept();
}

String JtKB::labelOf(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return String();
  const JtProtector<JtConcept> pin(concept.demand());
  return pin.valid() ? String(pin->label()) : String();
}

// The output doubles as the work queue. With B isa A and C isa B, root A gives A, then B while A
// is expanded, then C while B is. The check against the list drops duplicates and ends cycles.
// Entries the caller left in the vector are expanded as well.
void JtKB::descendants(const JtOIDRef<JtConcept>& root, Utils::Vector<JtOIDRef<JtConcept>>& out) {
  out.add(root);
  const JtOIDRef<JtConcept> isa = stdCon(JtKBScope::isaCon);
  for (uint32_t i = 0; i < out.count(); ++i) {
    const JtOIDRef<JtConcept> parent = out[i];
    for (JtKBQuery query(*this, isa, parent); query.valid(); query.next()) {
      const JtOIDRef<JtConcept> below = query.current().ifConcept();
      if (below.valid() && !holds(out, below)) out.add(below);
    }
  }
}

bool JtKB::relocatable(const JtOIDRef<JtConcept>& concept) const {
  const JtProtector<JtConcept> pin(concept.demand());
  // A concept that cannot be brought in counts as not relocatable.
  return pin.valid() && !pin->unrelocatable();
}

bool JtKB::relocatable(const JtKBValue& value) const {
  return value.isConcept() ? relocatable(value.concept()) : true;
}

// The flag is kept per concept object, so it is set on the alias in each scope; the stored bit has
// the opposite sense of yes.
void JtKB::relocatable(JtOIDRef<JtConcept>& concept, bool yes) {
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    const JtOIDRef<JtConcept> here = scopes[i]->alias(concept);
    const JtProtector<JtConcept> pin(here.demand());
    if (pin.valid()) pin->unrelocatable(!yes);
  }
}

// Returns the concept itself when it already lies in the target, and an invalid reference when it
// may not move, lies in no volume or either scope is lacking.
JtOIDRef<JtConcept> JtKB::relocateConcept(const JtOIDRef<JtConcept>& concept, JtVolume* target,
                                         bool removeFromSource) {
  if (!relocatable(concept)) return JtOIDRef<JtConcept>();
  JtVolume* source = JtStoreState::theStoreState().findVolume(concept);
  if (!source) return JtOIDRef<JtConcept>();
  if (source == target) return concept;
  const JtProtector<JtKBScope> from(source->scope().demand());
  if (!from.valid()) return JtOIDRef<JtConcept>();
  const JtProtector<JtKBScope> to = scopeForVolume(target);
  if (!to.valid()) return JtOIDRef<JtConcept>();
  const Utils::MemoryColor color(kKBColor);
  const JtOIDRef<JtConcept> copy = to->internAlias(concept);
  if (!copy.valid()) return copy;
  for (JtKBQuery query(from->JtStorable<JtKBScope>::self(), concept, JtOIDRef<JtConcept>()); query.valid();
       query.next()) {
    const JtOIDRef<JtConcept> relation = query.key().ifConcept();
    const JtKBValue value = query.current();
    // A connection moves only if its relation and its value both may; others are passed over
    // without failing the move.
    if (relation.valid() && relocatable(relation) && relocatable(value)) {
      to->internConnection(copy, relation, value, true);
    }
  }
  // Removal comes last, because the query above reads the connections from the source.
  if (removeFromSource) from->removeConcept(concept);
  return copy;
}

void JtKB::findResidentOID(const OID& oid, JtOIDRefBase& out) const {
  out.invalidate();
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    if (!scopes[i]->light()) continue;
    const JtOIDRef<JtConcept> found = scopes[i]->findValue(oid).ifConcept();
    JtProtector<JtConcept> pin;
    found.probe(pin, false);
    // An incomplete concept does not end the search; a later light scope may hold a complete one.
    if (pin.valid() && pin->complete()) {
      out = found;
      return;
    }
  }
}

bool JtKB::queryConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                           const JtKBValue& value) const {
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    bool complete = false;
    if (JtKBQuery::find(&*scopes[i], subject, relation, value, complete)) return true;
    // A scope that reports its answer as complete settles the question, and later scopes are not
    // asked.
    if (complete) return false;
  }
  return false;
}

// A connection goes to the subject's volume only if the subject lies in one and so does the
// relation, when given. A stored subject with a relation in no volume therefore gives the light
// scope.
JtProtector<JtKBScope> JtKB::connectionScope(const JtOIDRefBase& subject, const JtOIDRefBase* relation) {
  const JtStoreState& state = JtStoreState::theStoreState();
  if (state.findVolume(subject) && (!relation || state.findVolume(*relation))) return writeScope(&subject);
  return light;
}

bool JtKB::addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                         const JtKBValue& value, bool inverse) {
  const Utils::MemoryColor color(kKBColor);
  // The relation is not considered here, unlike in internConnection and removeConnection: the
  // subject alone decides the scope.
  const JtProtector<JtKBScope> s = connectionScope(subject, nullptr);
  return s.valid() && s->addConnection(subject, relation, value, inverse);
}

bool JtKB::internConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                            const JtKBValue& value, bool inverse) {
  const Utils::MemoryColor color(kKBColor);
  const JtProtector<JtKBScope> s = connectionScope(subject, &relation);
  return s.valid() && s->internConnection(subject, relation, value, inverse);
}

bool JtKB::removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                            const JtKBValue& value, bool inverse) {
  const JtProtector<JtKBScope> s = connectionScope(subject, &relation);
  if (!s.valid()) return false;
  // All three parts are translated to the scope's own aliases first; if one has none there, the
  // connection cannot be there either, and the result is false.
  const JtOIDRef<JtConcept> here = s->alias(subject);
  const JtOIDRef<JtConcept> how = s->alias(relation);
  const JtKBValue what = s->aliasValue(value);
  if (!here.valid() || !how.valid() || !what.valid()) return false;
  return s->removeConnection(here, how, what.oid(), inverse);
}

// Naming an object that has a name already renames it: its concept is relabelled where the scope allows
// that, else the old name is removed before the new one is made. An object named nowhere goes straight to
// the scope, whose addObject refuses a taken label itself; the label is looked up here only when a name
// would be removed first.
bool JtKB::addObject(const JtOIDRefBase& object, const char* name, const char* className) {
  if (!object.valid() || !name || !*name || !className || !*className) return false;
  const Utils::MemoryColor color(kKBColor);
  const JtProtector<JtKBScope> s = writeScope(&object);
  if (!s.valid()) return false;
  const Label label = JtKBScope::objectLabel(name, className, 0);
  JtOIDRef<JtConcept> current;
  s->findConcept(object, current);
  if (current.valid()) {
    // The object already has this very name in its scope: success, with nothing written.
    if (labelOf(current) == label.text()) return true;
    if (s->renameConcept(current, label.text())) return true;
  }
  if (current.valid() || namedInOtherScope(object, s)) {
    JtOIDRef<JtConcept> taken;
    s->findConcept(label.text(), taken);
    // Tested before the removal, so a refused name leaves the object with its old one.
    if (taken.valid()) return false;
    removeObject(object);
  }
  return s->addObject(object, name, className);
}

bool JtKB::namedInOtherScope(const JtOIDRefBase& object, const JtProtector<JtKBScope>& scope) const {
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    // Read-only scopes are skipped here as in removeObject, which could not take the name away
    // there.
    if (scopes[i] == scope || scopes[i]->readOnly()) continue;
    JtOIDRef<JtConcept> naming;
    scopes[i]->findConcept(object, naming);
    if (naming.valid()) return true;
  }
  return false;
}

// Does not stop at the first hit: an object may be named in several scopes, and each writable one
// gives its name up.
void JtKB::removeObject(const JtOIDRefBase& object) {
  if (!object.valid()) return;
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    if (scopes[i]->readOnly()) continue;
    JtOIDRef<JtConcept> naming;
    scopes[i]->findConcept(object, naming);
    if (naming.valid()) scopes[i]->removeObject(object);
  }
}

void JtKB::queryObject(const char* name, const char* className, JtOIDRefBase& out) const {
  // A null or empty argument returns before out is touched; an unknown name leaves it invalid.
  if (!name || !*name || !className || !*className) return;
  const Label label = JtKBScope::objectLabel(name, className, 0);
  out.invalidate();
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    JtOIDRef<JtConcept> naming;
    if (!scopes[i]->findNamedObject(label.text(), naming, out)) continue;
    // The first scope that knows the label ends the search. If it has the naming concept but not
    // the object, the other scopes are asked for the object through that concept.
    if (!out.valid()) queryObject(naming, out);
    return;
  }
}

void JtKB::queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const {
  out.invalidate();
  if (!concept.valid()) return;
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    // Each scope is asked with its own alias of the concept; a scope without one is passed over.
    const JtOIDRef<JtConcept> here = scopes[i]->alias(concept);
    if (!here.valid()) continue;
    scopes[i]->queryObject(here, out);
    if (out.valid()) return;
  }
}

String JtKB::queryObjectName(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> naming;
  findConcept(object, naming);
  return queryName(naming);
}

String JtKB::queryType(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return String();
  // Without "isa" a query would give every connection of the concept.
  const JtOIDRef<JtConcept> isa = stdCon(JtKBScope::isaCon);
  if (!isa.valid()) return String();
  for (uint32_t i = 0; i < scopes.count(); ++i) {
    for (JtKBQuery query(scopes[i]->JtStorable<JtKBScope>::self(), concept, isa); query.valid(); query.next()) {
      const JtOIDRef<JtConcept> type = query.current().ifConcept();
      // Of several types, the first that is a concept is given, in scope order.
      if (type.valid()) return labelOf(type);
    }
  }
  return String();
}

JtKBQuery JtKB::queryType(const char* className) {
  JtOIDRef<JtConcept> type;
  JtOIDRef<JtKBScope> where;
  findConcept(className, type, where);
  if (!type.valid()) return JtKBQuery::null();
  return JtKBQuery(*this, stdCon(JtKBScope::isaCon), type);
}

void JtKB::addTerm(const JtOIDRef<JtKBTerm>& term, JtProtector<JtKBScope>& scope) {
  const Utils::MemoryColor color(kKBColor);
  const JtProtector<JtKBScope> target = scope.valid() ? scope : defaultWriteScope();
  // Without a target the term is dropped silently; addConstant below does the same.
  if (target.valid()) target->addTerm(term);
}

void JtKB::addConstant(const JtOIDRef<JtKBConstValue>& constant, JtProtector<JtKBScope>& scope) {
  const Utils::MemoryColor color(kKBColor);
  const JtProtector<JtKBScope> target = scope.valid() ? scope : defaultWriteScope();
  if (target.valid()) target->addConstant(constant);
}
