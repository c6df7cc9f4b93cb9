/*
 * Gives object item builders and their optional interfaces neutral default behaviour, and looks
 * builders up by class name. Most defaults return null, false or an empty value, so a builder need
 * supply only what it supports. Interfaces such as JOIBGeom and JOIBMaxScript are detected on a
 * builder with dynamic_cast.
 */
#include "jejwidgets/j_object_item_builder.h"

#include "jejwidgets/j_object_data.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "jewidgets/markup.h"
#include "registry.h"

namespace JEditor {

JObjectItemBuilder::JObjectItemBuilder() = default;
JObjectItemBuilder::~JObjectItemBuilder() = default;

QString JObjectItemBuilder::type() { return QString::fromUtf8(TypeKey::kObjectItem); }

Utils::Ref<TreeItem> JObjectItemBuilder::createItem(const J::Concept&) { return {}; }
Utils::Ref<TreeItem> JObjectItemBuilder::createConceptItem(const J::Object&) { return {}; }
// Appends a plain s, so Light gives Lights; a label with an irregular plural needs its own
// version.
QString JObjectItemBuilder::pluralLabel() { return label() + QLatin1Char('s'); }
const QPixmap* JObjectItemBuilder::pixmap() { return nullptr; }
bool JObjectItemBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> JObjectItemBuilder::createData() { return {}; }
Utils::Vector<J::Concept> JObjectItemBuilder::children(const J::Object&) { return {}; }
QString JObjectItemBuilder::detailText(const J::Object&) { return {}; }

JObjectItemBuilder* JObjectItemBuilder::find(const QString& className) {
  return findBuilder<JObjectItemBuilder>(TypeKey::kObjectItem, className);
}

// Callers must be ready for null, which is the answer when the object has no class name.
JObjectItemBuilder* JObjectItemBuilder::forObject(const J::Object& object) {
  const QString className = objToClassCon(object);
  return className.isEmpty() ? nullptr : find(className);
}

JOIBProperties::JOIBProperties() = default;
JOIBProperties::~JOIBProperties() = default;
// Null tells the caller that there is no properties dialog.
JPropsDlg* JOIBProperties::createPropertiesDialog(const J::Object&, QWidget*, bool, bool) { return nullptr; }

JOIBCreateObject::JOIBCreateObject() = default;
JOIBCreateObject::~JOIBCreateObject() = default;
J::Object JOIBCreateObject::createObject(const J::Object&, const J::Object&) { return {}; }
// By default nothing can be created under any class, which fits the empty object from
// createObject().
bool JOIBCreateObject::canCreateUnder(unsigned int) { return false; }
QString JOIBCreateObject::createPrefix(unsigned int) { return {}; }
bool JOIBCreateObject::showPropertiesOnCreate() { return false; }
// Unlike creation, destruction is allowed by default; a builder that has to refuse needs its own
// version that returns false and gives the reason.
bool JOIBCreateObject::canDestroy(const J::Object&, Utils::Vector<J::Object>&, QString&) { return true; }
void JOIBCreateObject::prepareDestroy(const J::Object&) {}

JOIBMaxScript::JOIBMaxScript() = default;
JOIBMaxScript::~JOIBMaxScript() = default;

JOIBCreateAtPickPoint::JOIBCreateAtPickPoint() = default;
JOIBCreateAtPickPoint::~JOIBCreateAtPickPoint() = default;
QString JOIBCreateAtPickPoint::pickPointPrefix() { return {}; }

JOIBGeom::JOIBGeom() = default;
JOIBGeom::~JOIBGeom() = default;

JOIBCustomWarehouse::JOIBCustomWarehouse() = default;
JOIBCustomWarehouse::~JOIBCustomWarehouse() = default;

JOIBCloneAsset::JOIBCloneAsset() = default;
JOIBCloneAsset::~JOIBCloneAsset() = default;

}  // namespace JEditor
