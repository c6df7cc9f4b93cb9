/*
 * Builds the small scene that the camera tests share and stands in for the tools around the camera
 * selection. SetUp() fills a new database with two zones, a block and three cameras, registers the
 * fakes, and then creates and initialises the tool. During a test the tool asks the fake data tool
 * for new objects, which are made in the reference's database and announced like real ones.
 * TearDown() goes the other way round: the tool lets go first, then the fakes and object handles,
 * and the database last.
 */
#include "camera_test_support.h"

#include "camera/camera_select_builder.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"

namespace CoreTest {

namespace {

using Vec3 = Maths::Vec3<float>;

// One triangle spanning the box from `low` to `high`.
J::Mesh blockMesh(const J::Database& database, const Vec3& low, const Vec3& high) {
  const J::Shader stone = J::Shader::create("Stone", J::TextureEffect(), database);
  J::Mesh mesh = J::Mesh::create("Block", database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  const Vec3 up(0.0f, 1.0f, 0.0f);
  const unsigned int a = wedges.add(vertices.add(low), 0xffffffffu, up, {0.0f, 0.0f});
  // The first and last corners alone fix the bounds of the box. This third point lies on the box
  // as well and keeps the triangle from collapsing into a line.
  const unsigned int b = wedges.add(vertices.add({high.x, low.y, high.z}), 0xffffffffu, up, {0.0f, 0.0f});
  const unsigned int c = wedges.add(vertices.add(high), 0xffffffffu, up, {0.0f, 0.0f});
  mesh.triangles().add(a, b, c, stone);
  return mesh;
}

}  // namespace

J::Object CameraJData::createObject(const QString& className, const J::Object& reference,
                                    const J::Object& templateObject, QWidget*, bool) {
  // Recorded before the refusal is checked, so a test can also see the requests that were turned
  // down.
  creations.push_back({className, reference, templateObject});
  if (refuse) return {};
  const J::Database database = reference.database();
  J::Object made;
  if (className == QLatin1String("JtMover")) made = J::Group::create("copyGroup", database);
  if (className == QLatin1String("JtCameraInstance")) {
    made = J::Camera::create("copy", J::Group::cast(templateObject), database);
  }
  // An unknown class name leaves `made` invalid, and then nothing is announced.
  if (made.valid()) objectCreated(made);
  return made;
}

void CameraScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
  if (IsSkipped()) return;
  database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database_.valid());
  hall_ = J::Zone::create("hall", database_);
  cellar_ = J::Zone::create("cellar", database_);
  ASSERT_TRUE(hall_.valid() && cellar_.valid());
  J::Instance::create("block", blockMesh(database_, Vec3(2.0f, 0.0f, -4.0f), Vec3(6.0f, 2.0f, 6.0f)), hall_.root(),
                      database_);
  door_ = placeCamera("door", hall_.root(), Vec3(1.0f, 2.0f, 3.0f));
  window_ = placeCamera("window", hall_.root(), Vec3(5.0f, 0.0f, 0.0f));
  stairs_ = placeCamera("stairs", cellar_.root(), Vec3(0.0f, 1.0f, 0.0f));
  ASSERT_TRUE(door_.valid() && window_.valid() && stairs_.valid());

  // The fakes have to be in place before the tool is created and initialised, so that it finds
  // them and not the real tools.
  front_.frontPlugins().fakeTools[QString::fromUtf8(JEditor::JData::kToolKey)] = data_;
  front_.frontPlugins().fakeTools[QString::fromUtf8(JEditor::VisManager::kToolKey)] = visualiser_;
  front_.historyManager()->clear();
  tool_ = new JEditor::CameraSelectImpl(JEditor::cameraSelectInfo());
  // Initialising runs in two passes, 0 before 1, and the toolbar is expected after the second.
  tool_->initialise(0);
  tool_->initialise(1);
  ASSERT_NE(tool_->toolBar(), nullptr);
}

void CameraScene::TearDown() {
  // The tool is null if SetUp() stopped early. Otherwise it drops its cameras while the database
  // is still open.
  if (tool_) tool_->clear();
  tool_ = nullptr;
  front_.historyManager()->clear();
  front_.frontPlugins().fakeTools.clear();
  door_ = window_ = stairs_ = J::Camera();
  hall_ = cellar_ = J::Zone();
  database_ = J::Database();
  Editor::TearDown();
}

J::Camera CameraScene::placeCamera(const char* name, const J::Group& parent, const Maths::Vec3<float>& position) {
  // Each camera gets a group of its own, such as "doorGroup" for "door", so moving one camera
  // leaves the others where they are.
  J::Group group = J::Group::create((std::string(name) + "Group").c_str(), parent, database_);
  group.setPosition(position);
  return J::Camera::create(name, group, database_);
}

// Matches the object name or the visible text, and gives null when neither fits.
QAction* CameraScene::action(const QString& nameOrText) const {
  for (QAction* entry : tool_->toolBar()->actions()) {
    if (entry->objectName() == nameOrText || entry->text() == nameOrText) return entry;
  }
  return nullptr;
}

}  // namespace CoreTest
