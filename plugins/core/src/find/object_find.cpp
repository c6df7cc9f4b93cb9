/*
 * Searches the engine's objects of one class by name and leads the user to the result. run()
 * collects the matches through matching(), then reports none, goes straight to a single one, or
 * asks with a dialog; the last two end in locate(), which passes the object to the scene-data
 * tool.
 */
#include "find/object_find.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <algorithm>
#include <utility>

#include "find/find_options_dlg_impl.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/object_iterator.h"

namespace JEditor {

void ObjectFind::fillClassCombo(QComboBox& combo) {
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return;
  QList<std::pair<QString, unsigned int>> classes;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kObjectItem));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    // Entries of another builder type give null here and are skipped.
    if (auto* builder = dynamic_cast<JObjectItemBuilder*>(builders[index])) {
      classes.append({builder->label(), builder->classType()});
    }
  }
  std::stable_sort(classes.begin(), classes.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  for (const auto& entry : std::as_const(classes)) combo.addItem(entry.first, entry.second);
}

QString ObjectFind::nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QList<J::Object> ObjectFind::matching(unsigned int classType, const QString& pattern) {
  // The converted expression is anchored at both ends, so the whole name has to match: "cam" finds
  // "Cam" but not "Camera1", while "cam*" finds both. An empty pattern matches only objects with
  // an empty name.
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  QList<std::pair<QString, J::Object>> found;
  for (J::ObjectIterator objects = J::ObjectIterator::create(classType); objects.valid(); objects.next()) {
    const J::Object object = objects.current();
    const QString name = nameOf(object);
    if (expression.match(name).hasMatch()) found.append({name, object});
  }
  // Unlike the match, this order is case-sensitive: "Zebra" comes before "apple". Objects with
  // equal names keep the order in which the iterator gave them.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  QList<J::Object> objects;
  for (const auto& entry : std::as_const(found)) objects.append(entry.second);
  return objects;
}

void ObjectFind::run(unsigned int classType, const QString& label, const QString& pattern, QWidget* parent) {
  const QList<J::Object> objects = matching(classType, pattern);
  if (objects.isEmpty()) {
    Prompter::Message message;
    message.parent = parent;
    message.caption = QObject::tr("Find");
    // Both values go in with one arg() call, so a pattern that itself contains "%1" is shown as
    // typed and not replaced in a second pass.
    message.text = QObject::tr("No %1 has a name that matches '%2'.").arg(label, pattern);
    Prompter::current().message(message);
    return;
  }
  if (objects.size() == 1) {
    locate(objects.first());
    return;
  }
  FindOptionsDlgImpl dialog(parent, classType, pattern, objects);
  // Cancelling the dialog leaves the tree as it was.
  if (Prompter::current().runForm(dialog) == QDialog::Accepted) locate(dialog.chosen());
}

void ObjectFind::locate(const J::Object& object) {
  const Utils::Ref<JData> data = JData::find();
  if (!data) return;
  // An object that casts to neither a group nor an instance is ignored without a message.
  if (const J::Group group = J::Group::cast(object); group.valid()) {
    data->locateGroup(group);
  } else if (const J::Instance instance = J::Instance::cast(object); instance.valid()) {
    data->locateInstance(instance);
  }
}

}  // namespace JEditor
