// The class linker: prepares the class descriptions of one object index for use. It makes the template
// instances that fields and parents name, names the classes of fields by their meta OIDs (typelinked
// fields), drops what layouts do not need and records each class's alignment.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jkstore/streamable.h"
#include "jutils/kernel_string.h"

class JCLoader;
class JtMetaObject;
class OIDIndexable;

// One pair of the template map: a template parameter written as a class descriptor ('LT;') and the argument
// that replaces it.
class JKSTORE_API JCTemplateRec : public JtStreamable {
 public:
  JCTemplateRec();
  JCTemplateRec(const String& label, const String& argument);
  JCTemplateRec(const JCTemplateRec& other) = default;
  JCTemplateRec& operator=(const JCTemplateRec& other) = default;
  ~JCTemplateRec() override;

  // Records compare by their labels.
  bool operator==(const JCTemplateRec& other) const { return typeLabel == other.typeLabel; }
  bool operator<=(const JCTemplateRec& other) const { return typeLabel.compare(other.typeLabel) <= 0; }

  String typeLabel;
  String type;
};

class JKSTORE_API JCLinker {
 public:
  static constexpr unsigned int kFailure = 0x80000000u;

  // No index, no loader.
  JCLinker();
  explicit JCLinker(OIDIndexable& index);
  // Copies the classes to link, the template map, the index and the loader.
  JCLinker(const JCLinker& other);
  JCLinker& operator=(const JCLinker& other);
  ~JCLinker();

  // The type name of a descriptor: 'I' gives "int", '*I' "int*", '@LFoo;' "JtOIDRef<Foo>", 'LVec<LFoo;,I>;'
  // "Vec<Foo,int>", 'LFlag<Ltrue;>;' "Flag<1>"; digits stay as they are. An unknown code logs
  // "trueClassName, unknown type %c" and gives the empty text, and so does a template argument with one.
  static String trueClassName(const String& descriptor);

  // Replaces every class token of the text ('L' up to its ';', or up to a '<') that is a label of the
  // template map by its argument. False when the map is empty or the text holds no 'L'; otherwise the text
  // is rewritten and the result is true.
  bool expandTemplates(String& text);
  // The same over the parent names of a class; a new super name is set when any parent held a class.
  void expandParentTemplates(JtMetaObject* meta);

  // The index's class of that name, else what the loader, when one is set, loads under it.
  JtOIDRef<JtMetaObject> findClassByName(const char* name);

  // Fills the template map from the template's "signature" ('<' parameters '>') and the arguments of the
  // instance name. 0, or 0x80000000 with an error logged; a failure leaves the map partly filled.
  unsigned int createTemplateMap(const JtOIDRef<JtMetaObject>& templateClass, const String& instanceName);
  // Parameters are separated by ',' outside '<' '>'. 'class T' is the label 'LT;'; a default follows an
  // '=' ('class T=LFoo;' and 'LT;=LFoo;' both give the label 'LT;' and the default 'LFoo;') and, with the
  // template parameters entered before it expanded, stands in for a missing argument.
  unsigned int createTemplateMap(const String& parameters, const String& instanceName);
  // Makes an instance of the template with the arguments of the template map: the parents, fields and
  // methods expanded, named `instanceName`, without "signature", consolidated and interned into the index.
  JtOIDRef<JtMetaObject> cloneTemplate(const JtOIDRef<JtMetaObject>& templateClass, const String& instanceName);

  // Trims every class description of the index, links those that are not templates and records the
  // alignment of each of fixed size. True.
  bool link();
  // Links one class and the template instances that it pulls in; true when any class was changed.
  bool link(const JtOIDRef<JtMetaObject>& meta);

  OIDIndexable* mIndex() const;
  void mIndex(OIDIndexable* index);
  JCLoader* loader() const;
  void loader(JCLoader* loader);

 protected:
  void init();
  // The class of the first class name of a field descriptor ('L' name ';', counts in parentheses stepped
  // over); a template instance made for it sets `created`. Null, with a warning, when it cannot be had.
  JtOIDRef<JtMetaObject> findClass(const char* descriptor, bool& created);
  // Finds the class of each parent; instances made on the way join the classes to link.
  void linkParentTemplates(const JtOIDRef<JtMetaObject>& meta);
  // Links the classes to link in order (the list grows with the instances made); the number changed.
  unsigned int _link();

 private:
  struct Impl;
  // Links the fields of one class; whether it changed.
  bool linkFields(JtMetaObject* meta);
  // The instance of a template named by `name` ('Box<LFoo;>'); null, with a warning, without the template.
  JtOIDRef<JtMetaObject> instantiate(const String& name, bool& created);

  Impl* impl_;
};
