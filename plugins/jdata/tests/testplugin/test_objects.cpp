#include "test_objects.h"

#include <QtGui/QColor>

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jserver/concept.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/object_iterator.h"
#include "jserver/texture.h"
#include "jserver/zone.h"

namespace JDataTestPlugin {

namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

QString conceptNameOf(const J::Object& object) {
  const J::Concept concept(object);
  return object.valid() && object.isPersistent() && concept.valid() ? textOf(concept.name()) : QString();
}

J::Object objectOfConcept(const QString& name) {
  return name.isEmpty() ? J::Object() : J::Concept(name.toUtf8().constData()).object();
}

void registerBuilder(JEditor::Builder* builder) {
  if (JEditor::Manager* manager = JEditor::Manager::instance()) {
    if (Utils::Ref<JEditor::PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(builder);
  }
}

// The textures' own node of the assets, which lists nothing.
class WarehouseItem : public JEditor::TreeItem {
 public:
  QString text() override { return QStringLiteral("Texture warehouse"); }
  QString typeText() override { return {}; }
  QString columnText(int) override { return {}; }
  QString toolTip() override { return {}; }
  QPixmap* pixmap() override { return nullptr; }
  QColor textColour() override { return QColor(Qt::black); }
  void populate() override {}
  bool allowOpen(bool) override { return true; }
  bool rebuildOnOpen() override { return false; }
  bool expandable() override { return false; }
  void setNode(QTreeWidgetItem* node) override { node_ = node; }
  QTreeWidgetItem* node() override { return node_; }
  void returnPressed() override {}
  Utils::Ref<JEditor::RefHolder> contextMenu(QMenu*) override { return {}; }
  bool readOnly() override { return false; }

 private:
  QTreeWidgetItem* node_ = nullptr;
};

class TextureBuilder : public TestBuilder, public JEditor::JOIBCustomWarehouse {
 public:
  TextureBuilder() : TestBuilder("JtTexture", "Texture", J::Texture::classType(), true, false) {}
  Utils::Ref<JEditor::TreeItem> createWarehouse() override {
    return Utils::Ref<JEditor::TreeItem>(new WarehouseItem);
  }
};

TextureBuilder theTextureBuilder;

}  // namespace

TestItem::TestItem(const J::Concept& concept, bool expandable) : JObjectItemImpl(concept), expandable_(expandable) {}

void TestItem::populate() {
  JEditor::JObjectItemBuilder* builder = JEditor::JObjectItemBuilder::forObject(object());
  if (helper() && builder) helper()->populate(builder->children(object()));
}

bool TestItem::expandable() { return expandable_; }

void TestItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

TestData::TestData(unsigned int classType) : classType_(classType) {}
TestData::~TestData() = default;

void TestData::read(const J::Object& object, bool) {
  name_ = textOf(object.name());
  database_ = J::Database::find(object);
  const J::Instance instance = J::Instance::cast(object);
  if (instance.valid()) {
    parent_ = conceptNameOf(instance.group());
    zone_ = conceptNameOf(instance.group().zone());
    geom_ = conceptNameOf(instance.geom());
  }
}

bool TestData::write(const J::Object& object, bool copy) {
  if (!object.valid() || copy || textOf(object.name()) == name_) return false;
  if (J::Object(object).rename(name_.toUtf8().constData()) & 0x80000000u) return false;
  emit nameChanged(object);
  return true;
}

bool TestData::equals(const JEditor::JObjectData& other) const {
  const auto* same = dynamic_cast<const TestData*>(&other);
  return same && same->name_ == name_ && same->parent_ == parent_;
}

void TestData::copy(const J::Object& source, const J::Object& target) {
  read(source, true);
  write(target, true);
}

J::Object TestData::create() {
  const QByteArray name = name_.toUtf8();
  return J::Instance::create(name.constData(), J::Geom::cast(objectOfConcept(geom_)), parentGroup(), database_);
}

// The recorded group, or the zone's unnamed root for an instance that lay directly below it.
J::Group TestData::parentGroup() const {
  const J::Group parent = J::Group::cast(objectOfConcept(parent_));
  return parent.valid() ? parent : J::Zone::cast(objectOfConcept(zone_)).root();
}

J::Object TestData::find() { return J::Object::find(name_.toUtf8().constData(), classType_); }

void TestData::destroy() {
  J::Object object = find();
  if (object.valid()) object.destroy();
}

TestBuilder::TestBuilder(const char* className, const char* label, unsigned int classType, bool asset,
                         bool expandable)
    : className_(QString::fromUtf8(className)),
      label_(QString::fromUtf8(label)),
      classType_(classType),
      asset_(asset),
      expandable_(expandable) {
  registerBuilder(this);
}

TestBuilder::~TestBuilder() = default;

QString TestBuilder::name() { return className_; }
QString TestBuilder::label() { return label_; }
unsigned int TestBuilder::classType() { return classType_; }
bool TestBuilder::isAsset() { return asset_; }

Utils::Ref<JEditor::TreeItem> TestBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<JEditor::TreeItem>(new TestItem(concept, expandable_));
}

Utils::Ref<JEditor::TreeItem> TestBuilder::createConceptItem(const J::Object& object) {
  return createItem(J::Concept(object));
}

Utils::Ref<JEditor::JObjectData> TestBuilder::createData() {
  return Utils::Ref<JEditor::JObjectData>(new TestData(classType_));
}

}  // namespace JDataTestPlugin
