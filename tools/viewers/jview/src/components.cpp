/*
 * Registers the viewer's component classes as singletons with the factory manager and looks up the
 * log category that its messages use. Each registration also arranges its own withdrawal at
 * program exit, while the explicit withdrawal can be called earlier.
 */
#include "jview/components.h"

#include <cstdlib>

#include "jcom/class_factory_base.h"
#include "jcom/factory_manager.h"
#include "jutils/log.h"
#include "jview/animation_manager_impl.h"
#include "jview/navigator_impl.h"
#include "jview/screen_manager_impl.h"

namespace JServerHelpers {

namespace {

// Stays -1 until the components are registered, so that is what a log line printed earlier gets as
// its category.
int theApplicationCategory = -1;

template <class Component>
void withdraw() {
  Com::FactoryManager::removeClassFactory(Component::clsid);
}

// The factory goes to the factory manager, which keeps it; the exit function takes it back.
template <class Component>
void registerSingleton() {
  Com::ClassFactory* factory = new Com::SingletonClassFactory<Component>;
  Com::FactoryManager::addClassFactory(Component::clsid, factory);
  factory->release();
  // An exit function takes no arguments, so the class travels as the template argument. Exit
  // functions run last registered first, which matches the order of the explicit withdrawal.
  std::atexit(withdraw<Component>);
}

}  // namespace

void registerViewerComponents() {
  registerSingleton<AnimationManagerImpl>();
  registerSingleton<ScreenManagerImpl>();
  registerSingleton<NavigatorImpl>();
  theApplicationCategory = Utils::Log::theLog()->getCategory("application");
}

void withdrawViewerComponents() {
  withdraw<NavigatorImpl>();
  withdraw<ScreenManagerImpl>();
  withdraw<AnimationManagerImpl>();
}

int applicationLogCategory() { return theApplicationCategory; }

}  // namespace JServerHelpers
