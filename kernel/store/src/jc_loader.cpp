/*
 * Supplies class meta objects that are not indexed yet, either by reading '<name>.class' or, for a
 * name with '<', by cloning a template through a temporary JCLinker. Loading an instance resolves
 * the template and the argument classes through findClass(), which asks the index and falls back
 * to loadClass(), so nested instances are built from the inside out.
 */
#include "jkstore/jc_loader.h"

#include <string.h>

#include "jkstore/jc_linker.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/store_state.h"
#include "jkwheels/ra_media.h"
#include "jutils/log.h"
#include "template_text.h"

using Utils::Log;
using Utils::MessageClass;

#define JCL_INFO(...) Log::theLog()->print(MessageClass::Info, "database", -1, __FILE__, __LINE__, __VA_ARGS__)
#define JCL_WARNING(...) Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, __VA_ARGS__)

namespace {

bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

// Class names come from stored volumes: a name that could name a file outside the current folder, or cut
// the ".class" off at a null character, is no class file name.
bool isClassFileName(const String& name) {
  // strlen() stops at a null character while size() counts past it: 'A', null, 'B' gives 1 against
  // 3.
  return strlen(name) == name.size() && name.indexChar("/\\:$") == Utils::kNotFound &&
         name.index("..") == Utils::kNotFound;
}

}  // namespace

JCLoader::JCLoader(OIDIndexable* index) : index_(index) {}

JtOIDRef<JtMetaObject> JCLoader::findClass(const String& name) {
  if (index_) {
    const JtOIDRef<JtMetaObject> found = index_->findClassByName(name);
    if (found.valid()) return found;
  }
  return loadClass(name);
}

// Does not ask the index, so a caller that wants an existing class must look there beforehand, as
// findClass() does.
JtOIDRef<JtMetaObject> JCLoader::loadClass(const String& name) {
  return name.index('<') == Utils::kNotFound ? loadClassFile(name) : loadInstance(name);
}

JtOIDRef<JtMetaObject> JCLoader::loadClassFile(const String& name) {
  if (!isClassFileName(name)) {
    JCL_WARNING("JCLoader, refused class file name %s", static_cast<const char*>(name));
    return JtOIDRef<JtMetaObject>();
  }
  const String fileName = name + ".class";
  RAMedia media(fileName);
  if (!media.exists()) {
    JCL_WARNING("Can't find %s", static_cast<const char*>(fileName));
    return JtOIDRef<JtMetaObject>();
  }
  JtMetaObject* meta = new JtMetaObject;
  const JtOIDRef<JtMetaObject> loaded = meta->self();
  const unsigned int read = meta->readClass(media);
  media.close();
  if (failed(read)) {
    JCL_WARNING("Failed to import %s", static_cast<const char*>(fileName));
    return JtOIDRef<JtMetaObject>();
  }
  // File classes are interned in the global store state, whereas instances go to index_ through
  // the linker.
  if (JtStoreState::theStoreState().intern(loaded, JtMetaObject::classKnownMeta(), nullptr, false)) {
    JCL_INFO("Imported %s", static_cast<const char*>(fileName));
  } else {
    JCL_WARNING("Failed to import %s", static_cast<const char*>(fileName));
  }
  return loaded;
}

JtOIDRef<JtMetaObject> JCLoader::loadInstance(const String& name) {
  const String templateName(name(0, name.index('<')));
  const JtOIDRef<JtMetaObject> templateClass = findClass(templateName);
  if (!templateClass.valid()) {
    JCL_WARNING("JCLoader, Cannot locate class %s", static_cast<const char*>(templateName));
    return JtOIDRef<JtMetaObject>();
  }
  // The argument classes come first: the instance's layout, and with it its meta OID, is computed from them
  // when it is interned.
  unsigned int at = TemplateText::argumentsStart(name);
  for (String argument = TemplateText::nextArgument(name, at); argument.size() > 0;
       argument = TemplateText::nextArgument(name, at)) {
    // Strips the 'L' and the closing ';', so 'LList<LFoo;>;' asks for 'List<LFoo;>' and recurses.
    // Base types and pointers are passed over. The result is not checked: a missing argument class
    // does not stop the instance.
    if (argument[0] == 'L' && argument.size() >= 2) findClass(String(argument(1, argument.size() - 2)));
  }
  JCLinker linker;
  // The linker gets no loader, as filling the map and cloning look up no classes. With a null
  // index_ the instance is returned without being interned.
  linker.mIndex(index_);
  if (failed(linker.createTemplateMap(templateClass, name))) return JtOIDRef<JtMetaObject>();
  return linker.cloneTemplate(templateClass, name);
}
