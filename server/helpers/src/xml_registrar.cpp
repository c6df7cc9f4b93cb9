/*
 * Maps type names to the handlers that read and write those types. Handlers add themselves from
 * their constructors, and lookup by class type goes through the type name.
 */
#include "jserverhelpers/xml_registrar.h"

#include "jserverhelpers/object_locator.h"
#include "jserverhelpers/xml_handler.h"
#include "jutils/avl_tree.h"

namespace JServerHelpers {

class JXmlRegistrarImpl : public JXmlRegistrar {
 public:
  void registerHandler(JXmlObjectHandler* handler) override {
    if (!handler) return;
    const Utils::String name = handler->typeName();
    if (JXmlObjectHandler** filed = handlers_.find(name)) {
      *filed = handler;
    } else {
      handlers_.insert(name, handler);
    }
  }

  JXmlObjectHandler* handlerForClassType(unsigned int classType) override {
    const Utils::String name = ObjectLocator::instance()->typeNameOfClassType(classType);
    return name.size() ? handlerForTypeName(name) : nullptr;
  }

  JXmlObjectHandler* handlerForTypeName(const char* typeName) override {
    if (!typeName) return nullptr;
    JXmlObjectHandler** filed = handlers_.find(Utils::String(typeName));
    return filed ? *filed : nullptr;
  }

 private:
  // The pointers are not owned here, so a handler must live as long as it can be looked up.
  Utils::AVLTree<Utils::String, JXmlObjectHandler*> handlers_;
};

JXmlRegistrar* JXmlRegistrar::instance() {
  // Built on the first call, so a handler can register from its constructor at any time.
  static JXmlRegistrarImpl registrar;
  return &registrar;
}

}  // namespace JServerHelpers
