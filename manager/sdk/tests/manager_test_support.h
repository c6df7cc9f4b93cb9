// Helpers of the manager's tests: a builder of any keys, an engine screen that counts its ticks, a key state
// that the test sets, the guard of the tests that start the editor (once a process), and the folders of the
// test plug-ins.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jemanager/builder.h"
#include "jemanager/os_event_munger.h"
#include "jkit_testing/program_location.h"
#include "key_state.h"

namespace ManagerTest {

// The folder of a test plug-in: "good" (tool builders), "broken" (cannot load), "stray" (only its probe).
inline std::string pluginFolder(const char* name) { return std::string(TEST_PLUGINS) + "/" + name; }

class NamedBuilder : public JEditor::Builder {
 public:
  NamedBuilder(const char* type, const char* name)
      : type_(QString::fromUtf8(type)), name_(QString::fromUtf8(name)) {}
  QString type() override { return type_; }
  QString name() override { return name_; }

 private:
  QString type_;
  QString name_;
};

class CountingScreen : public JEditor::ScreenEventMunger {
 public:
  void dispatchEvents() override { ++dispatches; }
  WId window() override { return nativeWindow; }
  Maths::Vec2<float> pixelViewAngle() override { return angle; }

  int dispatches = 0;
  WId nativeWindow = 0;
  Maths::Vec2<float> angle{0.0f, 0.0f};
};

// The keys down are the ones the test puts in `down`; it counts the refreshes.
class SetKeys : public JEditor::KeyState {
 public:
  void observe(const QInputEvent&) override {}
  void refresh() override { ++refreshes; }
  bool isDown(unsigned int keysym) override { return down.count(keysym) != 0; }

  std::set<unsigned int> down;
  int refreshes = 0;
};

// The editor starts once a process, and CTest runs each test in a process of its own; run together in one
// process, every test of this kind after the first is skipped.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (started) GTEST_SKIP() << "the editor starts once a process: run this test on its own";
    started = true;
  }
};

}  // namespace ManagerTest
