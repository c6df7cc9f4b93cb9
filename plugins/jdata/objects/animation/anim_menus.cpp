/*
 * Tests whether an object has an animation and, if so, adds entries that play it. Each test runs
 * under a BusyMark in a block of its own, so the mark is gone before the menu is changed, and a
 * failed test returns null with the menu untouched. Otherwise a context is created, given to a
 * holder and connected to the entries. Qt drops those connections when the context dies, so the
 * caller must keep the holder while the menu is in use.
 */
#include "animation/anim_menus.h"

#include <QtWidgets/QMenu>

#include "animation/anim_menu_contexts.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jewidgets/markup.h"

namespace JEditor {

namespace {

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// The submenu's three entries, served by the context.
template <class Context>
void addPlaySubmenu(QMenu* menu, const QString& text, Context* context) {
  // Separates from earlier entries only, so a menu never starts with a separator.
  if (!menu->isEmpty()) menu->addSeparator();
  // Being a child of the menu, the submenu is deleted with it.
  auto* submenu = new QMenu(text, menu);
  menu->addMenu(submenu);
  QObject::connect(submenu->addAction(QStringLiteral("Play")), &QAction::triggered, context,
                   &Context::onPlayGeometryAnim);
  QObject::connect(submenu->addAction(QStringLiteral("Play backwards")), &QAction::triggered, context,
                   &Context::onPlayGeometryAnimBackwards);
  QObject::connect(submenu->addAction(QStringLiteral("Advanced...")), &QAction::triggered, context,
                   &Context::onAnimateGeometry);
}

}  // namespace

Utils::Ref<RefHolder> addGeometryMenu(const J::Group& group, QMenu* menu) {
  J::Group heart;
  {
    BusyMark busy;
    if (heavyObject(group)) heart = JAnimHelpers2::animHeart(group);
  }
  if (!heart.valid()) return Utils::Ref<RefHolder>();
  auto* context = new AnimMenuGeomContext(heart);
  const Utils::Ref<RefHolder> holder = RefHolder::create(context);
  // The title names the heart, not the group clicked: for a group "Arm" below a heart "Robot" it
  // reads "Animate Geometry Robot".
  addPlaySubmenu(menu, QStringLiteral("Animate Geometry %1").arg(nameOf(heart)), context);
  return holder;
}

Utils::Ref<RefHolder> addClusterMenu(const J::ClusterInstance& cluster, QMenu* menu) {
  bool animated = false;
  {
    BusyMark busy;
    animated = JAnimHelpers2::animatedCluster(cluster);
  }
  if (!animated) return Utils::Ref<RefHolder>();
  auto* context = new AnimMenuClusterContext(cluster);
  const Utils::Ref<RefHolder> holder = RefHolder::create(context);
  addPlaySubmenu(menu, QStringLiteral("Animate Cluster %1").arg(nameOf(cluster)), context);
  return holder;
}

Utils::Ref<RefHolder> addShaderMenu(const J::Instance& instance, const J::Shader& shader, QMenu* menu) {
  bool animated = false;
  {
    BusyMark busy;
    // The order matters: the texture test is reached only when both the instance and the shader
    // are stored objects.
    animated = heavyObject(instance) && heavyObject(shader) && JAnimHelpers2::animatedTexture(shader);
  }
  if (!animated) return Utils::Ref<RefHolder>();
  auto* context = new AnimMenuShaderContext(shader, instance);
  const Utils::Ref<RefHolder> holder = RefHolder::create(context);
  if (!menu->isEmpty()) menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("Animate Shader %1 diffuse texture").arg(nameOf(shader))),
                   &QAction::triggered, context, &AnimMenuShaderContext::onAnimateShader);
  return holder;
}

Utils::Ref<RefHolder> addObjectAnimMenu(const J::Object& object, QMenu* menu) {
  const unsigned int type = object.type();
  // Types are compared for equality, so an object of another class gets no entries even if it is
  // related to one of these two.
  if (object.valid() && type == J::Group::classType()) return addGeometryMenu(J::Group::cast(object), menu);
  if (object.valid() && type == J::ClusterInstance::classType()) {
    return addClusterMenu(J::ClusterInstance::cast(object), menu);
  }
  return Utils::Ref<RefHolder>();
}

}  // namespace JEditor
