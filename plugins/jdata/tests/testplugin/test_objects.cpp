/*
 * Constructing one static builder hooks meshes into the editor: its base constructor registers it
 * with the plug-in manager, and from then on it hands out tree rows, snapshots and new meshes for
 * that class. A row keeps no list of children but looks up the builder of its object whenever it
 * fills. Snapshots record names and a database instead of objects, so they can find, destroy or
 * make an object again after the one they read has gone. The class type given to the builder is
 * passed on to its snapshots and decides what they make and look for.
 */
#include "test_objects.h"

#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jserver/concept.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"

namespace JDataTestPlugin {

namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// Gives an empty name for an object that is invalid, is not persistent or has no valid concept;
// objectOfConcept turns that empty name back into an empty object, so the two work as a pair.
QString conceptNameOf(const J::Object& object) {
  const J::Concept concept(object);
  return object.valid() && object.isPersistent() && concept.valid() ? textOf(concept.name()) : QString();
}

J::Object objectOfConcept(const QString& name) {
  // An empty name means nothing was recorded, so it skips the concept lookup and gives an empty
  // object.
  return name.isEmpty() ? J::Object() : J::Concept(name.toUtf8().constData()).object();
}

void registerBuilder(JEditor::Builder* builder) {
  // Without a manager or a plug-in manager the builder stays unregistered and no error is raised,
  // so both must exist before a builder is constructed.
  if (JEditor::Manager* manager = JEditor::Manager::instance()) {
    if (Utils::Ref<JEditor::PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(builder);
  }
}

class WithDialog : public JEditor::JOIBProperties {
 public:
  explicit WithDialog(const char* label) : label_(QString::fromUtf8(label)) {}
  JEditor::JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                             bool readOnly) override {
    return new JEditor::JPropsDlg(object, readOnly, label_, nullptr, parent, "TestPropDlg", modal, {});
  }

 private:
  QString label_;
};

// Meshes are geometries that plain instances show, made empty under the name the user confirms, and their
// properties open once they are made.
class MeshBuilder : public TestBuilder,
                    public WithDialog,
                    public JEditor::JOIBCreateObject,
                    public JEditor::JOIBGeom {
 public:
  // The two flags make meshes an asset class whose rows do not open.
  MeshBuilder() : TestBuilder("JtMesh", "Mesh", J::Mesh::classType(), true, false), WithDialog("Mesh") {}
  QString pluralLabel() override { return QStringLiteral("Meshes"); }
  bool showPropertiesOnCreate() override { return true; }
  J::Object createObject(const J::Object&, const J::Object& parent) override {
    QString name;
    J::Database database;
    // Fills in the name and database that the next line needs; when it returns false, an empty
    // object goes back and no mesh is made.
    if (!JEditor::GetObjectPreRequisites(this, parent, name, database)) return {};
    return J::Mesh::create(name.toUtf8().constData(), database);
  }
  bool canBeInstancedBy(unsigned int instanceClassType) override {
    // An exact match of the class number, so an instance class with a number of its own is
    // refused.
    return instanceClassType == J::Instance::classType();
  }
};

// Its construction, during static initialisation, is what registers the mesh class; nothing else
// here refers to it.
MeshBuilder theMeshBuilder;

}  // namespace

TestItem::TestItem(const J::Concept& concept, bool expandable) : JObjectItemImpl(concept), expandable_(expandable) {}

void TestItem::populate() {
  // Looked up by object on every fill, so one item class serves whatever builder owns the object;
  // without a helper or a builder the row stays unfilled.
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
    // Kept as a fallback: a group without a concept name leaves parent_ empty, and parentGroup
    // then goes through the zone.
    zone_ = conceptNameOf(instance.group().zone());
    geom_ = conceptNameOf(instance.geom());
  }
}

bool TestData::write(const J::Object& object, bool copy) {
  // With copy set this returns before the rename, so copy() changes only the snapshot and leaves
  // the target's name alone. An unchanged name also counts as nothing written.
  if (!object.valid() || copy || textOf(object.name()) == name_) return false;
  // A result with its top bit set counts as failure, and nameChanged is then not sent. The copy
  // gives a handle that is not const.
  if (J::Object(object).rename(name_.toUtf8().constData()) & 0x80000000u) return false;
  emit nameChanged(object);
  return true;
}

bool TestData::equals(const JEditor::JObjectData& other) const {
  // The cast gives null for a snapshot of another type, which makes the two unequal. Zone and
  // geometry are recorded for create() but not compared.
  const auto* same = dynamic_cast<const TestData*>(&other);
  return same && same->name_ == name_ && same->parent_ == parent_;
}

void TestData::copy(const J::Object& source, const J::Object& target) {
  read(source, true);
  write(target, true);
}

J::Object TestData::create() {
  const QByteArray name = name_.toUtf8();
  // A mesh needs only its name and database; any other class type is made as an instance from the
  // recorded geometry and group names, looked up now and not at the time of reading.
  if (classType_ == J::Mesh::classType()) return J::Mesh::create(name.constData(), database_);
  return J::Instance::create(name.constData(), J::Geom::cast(objectOfConcept(geom_)), parentGroup(), database_);
}

// The recorded group, or the zone's unnamed root for an instance that lay directly below it.
J::Group TestData::parentGroup() const {
  const J::Group parent = J::Group::cast(objectOfConcept(parent_));
  return parent.valid() ? parent : J::Zone::cast(objectOfConcept(zone_)).root();
}

// Searches by the recorded name within the class, so it finds whichever object bears that name
// now, and destroy() acts on that one.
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
  // Done in the body, once the members are initialised, so name(), label() and classType() already
  // give their final values if the registration asks for them.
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
