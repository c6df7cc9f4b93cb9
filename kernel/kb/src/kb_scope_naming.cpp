// The naming operations of a scope: labels of named objects and the scope's object map.
#include <cstring>
#include <string>

#include "jkkb/concept.h"
#include "jkkb/kb_object_map.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "jkstore/store_state.h"
#include "jutils/log.h"

namespace {

const char kSourceFile[] = "kernel/kb/kb_scope_naming";

// An unset reference is never demanded here, so callers need only one valid() test before they
// touch the map.
JtProtector<JtKBObjectMap> resident(const JtOIDRef<JtKBObjectMap>& map) {
  return map.valid() ? JtProtector<JtKBObjectMap>(map.demand()) : JtProtector<JtKBObjectMap>();
}

}  // namespace

// Joins class and name as class$name and then adds the given number of '#'. A '$' inside the name
// becomes '_', which keeps the first '$' as the separator as long as the class has none. Name
// "a$b", class "Dog" and 2 hashes give "Dog$a_b##"; a null class gives a label that begins with
// '$'.
Label JtKBScope::objectLabel(const char* name, const char* className, unsigned int hashes) {
  std::string text = className ? className : "";
  text += '$';
  for (const char* c = name; c && *c; ++c) text += *c == '$' ? '_' : *c;
  text.append(hashes, '#');
  return Label(text.c_str());
}

// Cuts after the first '$', so "Dog$a_b##" gives "a_b##": the hashes stay and a replaced '$' is
// not restored. A label without '$' comes back whole.
String JtKBScope::queryName(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return String();
  JtProtector<JtConcept> pin(concept.demand());
  if (!pin.valid() || !pin->label()) return String();
  const char* label = pin->label();
  const char* dollar = strchr(label, '$');
  return String(dollar ? dollar + 1 : label);
}

void JtKBScope::_addToObjectMap(const OID& object, const OID& concept) {
  if (!objectMap_.valid()) {
    JtKBObjectMap* map = new JtKBObjectMap;
    setObjectMap(map->self());
    if (!internHere(objectMap_)) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, kKBLogCategory, -3, kSourceFile, __LINE__,
                                  "Failed to intern kbobjectmap");
    }
  }
  JtProtector<JtKBObjectMap> map = resident(objectMap_);
  if (!map.valid()) return;
  // Both directions live in one tree, object to concept and concept to object, so _findConcept and
  // queryMappedObject can each do a single lookup. The nodes the two inserts create are gathered
  // and then interned in this scope.
  JtObjectMapTree::NodeList created;
  map->insert(OID3(object), concept, &created);
  map->insert(OID3(concept), object, &created);
  for (uint32_t i = 0; i < created.count(); ++i) internHere(created[i]);
}

bool JtKBScope::_removeFromObjectMap(const OID& object, const OID& concept) {
  JtProtector<JtKBObjectMap> map = resident(objectMap_);
  if (!map.valid()) return false;
  JtObjectMapTree::NodeList emptied;
  map->remove(OID3(object), &emptied);
  // Only the concept's entry decides the result; whether the object had one is not reported.
  const bool removed = map->remove(OID3(concept), &emptied);
  for (uint32_t i = 0; i < emptied.count(); ++i) emptied[i].destroy();
  return removed;
}

bool JtKBScope::addToObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) {
  JtProtector<JtKBObjectMap> map = resident(objectMap_);
  OID found;
  // One mapped side is enough to refuse, which keeps the pairing one to one. Adding the same pair
  // twice therefore gives false the second time.
  if (map.valid() && (map->lookup(object.oid(), found) || map->lookup(concept.oid(), found))) return false;
  _addToObjectMap(object.oid(), concept.oid());
  return true;
}

bool JtKBScope::removeFromObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) {
  return _removeFromObjectMap(object.oid(), concept.oid());
}

bool JtKBScope::addObject(const JtOIDRefBase& object, const char* name, const char* className) {
  JtOIDRef<JtConcept> classConcept;
  internConcept(className, classConcept);
  const JtOIDRef<JtConcept> isa = stdCon(isaCon, true);
  const Label label = objectLabel(name, className, 0);
  JtOIDRef<JtConcept> objectConcept;
  // A label already in use ends the call before anything is connected or mapped, though the class
  // concept has been interned by then.
  if (!addConceptIfFree(label, objectConcept)) return false;
  _addConnection(objectConcept, isa, JtKBValue(classConcept), true);
  _addToObjectMap(object.oid(), objectConcept.oid());
  return true;
}

void JtKBScope::removeObject(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> concept;
  findConcept(object, concept);
  if (!concept.valid()) return;
  // Copied out first, because the map entries are removed by OID after the concept itself is gone.
  const OID conceptOID = concept.oid();
  _removeConcept(concept);
  _removeFromObjectMap(object.oid(), conceptOID);
}

void JtKBScope::_findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const {
  out.invalidate();
  JtProtector<JtKBObjectMap> map = resident(objectMap_);
  OID concept;
  if (!map.valid() || !map->lookup(object.oid(), concept)) return;
  // The map stores bare OIDs, so the scope has to turn the OID into a concept reference. The cast
  // is needed because findValue is called from a const method.
  out = const_cast<JtKBScope*>(this)->findValue(concept).ifConcept();
}

void JtKBScope::queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const {
  out.invalidate();
  if (concept.valid()) queryMappedObject(concept.oid(), out);
}

void JtKBScope::queryMappedObject(const OID& concept, JtOIDRefBase& out) const {
  out.invalidate();
  JtProtector<JtKBObjectMap> map = resident(objectMap_);
  OID object;
  if (!map.valid() || !map->lookup(concept, object)) return;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = state.findVolume(JtStorableBase::self());
  state.queryObject(object, out, volume ? &volume : nullptr);
}

// On success exactly one of the two results is valid: the mapped object if it can be reached,
// otherwise the concept that bears the label. With both a label index and an object map, the
// concept is fetched only when no object was found.
bool JtKBScope::findNamedObject(const char* label, JtOIDRef<JtConcept>& naming, JtOIDRefBase& out) const {
  naming.invalidate();
  out.invalidate();
  if (!labelIndex_.valid() || !objectMap_.valid()) {
    findConcept(label, naming);
    if (naming.valid()) queryObject(naming, out);
    if (out.valid()) naming.invalidate();
    return naming.valid() || out.valid();
  }
  OID concept;
  if (!findLabelledOID(label, concept)) return false;
  queryMappedObject(concept, out);
  if (out.valid()) return true;
  naming = const_cast<JtKBScope*>(this)->findValue(concept).ifConcept();
  return naming.valid();
}

void JtKBScope::queryObject(const char* name, const char* className, JtOIDRefBase& out) const {
  JtOIDRef<JtConcept> concept;
  // Zero hashes match the label addObject builds; a label that ends in '#' is not found this way.
  findConcept(objectLabel(name, className, 0), concept);
  if (concept.valid()) {
    queryObject(concept, out);
  } else {
    out.invalidate();
  }
}

String JtKBScope::queryType(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return String();
  const JtOIDRef<JtConcept> isa = stdCon(isaCon, false);
  if (!isa.valid()) return String();
  JtKBQuery query(self(), concept, isa);
  // Only the query's current answer is read, so a concept with several parents yields one type.
  const JtOIDRef<JtConcept> type = query.current().ifConcept();
  JtProtector<JtConcept> pin;
  if (type.valid()) pin = JtProtector<JtConcept>(type.demand());
  return pin.valid() && pin->label() ? String(pin->label()) : String();
}

JtKBQuery JtKBScope::queryType(const char* className) {
  JtOIDRef<JtConcept> type;
  findConcept(className, type);
  const JtOIDRef<JtConcept> isa = stdCon(isaCon, false);
  if (!type.valid() || !isa.valid()) return JtKBQuery::null();
  // Asks by relation and target instead of concept and relation, so the answers are the concepts
  // that are a className, not its parents.
  return JtKBQuery(self(), isa, type);
}
