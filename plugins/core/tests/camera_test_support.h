// What the camera selection tests share: the editor started with a database of two zones and three cameras
// ("hall" with "door" and "window", "cellar" with "stairs" alone), a block of geometry in the hall, a fake
// scene-data tool that can make the movers and cameras of a duplicate, and a camera selection tool of the
// test's own with its controls in the main window.
#pragma once

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

#include <vector>

#include "camera/camera_select_impl.h"
#include "core_test_support.h"
#include "jdata_fakes.h"
#include "jkit_testing/temporary_folder.h"
#include "jserver/camera.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace CoreTest {

// The scene-data tool of the camera tests: the named creations a duplicate asks for are recorded, made and
// announced, as the scene-data tool announces what it creates.
class CameraJData : public JDataTest::FakeJData {
 public:
  struct Creation {
    QString className;
    J::Object reference;
    J::Object templateObject;
  };

  J::Object createObject(const QString& className, const J::Object& reference, const J::Object& templateObject,
                         QWidget*, bool) override;
  QWidget* showProperties(const QString& className, const J::Object& object, QWidget*, bool) override {
    shownAs.append(className);
    shownObjects.push_back(object);
    return nullptr;
  }

  std::vector<Creation> creations;
  QStringList shownAs;
  std::vector<J::Object> shownObjects;
  // Whether the creations are refused.
  bool refuse = false;
};

class CameraScene : public Editor {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A group under the parent at the position, holding a camera of that name; the group is named after it
  // with "Group" added.
  J::Camera placeCamera(const char* name, const J::Group& parent, const Maths::Vec3<float>& position);
  // The tool's action of that object name or text.
  QAction* action(const QString& nameOrText) const;
  static QString nameOf(const J::Object& object) {
    return QString::fromUtf8(static_cast<const char*>(object.name()));
  }

  JkitTesting::TemporaryFolder folder_;
  J::Database database_;
  J::Zone hall_;
  J::Zone cellar_;
  J::Camera door_;
  J::Camera window_;
  J::Camera stairs_;
  Utils::Ref<CameraJData> data_ = new CameraJData;
  Utils::Ref<JDataTest::FakeVisManager> visualiser_ = new JDataTest::FakeVisManager;
  Utils::Ref<JEditor::CameraSelectImpl> tool_;
};

}  // namespace CoreTest
