// What the driver's tests share: a device opened through the "DX8" driver on a headless window of the "OS"
// driver, the errors logged, a frame clock that never sleeps, and the read-back of presented frames.
#pragma once

#include <gtest/gtest.h>
#include <stdarg.h>

#include <string>
#include <vector>

#include "d3d8/testing.h"
#include "jdevices/driver_manager.h"
#include "jdisplaydx8/buffer.h"
#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/frame_clock.h"
#include "jdraw/display_driver.h"
#include "jkit_testing/front_buffer.h"
#include "jsys/config.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace DX8Testing {

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[2048];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

// Time moves only when a test or a suspension moves it.
class SteppedClock : public Draw::DX8FrameClock {
 public:
  double now() override { return time; }
  void suspendFor(float seconds) override {
    suspensions.push_back(seconds);
    time += seconds;
  }

  double time = 100.0;
  std::vector<float> suspensions;
};

class DX8Test : public ::testing::Test {
 protected:
  static constexpr unsigned int kWidth = 64;
  static constexpr unsigned int kHeight = 48;

  void SetUp() override {
    JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
    previousErrors_ = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, errors_);
    Draw::DX8FrameClock::set(&clock_);
    Utils::clearError();
    events_ = new Draw::EventQueue;
    D3D8Test::startRecording();
  }

  void TearDown() override {
    buffer_ = nullptr;
    delete device_;
    device_ = nullptr;
    Draw::DX8FrameClock::set(nullptr);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, previousErrors_);
    D3D8Test::stopRecording();
    D3D8Test::clearInjectedFailures();
    D3D8Test::resetAdapterProfile();
    Utils::clearError();
  }

  Draw::DX8DisplayDevice* open(const char* driverName = "DX8") {
    auto* driver = static_cast<Draw::DisplayDriver*>(J::DriverManager::lookup("Display", driverName));
    if (!driver) return nullptr;
    device_ = static_cast<Draw::DX8DisplayDevice*>(driver->open(nullptr, events_.get()));
    return device_;
  }

  // The device with its back buffer as the render target, the Direct3D device made.
  Draw::DX8DisplayDevice* openWithBuffer(bool fullScreen = false, unsigned int depth = 32) {
    if (!open()) return nullptr;
    device_->createBackBuffer(nullptr, "DX8 test", kWidth, kHeight, depth, fullScreen, buffer_);
    device_->setBuffer(buffer_.get());
    return device_;
  }

  D3D8Test::Recorder& recorder() { return *D3D8Test::recorderOf(device_->direct3DDevice()); }

  bool errorLogged(const std::string& text) const {
    for (const std::string& line : errors_->lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The last presented frame, rows from the top, B G R A bytes a pixel.
  std::vector<unsigned char> readFront() {
    std::vector<unsigned char> frame = JkitTesting::readFrontBuffer(device_->direct3DDevice(), kWidth, kHeight);
    EXPECT_EQ(frame.size(), kWidth * kHeight * 4u) << "the front buffer reads back";
    return frame;
  }

  static void expectColor(const std::vector<unsigned char>& frame, unsigned int x, unsigned int y, D3DCOLOR color) {
    SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
    const unsigned char* p = &frame[(y * kWidth + x) * 4];
    EXPECT_NEAR(p[2], (color >> 16) & 0xFF, 2);
    EXPECT_NEAR(p[1], (color >> 8) & 0xFF, 2);
    EXPECT_NEAR(p[0], color & 0xFF, 2);
  }

  Utils::Ref<RecordingLogger> errors_{new RecordingLogger};
  Utils::Ref<Utils::Logger> previousErrors_;
  SteppedClock clock_;
  Utils::Ref<Draw::EventQueue> events_;
  Draw::DX8DisplayDevice* device_ = nullptr;
  Utils::Ref<Draw::DisplayBuffer> buffer_;
};

}  // namespace DX8Testing
