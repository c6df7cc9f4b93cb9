// The view's preload over the sample scene, also with an element of its volume damaged on disk so that part
// of the scope cannot be read: the preload ends, says why, and the view ticks on.
#include <QtWidgets/QApplication>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "jkit_testing/log_capture.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "prefs/j_app_pref.h"
#include "screen_test_support.h"

namespace {

using CoreTest::SampleScreen;

int mentionsOf(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

uint32_t wordAt(const std::string& bytes, size_t at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return word;
}

// Flips the last byte of the smallest element of the volume file whose data holds `text` (an object's own
// record rather than an index that lists it among others), so that its CRC no longer matches; false when no
// element holds it. Elements follow the header area, each behind a head of its mark and its whole size.
bool damageElementHolding(const std::string& path, const std::string& text) {
  constexpr size_t kHeaderArea = 1024, kHead = 16;
  constexpr uint32_t kMark = 0xB10B0000u;
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  size_t damaged = 0, damagedSize = 0;
  for (size_t at = kHeaderArea; at + kHead <= bytes.size();) {
    const uint32_t size = wordAt(bytes, at + 4);
    if ((wordAt(bytes, at) & kMark) != kMark || size < kHead || at + size > bytes.size()) return false;
    const bool holds = bytes.substr(at + kHead, size - kHead).find(text) != std::string::npos;
    if (holds && (damagedSize == 0 || size < damagedSize)) {
      damaged = at + size - 1;
      damagedSize = size;
    }
    at += size;
  }
  if (damagedSize == 0) return false;
  bytes[damaged] = static_cast<char>(bytes[damaged] ^ 0x5A);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

class ScenePreload : public SampleScreen {
 protected:
  // The camera shown, the run begun (its loader takes requests), then the scope round the camera made, so
  // that the preload has the scope's cells to load.
  void showCameraWithScope() {
    JEditor::JAppPref::instance().setPreloadScenes(true);
    view()->resize(320, 240);
    view()->setCamera(QStringLiteral("camera"));
    const J::Camera camera = view()->camera();
    ASSERT_TRUE(camera.valid());
    turn(3);
    scope_ = J::Scope::create(camera.group(), 2);
  }
};

// The clip record of the crate's smallest texture level cannot be read.
class DamagedScenePreload : public ScenePreload {
 protected:
  void prepareDatabase(const std::string& path) override {
    ASSERT_TRUE(damageElementHolding(path, "PLANKS_1"));
  }
};

TEST_F(ScenePreload, ThePreloadOfTheSampleEndsWithoutComplaint) {
  ASSERT_NO_FATAL_FAILURE(showCameraWithScope());
  JkitTesting::LogCapture log;
  view()->preloadScene();
  EXPECT_EQ(mentionsOf(log.warnings->lines, "preload stopped"), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

TEST_F(DamagedScenePreload, APreloadOverAnUnreadableElementEndsWithALogLineAndTheViewTicksOn) {
  ASSERT_NO_FATAL_FAILURE(showCameraWithScope());
  JkitTesting::LogCapture log;
  view()->preloadScene();
  EXPECT_GE(mentionsOf(log.errors->lines, "CRC"), 1) << "the damaged element was read during the preload";
  EXPECT_EQ(mentionsOf(log.warnings->lines, "preload stopped"), 1);
  J::Application& app = J::Application::app();
  const unsigned int ticks = app.ticks();
  turn(4);
  EXPECT_GT(app.ticks(), ticks);
  EXPECT_TRUE(view()->timersRunning());
}

}  // namespace
