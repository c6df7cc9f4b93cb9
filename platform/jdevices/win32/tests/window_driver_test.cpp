/*
 * Checks the window driver and the input driver through a headless window, with no display events
 * involved: the tests post events themselves and then call processMessages. The fixture opens a
 * fresh 320 by 200 window for each test. The tests cover size and handle, which OpenGL context is
 * current, delivery of events by kind, and the path from window through input device to queue.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "jdevices/driver_manager.h"
#include "jdraw/input_driver.h"
#include "jkit_testing/config_environment.h"
#include "jsys/config.h"
#include "oswin32/os_window.h"
#include "oswin32/window_record.h"

namespace {

// GoogleTest takes ownership of the environment. Registering it from a static initialiser puts it
// in place before the tests run.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

class WindowDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the lookup and the open, since the tests expect a window that reports itself
    // headless.
    JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
    driver_ = static_cast<J::OSDriver*>(J::DriverManager::lookup("OS", "Win32"));
    ASSERT_NE(driver_, nullptr);
    window_ = driver_->open(nullptr, "test", 0, 0, 320, 200, false);
    ASSERT_TRUE(window_);
  }

  // The context pointer is the vector to fill, so one function serves several registrations that
  // differ in vector and kind.
  static void keep(void* context, const Draw::WindowEvent& event) {
    static_cast<std::vector<Draw::WindowEvent>*>(context)->push_back(event);
  }

  J::OSDriver* driver_ = nullptr;
  Utils::Ref<Draw::OSWindow> window_;
};

TEST_F(WindowDriverTest, AHeadlessWindowHasItsSizeAndAHandleToItsDrawingContext) {
  EXPECT_TRUE(window_->isOpen());
  EXPECT_TRUE(window_->isHeadless());
  int32_t rect[4];
  window_->windowRect(rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 0, 320, 200}));
  window_->resize(64, 32);
  window_->windowRect(rect);
  EXPECT_EQ(rect[2], 64);
  EXPECT_EQ(rect[3], 32);
  HWND handle = *window_->windowHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->makeCurrent());
  EXPECT_TRUE(handle->headless());
  // The window was opened with fullScreen false; being active follows the full screen state here.
  EXPECT_FALSE(window_->isActive());
  window_->setFullScreen(true);
  EXPECT_TRUE(window_->isActive());
}

// The clear colour of the context current on the thread.
std::array<float, 4> clearColour() {
  std::array<float, 4> colour{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour.data());
  return colour;
}

TEST_F(WindowDriverTest, EachHeadlessWindowMakesItsOwnContextCurrentWhicheverWasCurrentBefore) {
  Utils::Ref<Draw::OSWindow> other = driver_->open(nullptr, "other", 0, 0, 64, 64, false);
  ASSERT_TRUE(other);
  HWND first = *window_->windowHandle();
  HWND second = *other->windowHandle();
  ASSERT_TRUE(first->makeCurrent());
  // The clear colour is state of each context, so it serves as a mark: red for the first, blue for
  // the second. Were both windows to share a context, the blue would overwrite the red and the
  // next check would fail.
  glClearColor(1, 0, 0, 1);
  ASSERT_TRUE(second->makeCurrent());
  glClearColor(0, 0, 1, 1);
  ASSERT_TRUE(first->makeCurrent());
  EXPECT_EQ(clearColour(), (std::array<float, 4>{1, 0, 0, 1}));
  // Repeats the call with the context already current, which must leave it current.
  ASSERT_TRUE(first->makeCurrent());
  EXPECT_EQ(clearColour(), (std::array<float, 4>{1, 0, 0, 1}));

  // A window opened after the current one closed has a context of its own to make current.
  ASSERT_TRUE(second->makeCurrent());
  // Lets go of the window while its context is the current one, the case in which a stale record
  // of the current context would show.
  other = nullptr;
  Utils::Ref<Draw::OSWindow> third = driver_->open(nullptr, "third", 0, 0, 64, 64, false);
  ASSERT_TRUE(third);
  ASSERT_TRUE((*third->windowHandle())->makeCurrent());
  // All zeros is OpenGL's initial clear colour; blue here would mean state left over from the
  // closed window.
  EXPECT_EQ(clearColour(), (std::array<float, 4>{0, 0, 0, 0}));
  glClearColor(0, 1, 0, 1);
  ASSERT_TRUE(first->makeCurrent());
  EXPECT_EQ(clearColour(), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST_F(WindowDriverTest, EventsReachTheHandlersOfTheirKindWhenMessagesAreProcessed) {
  std::vector<Draw::WindowEvent> windowEvents, keyEvents;
  window_->addEventHandler(&keep, &windowEvents, Draw::EventQueue::kWindowKind, "window");
  window_->addEventHandler(&keep, &keyEvents, Draw::kKeyboardKind, "keys");
  // The window is left null because postEvent fills it in, as the check against window_.get()
  // confirms.
  window_->postEvent({Draw::EventQueue::kWindowKind, Draw::kWindowResized, nullptr, {640, 480, 0, 0}});
  window_->postEvent({Draw::kKeyboardKind, Draw::kKeyDown, nullptr, {'a', 4, 0, 0}});
  // Posting only queues: no handler runs before processMessages.
  EXPECT_TRUE(windowEvents.empty());
  window_->processMessages();
  ASSERT_EQ(windowEvents.size(), 1u);
  EXPECT_EQ(windowEvents[0].subKind, Draw::kWindowResized);
  EXPECT_EQ(windowEvents[0].window, window_.get());
  EXPECT_EQ(windowEvents[0].data[1], 480u);
  ASSERT_EQ(keyEvents.size(), 1u);
  // The queue's form of an event shifts the data by one place: 'a' moves from data[0] to data[1],
  // and data[0] becomes 0.
  const Draw::Event queued = keyEvents[0].toEvent();
  EXPECT_EQ(queued.data[0], 0u);
  EXPECT_EQ(queued.data[1], static_cast<uint32_t>('a'));

  // Removal matches function, context and kind together, so the keyboard registration of the same
  // function stays.
  window_->removeEventHandler(&keep, &windowEvents, Draw::EventQueue::kWindowKind);
  window_->postEvent({Draw::EventQueue::kWindowKind, Draw::kWindowClose, nullptr, {}});
  window_->processMessages();
  EXPECT_EQ(windowEvents.size(), 1u);
}

TEST_F(WindowDriverTest, TheInputDriverPostsKeyboardAndMouseEventsIntoTheQueueWhileItsDeviceLives) {
  auto* input = static_cast<Draw::InputDriver*>(J::DriverManager::lookup("Input", "Win32"));
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(input->ready());
  Utils::Ref<Draw::EventQueue> queue(new Draw::EventQueue);
  Utils::Ref<Draw::InputDevice> device = input->open(window_.get(), nullptr, queue.get());
  ASSERT_TRUE(device && device->isOpen());
  window_->postEvent({Draw::kMouseKind, Draw::kMouseButtonDown, nullptr, {10, 20, 1, 1}});
  // A window event posted beside the mouse event must not reach the queue, so the second get finds
  // nothing and gives kind 0.
  window_->postEvent({Draw::EventQueue::kWindowKind, Draw::kWindowExposed, nullptr, {}});
  window_->processMessages();
  Draw::Event event{};
  queue->get(event, false);
  EXPECT_EQ(event.kind, Draw::kMouseKind);
  EXPECT_EQ(event.subKind, Draw::kMouseButtonDown);
  EXPECT_EQ(event.data[1], 10u);
  EXPECT_EQ(event.data[2], 20u);
  queue->get(event, false);
  EXPECT_EQ(event.kind, 0u);
  // Releasing the device must end its posting, although the window and the queue both live on.
  device = nullptr;
  window_->postEvent({Draw::kKeyboardKind, Draw::kKeyUp, nullptr, {}});
  window_->processMessages();
  queue->get(event, false);
  EXPECT_EQ(event.kind, 0u);
}

}  // namespace
