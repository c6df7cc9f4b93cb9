#include "jejwidgets/j_object_item_builder.h"

#include "jemanager/service_keys.h"
#include "jewidgets/markup.h"
#include "registry.h"

namespace JEditor {

JObjectItemBuilder::JObjectItemBuilder() = default;
JObjectItemBuilder::~JObjectItemBuilder() = default;

QString JObjectItemBuilder::type() { return QString::fromUtf8(TypeKey::kObjectItem); }

JObjectItemBuilder* JObjectItemBuilder::find(const QString& className) {
  return findBuilder<JObjectItemBuilder>(TypeKey::kObjectItem, className);
}

JObjectItemBuilder* JObjectItemBuilder::forObject(const J::Object& object) {
  const QString className = objToClassCon(object);
  return className.isEmpty() ? nullptr : find(className);
}

JOIBCreateObject::JOIBCreateObject() = default;
JOIBCreateObject::~JOIBCreateObject() = default;

JOIBProperties::JOIBProperties() = default;
JOIBProperties::~JOIBProperties() = default;

JOIBMaxScript::JOIBMaxScript() = default;
JOIBMaxScript::~JOIBMaxScript() = default;

}  // namespace JEditor
