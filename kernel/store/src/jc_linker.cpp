/*
 * Replaces the class names in field descriptors with the OIDs of the classes they name, and makes
 * a template instance when a name with '<' is not known yet. Both link() overloads fill a work
 * list of classes, and _link() walks it while lookups append the instances they make, so those are
 * linked in the same run. An instance is a clone of its template with its descriptors rewritten
 * through the template map, so createTemplateMap() has to succeed before cloneTemplate() is
 * called. Lookups ask the index before the loader, and a clone is interned only when an index is
 * set.
 */
#include "jkstore/jc_linker.h"

#include <ctype.h>

#include "jkstore/jc_loader.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jutils/log.h"
#include "jutils/ordered_vector.h"
#include "jutils/vector.h"
#include "template_text.h"

using Utils::Log;
using Utils::MessageClass;

#define JCL_ERROR(...) Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, __VA_ARGS__)
#define JCL_WARNING(...) Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, __VA_ARGS__)

namespace {

// The top bit marks a failure, so the 0 that createTemplateMap() returns at its end counts as
// success.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

// Compares labels alone, which lets expandTemplates() search with an empty type and still find the
// record that holds the argument.
struct LabelOrder {
  static bool less(const JCTemplateRec& a, const JCTemplateRec& b) { return a.typeLabel.compare(b.typeLabel) < 0; }
};

typedef Utils::OrderedVector<JCTemplateRec, LabelOrder> TemplateMap;

const char* baseTypeName(char code) {
  switch (code) {
    case 'B':
      return "char";
    case 'D':
      return "double";
    case 'F':
      return "float";
    case 'I':
      return "int";
    case 'S':
      return "short";
    case 'b':
      return "unsigned char";
    case 'i':
      return "unsigned int";
    case 's':
      return "unsigned short";
    default:
      return nullptr;
  }
}

bool allDigits(const String& text) {
  // Without this test empty text would skip the loop and pass as a number.
  if (text.size() == 0) return false;
  for (unsigned int i = 0; i < text.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The type name of the class name that starts at `at` (behind its 'L'); false when an argument has no name.
bool classTypeName(const String& descriptor, unsigned int at, String& result) {
  unsigned int end = at;
  while (end < descriptor.size() && descriptor[end] != ';' && descriptor[end] != '<') ++end;
  const String base(descriptor(at, end - at));
  if (descriptor[end] != '<') {
    // Boolean template arguments are written as class names: 'Ltrue;' yields 1 and 'Lfalse;'
    // yields 0, while 'LFoo;' yields Foo.
    result = base == "true" ? String("1") : base == "false" ? String("0") : base;
    return true;
  }
  result = base + "<";
  unsigned int position = end + 1;
  for (bool first = true; position < descriptor.size() && descriptor[position] != '>'; first = false) {
    // nextArgument() moves position on, which is what ends the loop. Each argument goes back
    // through trueClassName(), so templates can nest: 'LList<*I>;' becomes 'List<int*>'.
    const String argument = TemplateText::nextArgument(descriptor, position);
    const String name = JCLinker::trueClassName(argument);
    if (name.size() == 0) return false;
    if (!first) result += ",";
    result += name;
  }
  result += ">";
  return true;
}

// Where the first class name of a descriptor begins (its 'L'), stepping over counts and other groups in
// parentheses; kNotFound when there is none.
unsigned int classStart(const String& descriptor) {
  // The depth keeps an 'L' inside a count name from being taken for a class: '[(mLen)LFoo;' gives
  // 7, not the 3 of the 'L' in mLen.
  int depth = 0;
  for (unsigned int i = 0; i < descriptor.size(); ++i) {
    const char c = descriptor[i];
    if (c == '(') ++depth;
    // A stray ')' leaves the depth at 0; a negative depth would hide a class name that follows.
    if (c == ')' && depth > 0) --depth;
    if (c == 'L' && depth == 0) return i;
  }
  return Utils::kNotFound;
}

// The class name behind the 'L' at `start`: up to the ';' that closes it outside '<' '>'.
String classNameAt(const String& descriptor, unsigned int start) {
  // The ';' of an argument must not end the name: 'LList<LFoo;>;' from 0 gives 'List<LFoo;>'. With
  // no closing ';', as in a descriptor that linkFields() has already linked, the name runs to the
  // end of the text.
  int depth = 0;
  unsigned int end = start + 1;
  for (; end < descriptor.size(); ++end) {
    const char c = descriptor[end];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == ';' && depth <= 0) break;
  }
  return String(descriptor(start + 1, end - start - 1));
}

// Every field name that the descriptor takes a count from: '(' name ')' behind '[', '*' or '&'.
void collectCountFields(const String& descriptor, Utils::Vector<String>& counts) {
  for (unsigned int i = 0; i + 1 < descriptor.size(); ++i) {
    const char c = descriptor[i];
    if ((c != '[' && c != '*' && c != '&') || descriptor[i + 1] != '(') continue;
    const unsigned int close = descriptor.index(')', i + 2);
    if (close == Utils::kNotFound) return;
    const String name(descriptor(i + 2, close - i - 2));
    // A count that starts with a digit is a literal size, so '[(10)I' adds nothing while '[(n)I'
    // adds n. Repeated names are added again, which does not matter to isCountField().
    if (name.size() > 0 && !isdigit(static_cast<unsigned char>(name[0]))) counts.add(name);
    i = close;
  }
}

// Where the class of an embedded field begins (its 'L' behind any array counts); kNotFound for other fields.
unsigned int embeddedStart(const String& descriptor) {
  // Steps over one array dimension per turn, its count being digits or a name in parentheses:
  // '[3[4LFoo;' gives 4 and '[(n)LFoo;' gives 4. A descriptor such as '*LFoo;' or '@LFoo;' gives
  // kNotFound, because its object is not stored inside the enclosing one.
  unsigned int i = 0;
  while (i < descriptor.size() && descriptor[i] == '[') {
    ++i;
    if (i < descriptor.size() && descriptor[i] == '(') {
      const unsigned int close = descriptor.index(')', i);
      if (close == Utils::kNotFound) return Utils::kNotFound;
      i = close + 1;
    }
    while (i < descriptor.size() && isdigit(static_cast<unsigned char>(descriptor[i]))) ++i;
  }
  return i < descriptor.size() && descriptor[i] == 'L' ? i : Utils::kNotFound;
}

bool isCountField(const String& name, const Utils::Vector<String>& counts) {
  uint32_t at = 0;
  return counts.locate(name, at);
}

// A parameter written 'class T' becomes the label 'LT;'; a default behind an '=' stays behind the label's
// ';' ('class T=LFoo;' becomes 'LT;=LFoo;').
String parameterAsLabel(const String& text) {
  unsigned int from = 0;
  while (text[from] == ' ') ++from;
  String parameter(text(from));
  const unsigned int blank = parameter.index(' ');
  // Text that starts with 'L' or has no blank is returned as it is. Otherwise the first word is
  // dropped whatever it says, so 'int n' becomes 'Ln;' just as 'class n' would.
  if (parameter[0] == 'L' || blank == Utils::kNotFound) return parameter;
  const String rest(parameter(blank + 1));
  const unsigned int equals = rest.index('=');
  if (equals == Utils::kNotFound) return String("L") + rest + ";";
  return String("L") + String(rest(0, equals)) + ";" + String(rest(equals));
}

JtMetaObject* metaOf(const JtProtector<JtMetaObject>& pin) { return pin.valid() ? &*pin : nullptr; }

// Expands the descriptor of each method, or of each field that is not static, and sets those that held a
// class.
void expandFeatures(JCLinker& linker, JtMetaObject* meta, bool methods) {
  const unsigned int count = methods ? meta->methodsCount() : meta->fieldsCount();
  for (unsigned int i = 0; i < count; ++i) {
    FieldInfo* feature = methods ? meta->method(i) : meta->field(i);
    // Static fields keep the template's descriptor.
    if (!feature || (!methods && feature->accStatic())) continue;
    String descriptor = feature->descriptorText();
    if (linker.expandTemplates(descriptor)) feature->descriptor(descriptor);
  }
}

}  // namespace

JCTemplateRec::JCTemplateRec() {}

JCTemplateRec::JCTemplateRec(const String& label, const String& argument) : typeLabel(label), type(argument) {}

JCTemplateRec::~JCTemplateRec() {}

// State that lasts between calls: classes is the work list of the current link, and map holds the
// parameters of the latest createTemplateMap(). The index and loader are borrowed pointers that
// the destructor leaves alone, so both must outlive their use here.
struct JCLinker::Impl {
  Utils::Vector<JtOIDRef<JtMetaObject>> classes;
  TemplateMap map;
  OIDIndexable* index = nullptr;
  JCLoader* loader = nullptr;
};

JCLinker::JCLinker() : impl_(new Impl) { init(); }

JCLinker::JCLinker(OIDIndexable& index) : impl_(new Impl) {
  init();
  // This has to follow init(), which resets the index to null. The loader stays null until it is
  // set, and until then a class absent from the index is not read from a file.
  impl_->index = &index;
}

// The copy gets its own work list and map but shares the index and loader.
JCLinker::JCLinker(const JCLinker& other) : impl_(new Impl(*other.impl_)) {}

JCLinker& JCLinker::operator=(const JCLinker& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}

JCLinker::~JCLinker() { delete impl_; }

void JCLinker::init() {
  impl_->classes.clear();
  impl_->map.clear();
  impl_->index = nullptr;
  impl_->loader = nullptr;
}

OIDIndexable* JCLinker::mIndex() const { return impl_->index; }

void JCLinker::mIndex(OIDIndexable* index) { impl_->index = index; }

JCLoader* JCLinker::loader() const { return impl_->loader; }

void JCLinker::loader(JCLoader* loader) { impl_->loader = loader; }

String JCLinker::trueClassName(const String& descriptor) {
  if (descriptor.size() == 0 || allDigits(descriptor)) return descriptor;
  unsigned int at = 0;
  // Marks that lead in a descriptor trail in the type name, so they are collected here and
  // appended last: '*@LFoo;' becomes 'JtOIDRef<Foo>*'.
  String qualifiers;
  while (descriptor[at] == '*' || descriptor[at] == '&') qualifiers += descriptor[at++];
  const bool reference = descriptor[at] == '@';
  if (reference) ++at;
  const char code = descriptor[at];
  String name;
  if (code == 'L') {
    if (!classTypeName(descriptor, at + 1, name)) return String();
  } else if (const char* base = baseTypeName(code)) {
    name = base;
  } else {
    JCL_ERROR("trueClassName, unknown type %c", code);
    // An empty name signals failure, and classTypeName() gives up on the whole template when one
    // argument returns it.
    return String();
  }
  if (reference) name = String("JtOIDRef<") + name + ">";
  return name + qualifiers;
}

// Copies the text and swaps each 'L' token that equals a label in the map. With 'LT;' mapped to
// 'LFoo;', the text 'LList<LT;>;' becomes 'LList<LFoo;>;'. The result is true once the text held
// an 'L' token, even if none was swapped.
bool JCLinker::expandTemplates(String& text) {
  if (impl_->map.count() == 0) return false;
  const String source = text;
  String result;
  bool held = false;
  for (unsigned int i = 0; i < source.size();) {
    if (source[i] != 'L') {
      result += source[i++];
      continue;
    }
    held = true;
    unsigned int end = i + 1;
    while (end < source.size() && source[end] != ';' && source[end] != '<') ++end;
    // The ';' belongs to the token because the labels end in one. A token that stops at '<' has
    // none, so the name of a template such as 'LT<' does not match the parameter 'LT;'.
    if (source[end] == ';') ++end;
    const String token(source(i, end - i));
    uint32_t found = 0;
    // The replacement is not scanned again, so an argument that happens to contain a label of the
    // map is left as it is.
    result += impl_->map.locate(JCTemplateRec(token, String()), found) ? impl_->map[found].type : token;
    i = end;
  }
  if (held) text = result;
  return held;
}

void JCLinker::expandParentTemplates(JtMetaObject* meta) {
  if (!meta) return;
  String parents;
  bool held = false;
  for (unsigned int i = 0; i < meta->superClassCount(); ++i) {
    String parent = meta->superClassName(i);
    if (expandTemplates(parent)) held = true;
    // The parents are written back as one list separated by blanks, so those without a parameter
    // have to be carried along too.
    if (i > 0) parents += " ";
    parents += parent;
  }
  if (held) meta->superClass(parents);
}

// The loader is asked only when the index is absent or does not know the name; the result is
// invalid when neither has it.
JtOIDRef<JtMetaObject> JCLinker::findClassByName(const char* name) {
  JtOIDRef<JtMetaObject> found;
  if (impl_->index) found = impl_->index->findClassByName(String(name));
  if (!found.valid() && impl_->loader) found = impl_->loader->loadClass(String(name));
  return found;
}

unsigned int JCLinker::createTemplateMap(const JtOIDRef<JtMetaObject>& templateClass, const String& instanceName) {
  JtProtector<JtMetaObject> pin;
  if (templateClass.valid()) pin = templateClass.demand();
  // The "signature" property is what makes a class usable as a template here; cloneTemplate()
  // deletes it from the instance.
  const String signature = pin.valid() ? pin->getProperty("signature") : String();
  if (signature.size() == 0) {
    JCL_ERROR("createTemplateMap, class %s is not a template.", static_cast<const char*>(instanceName));
    return kFailure;
  }
  const unsigned int open = signature.index('<');
  if (open == Utils::kNotFound) {
    JCL_ERROR("JCLinker, illegal template %s", static_cast<const char*>(signature));
    return kFailure;
  }
  // Leaves out the '<' and the last character: '<class T>' has 9 characters and open is 0, so 7
  // are kept, 'class T'. The size test keeps the unsigned subtraction from wrapping when nothing
  // follows the '<'.
  const unsigned int length = signature.size() > open + 1 ? signature.size() - open - 2 : 0;
  return createTemplateMap(String(signature(open + 1, length)), instanceName);
}

unsigned int JCLinker::createTemplateMap(const String& parameters, const String& instanceName) {
  // The map describes one instance at a time; entries left from another would be substituted into
  // this one.
  impl_->map.clear();
  unsigned int argumentAt = TemplateText::argumentsStart(instanceName);
  for (unsigned int at = 0; at < parameters.size();) {
    // Parameters and arguments are paired by position: pieceEnd() cuts the next parameter out and
    // nextArgument() advances argumentAt through the instance name.
    const unsigned int end = TemplateText::pieceEnd(parameters, at, false);
    const String parameter = parameterAsLabel(String(parameters(at, end - at)));
    at = end + 1;
    if (parameter.size() == 0) continue;
    String argument = TemplateText::nextArgument(instanceName, argumentAt);
    const unsigned int equals = parameter.index('=');
    if (argument.size() == 0 && equals != Utils::kNotFound) {
      argument = String(parameter(equals + 1));
      // A default may refer to parameters before it, as these are already in the map. For 'class
      // T,class U=LT;' and 'Pair<LFoo;>', T takes 'LFoo;' and the default of U expands to 'LFoo;'
      // as well.
      expandTemplates(argument);
    }
    // A parameter with neither an argument nor a default fails the instance. Entries added so far
    // stay in the map, so the caller must not clone after a failure.
    if (argument.size() == 0) {
      JCL_ERROR("createTemplateMap, %s template instance class mismatch.", static_cast<const char*>(instanceName));
      return kFailure;
    }
    impl_->map.add(JCTemplateRec(equals == Utils::kNotFound ? parameter : String(parameter(0, equals)), argument));
  }
  return 0;
}

JtOIDRef<JtMetaObject> JCLinker::cloneTemplate(const JtOIDRef<JtMetaObject>& templateClass,
                                               const String& instanceName) {
  JtProtector<JtMetaObject> source;
  if (templateClass.valid()) source = templateClass.demand();
  if (!source.valid()) return JtOIDRef<JtMetaObject>();
  // The changes below go to the clone, so the template can serve for further instances.
  JtMetaObject* instance = source->clone(nullptr);
  const JtOIDRef<JtMetaObject> result = instance->self();
  // Parents, fields and methods are all expanded from the map that createTemplateMap() filled for
  // this instanceName; with an empty map they would keep the template's parameters.
  expandParentTemplates(instance);
  expandFeatures(*this, instance, false);
  expandFeatures(*this, instance, true);
  instance->thisClass(instanceName);
  instance->deleteProperty("signature");
  instance->consolidate();
  // Interning comes last, once the name, descriptors and properties have their final form. Without
  // an index the clone is returned without being interned.
  if (impl_->index) impl_->index->intern(result, JtMetaObject::classKnownMeta());
  return result;
}

// Tries the index, then the loader, then makes an instance itself. The flag created is set only
// for a new template instance, which tells the caller to put it on the work list.
JtOIDRef<JtMetaObject> JCLinker::findClass(const char* descriptor, bool& created) {
  created = false;
  const String text(descriptor ? descriptor : "");
  const unsigned int start = classStart(text);
  // A descriptor without a class, such as 'I', is normal and gives an invalid reference without a
  // warning.
  if (start == Utils::kNotFound) return JtOIDRef<JtMetaObject>();
  const String name = classNameAt(text, start);
  JtOIDRef<JtMetaObject> found;
  if (impl_->index) found = impl_->index->findClassByName(name);
  if (found.valid()) return found;
  if (impl_->loader) {
    found = impl_->loader->loadClass(name);
    // The index did not have the name, so a name with '<' that the loader returns is a new
    // instance. A plain class read from a file is not reported and so does not join the work list.
    created = found.valid() && name.index('<') != Utils::kNotFound;
    if (found.valid()) return found;
  }
  if (name.index('<') != Utils::kNotFound) return instantiate(name, created);
  JCL_WARNING("Link can't find class %s", static_cast<const char*>(name));
  return JtOIDRef<JtMetaObject>();
}

JtOIDRef<JtMetaObject> JCLinker::instantiate(const String& name, bool& created) {
  // 'List<LFoo;>' is made from the template 'List'.
  const String templateName(name(0, name.index('<')));
  const JtOIDRef<JtMetaObject> templateClass = findClassByName(templateName);
  if (!templateClass.valid()) {
    JCL_WARNING("Link can't find template %s", static_cast<const char*>(templateName));
    return JtOIDRef<JtMetaObject>();
  }
  if (failed(createTemplateMap(templateClass, name))) return JtOIDRef<JtMetaObject>();
  const JtOIDRef<JtMetaObject> instance = cloneTemplate(templateClass, name);
  created = instance.valid();
  return instance;
}

void JCLinker::linkParentTemplates(const JtOIDRef<JtMetaObject>& meta) {
  JtProtector<JtMetaObject> pin;
  if (meta.valid()) pin = meta.demand();
  if (!pin.valid()) return;
  // Only makes sure that the parent instances exist and get linked; the parent names in the class
  // stay as they are.
  for (unsigned int i = 0; i < pin->superClassCount(); ++i) {
    bool created = false;
    const JtOIDRef<JtMetaObject> parent = findClass(pin->superClassName(i), created);
    if (created) impl_->classes.add(parent);
  }
}

unsigned int JCLinker::_link() {
  unsigned int changed = 0;
  // The count is read again on every turn because the body can append instances, and those must be
  // linked too.
  for (uint32_t i = 0; i < impl_->classes.count(); ++i) {
    // Held by value, since appending to the vector may move its elements.
    const JtOIDRef<JtMetaObject> meta = impl_->classes[i];
    JtProtector<JtMetaObject> pin;
    if (meta.valid()) pin = meta.demand();
    // A class with a "classID" property is passed over.
    if (!pin.valid() || pin->getProperty("classID").size() > 0) continue;
    linkParentTemplates(meta);
    if (!linkFields(metaOf(pin))) continue;
    pin->consolidate();
    ++changed;
  }
  return changed;
}

namespace {

// The class that a descriptor names from `start` (its 'L'), looked up in the index without loading or making
// classes: by meta OID for a typelinked field or one with a "classID", else by name, else the template of an
// instance not made yet.
JtOIDRef<JtMetaObject> lookUpClass(OIDIndexable* index, const FieldInfo* field, const String& descriptor,
                                   unsigned int start) {
  if (!index) return JtOIDRef<JtMetaObject>();
  const String name = classNameAt(descriptor, start);
  const String classID = field ? field->getProperty("classID") : String();
  if (field && (classID.size() > 0 || field->accTypeLinked())) {
    // In a typelinked descriptor the text behind the 'L' is an OID and not a name, so a search by
    // name would miss it. A "classID" takes precedence over that text.
    OIDInfo* record = index->find(OID(classID.size() > 0 ? classID : name));
    return record ? JtOIDRef<JtMetaObject>(record) : JtOIDRef<JtMetaObject>();
  }
  const JtOIDRef<JtMetaObject> found = index->findClassByName(name);
  const unsigned int bracket = name.index('<');
  if (found.valid() || bracket == Utils::kNotFound) return found;
  // The template can stand in for a missing instance because expanding parameters does not change
  // the count names that its fields use.
  return index->findClassByName(String(name(0, bracket)));
}

// The count fields named in an embedded class, in its parents and in the classes that they embed, however
// deep: the walk of an embedded class looks for its counts in the enclosing objects too.
void collectNestedCountFields(OIDIndexable* index, const JtOIDRef<JtMetaObject>& meta, Utils::Vector<String>& counts,
                              Utils::Vector<OIDInfo*>& seen) {
  uint32_t at = 0;
  // Ends the recursion for classes that refer back to each other, and spares a second walk of a
  // class embedded by several fields.
  if (!meta.valid() || seen.locate(meta.info(), at)) return;
  seen.add(meta.info());
  JtProtector<JtMetaObject> pin(meta.demand());
  if (!pin.valid()) return;
  for (unsigned int i = 0; i < pin->fieldsCount(); ++i) {
    const FieldInfo* field = pin->field(i);
    if (!field || field->accStatic()) continue;
    const String descriptor = field->descriptorText();
    // Works on linked classes too: linking rewrites only the part behind the 'L', so '[(n)L' still
    // names its count.
    collectCountFields(descriptor, counts);
    const unsigned int start = embeddedStart(descriptor);
    if (start == Utils::kNotFound) continue;
    collectNestedCountFields(index, lookUpClass(index, field, descriptor, start), counts, seen);
  }
  for (unsigned int i = 0; i < pin->superClassCount(); ++i) {
    const String parent = pin->superClassName(i);
    const unsigned int start = classStart(parent);
    if (start == Utils::kNotFound) continue;
    collectNestedCountFields(index, lookUpClass(index, nullptr, parent, start), counts, seen);
  }
}

}  // namespace

// Fields are visited from the last, so an array, or an embedded class whose counts the enclosing object
// supplies, is seen before its count field.
bool JCLinker::linkFields(JtMetaObject* meta) {
  bool changed = false;
  Utils::Vector<String> counts;
  Utils::Vector<OIDInfo*> seen;
  for (unsigned int i = meta->fieldsCount(); i-- > 0;) {
    FieldInfo* field = meta->field(i);
    if (!field) continue;
    const String descriptor = field->descriptorText();
    const unsigned int embedded = field->accStatic() ? Utils::kNotFound : embeddedStart(descriptor);
    // Has to come before the name test below and before the skip of linked fields, or a count used
    // by such a field would lose its name.
    if (!field->accStatic()) collectCountFields(descriptor, counts);
    // These fields are neither linked nor stripped of their name, but an embedded one still
    // supplies the counts that its class needs. The lookup here makes no instance.
    if (field->accTypeLinked() || field->accTransient() || field->getProperty("classID").size() > 0) {
      if (embedded != Utils::kNotFound) {
        collectNestedCountFields(impl_->index, lookUpClass(impl_->index, field, descriptor, embedded), counts, seen);
      }
      continue;
    }
    bool created = false;
    const JtOIDRef<JtMetaObject> found = findClass(descriptor, created);
    if (created) impl_->classes.add(found);
    if (embedded != Utils::kNotFound) collectNestedCountFields(impl_->index, found, counts, seen);
    if (found.valid()) {
      // Everything up to and including the 'L' is kept and the OID text replaces the rest, closing
      // ';' included: '[(n)LFoo;' becomes '[(n)L' and the OID.
      const String linked = String(descriptor(0, classStart(descriptor) + 1)) + found.oid().asText();
      field->accTypeLinked(true);
      field->descriptor(linked);
      changed = true;
    }
    // Names are dropped except where a descriptor seen so far takes a count from the field, since
    // that count is found by name.
    if (field->name() && !isCountField(field->nameText(), counts)) {
      field->name(nullptr);
      changed = true;
    }
  }
  return changed;
}

bool JCLinker::link() {
  impl_->classes.clear();
  // Only an OIDIndex can be iterated here. With another kind of index the work list stays empty
  // and nothing is linked.
  OIDIndex* index = dynamic_cast<OIDIndex*>(impl_->index);
  if (index) {
    for (JtMetaObjIter it(*index); (*it).valid(); ++it) {
      const JtOIDRef<JtMetaObject> meta = *it;
      JtProtector<JtMetaObject> pin(meta.demand());
      if (!pin.valid()) continue;
      // Trimming precedes linking, so _link() does not look up classes for features that are
      // removed.
      pin->trimUnnecessaryFeatures();
      // A template's descriptors still name parameters, which are not classes to be found; its
      // instances are linked instead.
      if (!pin->isTemplate()) impl_->classes.add(meta);
    }
  }
  _link();
  // Runs after _link(), when descriptors are linked, and covers the instances appended there.
  for (uint32_t i = 0; i < impl_->classes.count(); ++i) {
    const JtOIDRef<JtMetaObject> meta = impl_->classes[i];
    JtProtector<JtMetaObject> pin;
    if (meta.valid() && meta.isInterned()) pin = meta.demand();
    if (!pin.valid() || pin->isTemplate()) continue;
    bool variableSize = false;
    unsigned int alignment = 0;
    const unsigned int size = OIDIndex::instanceMetaSize(meta, variableSize, alignment);
    // Only a class with a fixed, nonzero size gets an "alignment" property.
    if (variableSize || size == 0) continue;
    pin->setProperty("alignment", String(static_cast<int>(alignment)), metaOf(pin));
    pin->consolidate();
    pin->modified(true);
  }
  return true;
}

// Links one class and the instances made on its behalf. False means that no class on the list
// changed, which includes a class that was already linked.
bool JCLinker::link(const JtOIDRef<JtMetaObject>& meta) {
  impl_->classes.clear();
  impl_->classes.add(meta);
  return _link() > 0;
}
