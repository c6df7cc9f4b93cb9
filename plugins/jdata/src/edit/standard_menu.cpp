/*
 * Builds the context menu of an object row from two bit masks, one choosing the entries and one
 * disabling them. The object's file and the exporter preference can disable further entries. Each
 * entry carries its own handler, which holds a copy of the object and mostly looks up the tool or
 * its edits when it is chosen, so a tool gone by then makes the choice do nothing.
 */
#include "edit/standard_menu.h"

#include <QtWidgets/QMenu>

#include <functional>

#include "edit/jdata_edits.h"
#include "exporter_pref.h"
#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/service_keys.h"
#include "tree/builders_of.h"

namespace JEditor {

namespace {

QAction* addEntry(QMenu* menu, const QString& text, bool enabled, std::function<void()> run) {
  QAction* action = menu->addAction(text);
  action->setEnabled(enabled);
  // The action is also the connection's context, so the handler goes away together with the
  // action.
  QObject::connect(action, &QAction::triggered, action, [run = std::move(run)]() { run(); });
  return action;
}

void addCreationEntries(QMenu* menu, const J::Object& object, bool enabled) {
  const unsigned int classType = object.type();
  for (JObjectItemBuilder* builder : buildersOf<JObjectItemBuilder>(TypeKey::kObjectItem)) {
    auto* creator = dynamic_cast<JOIBCreateObject*>(builder);
    // Builders that create no objects fail the cast and are passed over, as are those that refuse
    // this class as a parent.
    if (!creator || !creator->canCreateUnder(classType)) continue;
    // Copied for the handler, which names the class to the tool instead of holding the builder.
    const QString className = builder->name();
    addEntry(menu, QStringLiteral("Create ") + creator->createPrefix(classType) + builder->label(), enabled,
             [className, object]() {
               if (const Utils::Ref<JData> tool = JData::find())
                 tool->createObject(className, object, J::Object(), nullptr, false);
             });
  }
  for (JChildItemBuilder* builder : buildersOf<JChildItemBuilder>(TypeKey::kChildItem)) {
    if (!builder->acceptsClass(classType)) continue;
    // A child builder that accepts the class but cannot create at the moment still gets its entry,
    // disabled.
    addEntry(menu, QStringLiteral("Create ") + builder->label(), enabled && builder->canCreate(),
             [builder, object]() { builder->createOn(object, 0, 0); });
  }
}

}  // namespace

void addStandardMenuItems(QMenu* menu, const J::Object& object, unsigned int mask, unsigned int disabled) {
  const Utils::Ref<JData> tool = JData::find();
  // Without a running tool the object counts as writable.
  const bool writable = !(tool && tool->isReadOnly(object));
  // The exporters' objects are deleted and moved to another database only when the preferences allow it.
  const bool removable = writable && (ExporterPref::instance()->allowDelete() || !madeByExporter(object));
  // With mask 5 and disabled 4, for example, the menu gets "Properties", the separator, a disabled
  // "Delete" and "Relocate".
  if (mask & JObjectHelper::kProperties) {
    addEntry(menu, QObject::tr("Properties"), !(disabled & JObjectHelper::kProperties), [object]() {
      if (const Utils::Ref<JData> found = JData::find()) found->showProperties(object, nullptr, false);
    });
    menu->addSeparator();
  }
  if (mask & JObjectHelper::kDelete) {
    addEntry(menu, QObject::tr("Delete"), removable && !(disabled & JObjectHelper::kDelete), [object]() {
      if (const Utils::Ref<JData> found = JData::find()) found->deleteObject(object, 0, JDataEdits::kAskFirst);
    });
  }
  if (mask & JObjectHelper::kDuplicate) {
    // The cast gives null for a missing builder as well as for one that cannot create, so either
    // case disables the entry.
    const bool creates = dynamic_cast<JOIBCreateObject*>(findObjectItemBuilder(object)) != nullptr;
    addEntry(menu, QObject::tr("Duplicate"), writable && creates && !(disabled & JObjectHelper::kDuplicate),
             [object]() {
               if (JDataEdits* edits = JDataEdits::current()) edits->duplicate(object);
             });
  }
  addEntry(menu, QObject::tr("Relocate"), removable && !(disabled & JObjectHelper::kRelocate), [object]() {
    if (JDataEdits* edits = JDataEdits::current()) edits->relocations().relocate(object);
  });
  if (mask & JObjectHelper::kCreate) addCreationEntries(menu, object, writable && !(disabled & JObjectHelper::kCreate));
}

}  // namespace JEditor
