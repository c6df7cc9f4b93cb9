// The driver, the device's opening rules and their messages, the primary format, the device names, the
// statistics and the error texts.
#include "jkit_testing/config_environment.h"
#include "jsys/config.h"
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// The "OS" driver is missing here until a test registers its own: the kit's driver libraries are not loaded.
class OpenTest : public DriverTest {
 protected:
  void SetUp() override {
    // The setting is made before the base class sets up, so that it already holds when the drivers
    // are first looked up.
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    DriverTest::SetUp();
  }
};

TEST_F(OpenTest, TheDriverMakesClosedDevices) {
  EXPECT_FALSE(device_->isOpen());
  EXPECT_FALSE(device_->update());
  EXPECT_EQ(device_->minimumVolume(), -100.0f);
  EXPECT_FALSE(device_->unusedFlag5());
  EXPECT_EQ(device_->unusedValue6(), -1);
  EXPECT_EQ(device_->unusedValue7(), -1);
  EXPECT_EQ(J::DriverManager::lookup("Sound", "DX8")->name(), std::string("DX8"));
}

// Both refusals come from the request's wrapper: a size one byte short, then a missing block.
// Neither may open the device or keep a correct request from opening it afterwards.
TEST_F(OpenTest, AWrongBlockIsRefusedAndASecondOpenLeavesDirectSoundAlone) {
  Audio::OpenParameters block = parameters();
  EXPECT_FALSE(device_->open(Audio::OpenRequest{sizeof block - 1, &block}, nullptr));
  EXPECT_FALSE(device_->open(Audio::OpenRequest{sizeof block, nullptr}, nullptr));
  EXPECT_FALSE(device_->isOpen());
  DSound::startRecording();
  EXPECT_TRUE(open(block));
  EXPECT_TRUE(device_->isOpen());
  // The number of calls is taken after the first open, so an equal number later proves that the
  // refused second open did not reach DirectSound.
  const size_t calls = DSound::recordedCalls().size();
  EXPECT_FALSE(open(block));
  EXPECT_EQ(DSound::recordedCalls().size(), calls);
  EXPECT_TRUE(device_->update());
}

TEST_F(OpenTest, ADeviceNameChoosesTheEnumeratedDeviceAndAnUnknownOneTheDefault) {
  DSound::startRecording();
  Audio::OpenParameters block = parameters();
  block.deviceName = "BC";
  EXPECT_TRUE(open(block));
  Utils::Ref<Audio::Device> other = static_cast<Audio::Driver*>(J::DriverManager::lookup("Sound", "DX8"))
                                        ->createDevice();
  // "B" is only the beginning of the enumerated "BC", so this also shows that names are compared
  // whole. A second device is needed because an open one refuses to open again.
  block.deviceName = "B";
  EXPECT_TRUE(other->open(Audio::OpenRequest{sizeof block, &block}, nullptr));
  EXPECT_EQ(recordedMatching("DirectSoundCreate8"),
            (std::vector<std::string>{"DirectSoundCreate8 BC", "DirectSoundCreate8 default"}));
}

// Each case makes one step of the opening fail and expects exactly one log line, with the step's
// message, the text of the code and the driver's name.
TEST_F(OpenTest, EachFailureButAMissingDeviceIsLoggedWithItsTextAndLeavesTheDeviceClosed) {
  struct Case {
    DSound::Injected call;
    HRESULT result;
    // The level matters for the last case: the primary format is set only at level 1, so at level
    // 0 that failure would never be met.
    uint32_t level;
    const char* message;
  };
  const Case cases[] = {
      {DSound::Injected::Create, static_cast<HRESULT>(0x88780001u), 0,
       "Could not create IDIRECTSOUND object : Unknown error code"},
      {DSound::Injected::CooperativeLevel, DSERR_ALLOCATED, 0,
       "Could not set cooperative level : The call failed because resources (such as a priority level) were "
       "already being used by another caller"},
      {DSound::Injected::PrimaryBuffer, DSERR_OUTOFMEMORY, 0,
       "Could not retrieve the DirectSound primary buffer : Not enough free memory is available to complete the "
       "operation"},
      {DSound::Injected::PrimaryFormat, DSERR_BADFORMAT, 1,
       "Could not set primary buffer format : The specified WAVE format is not supported"},
  };
  for (const Case& test : cases) {
    log_->lines.clear();
    // The same device is used throughout, so every case also relies on the failed open before it
    // having left the device fit for another try.
    DSound::injectResult(test.call, test.result);
    EXPECT_FALSE(open(parameters(test.level))) << test.message;
    EXPECT_FALSE(device_->isOpen());
    ASSERT_EQ(log_->lines.size(), 1u) << test.message;
    EXPECT_NE(log_->lines[0].find(test.message), std::string::npos) << log_->lines[0];
    EXPECT_NE(log_->lines[0].find("DXSound8 driver"), std::string::npos);
  }
  // No sound device at all is the caller's to tell, once: the driver logs nothing.
  log_->lines.clear();
  DSound::injectResult(DSound::Injected::Create, DSERR_NODRIVER);
  EXPECT_FALSE(open(parameters(0)));
  EXPECT_FALSE(device_->isOpen());
  EXPECT_TRUE(log_->lines.empty()) << log_->lines.front();
  // With no result injected any more the device opens, which shows that the failures left nothing
  // behind that blocks it.
  EXPECT_TRUE(open(parameters(1)));
}

// Level 0 asks for the normal cooperative level and leaves the format alone; level 1 asks for
// priority and sets it. The expected figures follow from each other: 2 channels of 16 bits make
// blocks of 4 bytes, and 44100 of them make 176400 bytes a second.
TEST_F(OpenTest, ThePrimaryFormatIsSetAtPriorityLevelWithItsDefaults) {
  DSound::startRecording();
  EXPECT_TRUE(open(parameters(0)));
  EXPECT_EQ(recordedMatching("SetCooperativeLevel"), std::vector<std::string>{"SetCooperativeLevel normal"});
  EXPECT_TRUE(recordedMatching("SetFormat").empty());
  DSound::clearRecord();
  Utils::Ref<Audio::Device> other = static_cast<Audio::Driver*>(J::DriverManager::lookup("Sound", "DX8"))
                                        ->createDevice();
  Audio::OpenParameters block = parameters(1);
  EXPECT_TRUE(other->open(Audio::OpenRequest{sizeof block, &block}, nullptr));
  EXPECT_EQ(recordedMatching("SetCooperativeLevel"), std::vector<std::string>{"SetCooperativeLevel priority"});
  EXPECT_EQ(recordedMatching("SetFormat"),
            std::vector<std::string>{"primary: SetFormat channels=2 rate=44100 bits=16 block=4 bytes=176400"});
}

// A window that exists only as an answer to isOpen and a handle; the other methods do nothing or
// return fixed values.
class TestWindow : public Draw::OSWindow {
 public:
  explicit TestWindow(bool opened) : opened_(opened) {}
  bool isOpen() override { return opened_; }
  HWND* windowHandle() override { return &handle_; }
  void setFullScreen(bool) override {}
  bool isActive() override { return false; }
  void windowRect(int32_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 0; }
  void resize(unsigned int, unsigned int) override {}
  void processMessages() override {}
  void addEventHandler(Draw::WindowEventHandler, void*, uint32_t, const char*) override {}
  void removeEventHandler(Draw::WindowEventHandler, void*, uint32_t) override {}
  void postEvent(const Draw::WindowEvent&) override {}
  bool isHeadless() override { return true; }

 private:
  bool opened_;
  // An invented value that is merely not null; no real window stands behind it.
  HWND handle_ = reinterpret_cast<HWND>(0x2000);
};

// Stands in for the platform's window maker. A test chooses through windowsOpen what open returns,
// and reads in asked what was requested last.
class TestOSDriver : public J::OSDriver {
 public:
  TestOSDriver() : J::OSDriver("Win32") {}
  Utils::Ref<Draw::OSWindow> open(Draw::WindowInfo* description, const char* name, int32_t, int32_t,
                                  unsigned int width, unsigned int height, bool) override {
    // The word " described" is added only for a description that is not null, so the plain "sound
    // 320x200" expected below also proves that none was passed.
    asked = std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height) +
            (description ? " described" : "");
    if (!windowsOpen) return nullptr;
    return Utils::Ref<Draw::OSWindow>(new TestWindow(windowsOpen > 1));
  }
  int windowsOpen = 0;  // 0 none, 1 a closed window, 2 an open one
  std::string asked;
};

// Walks through the sources of a window in turn: the caller's own, then no OS driver at all, then
// an OS driver that gives no window, a closed one and an open one. Only the first and the last may
// succeed.
TEST_F(OpenTest, WithoutANativeHandleTheCallersWindowOrOneOfTheOSDriversIsUsed) {
  Audio::OpenParameters block = parameters();
  block.nativeWindow = nullptr;
  block.windowName = "sound";
  block.width = 320;
  block.height = 200;
  DSound::startRecording();
  TestWindow given(true);
  EXPECT_TRUE(open(block, &given));
  EXPECT_EQ(recordedMatching("SetCooperativeLevel").size(), 1u);

  // The rest needs a device of its own each time, and the OS driver registered only after its absence.
  const auto openAnother = [&] {
    Utils::Ref<Audio::Device> other = static_cast<Audio::Driver*>(J::DriverManager::lookup("Sound", "DX8"))
                                          ->createDevice();
    return other->open(Audio::OpenRequest{sizeof block, &block}, nullptr);
  };
  // The absence can be tested only while no OS driver is registered, so the check is skipped if
  // one is already there, for example when the test is repeated in the same process.
  if (!J::DriverManager::lookup("OS", "Win32")) {
    EXPECT_FALSE(openAnother());
    EXPECT_TRUE(log_->has("Could not obtain OSDriver"));
  }
  // Static, because the manager keeps the pointer after this test has ended.
  static TestOSDriver osDriver;
  if (!J::DriverManager::lookup("OS", "Win32")) J::DriverManager::add("OS", &osDriver);
  // No window and a window that is not open have to give the same message.
  for (int windows : {0, 1}) {
    log_->lines.clear();
    osDriver.windowsOpen = windows;
    EXPECT_FALSE(openAnother());
    EXPECT_TRUE(log_->has("Could not create window"));
  }
  EXPECT_EQ(osDriver.asked, "sound 320x200");
  osDriver.windowsOpen = 2;
  DSound::clearRecord();
  EXPECT_TRUE(openAnother());
  EXPECT_EQ(recordedMatching("SetCooperativeLevel").size(), 1u);
}

// The first ask offers room for 1 byte, gets the needed size back and must leave the text alone;
// the second, with that size, gets the names.
TEST_F(OpenTest, DeviceNamesComeInTwoAsks) {
  char text[8];
  std::memset(text, 'x', sizeof text);
  Audio::NameList list{1, text};
  Audio::NameListRequest request{sizeof list, &list};
  EXPECT_EQ(device_->deviceNames(request), 0u);
  // "A" and "BC" with their terminators take 2 + 3 bytes, and the empty name that closes the list
  // takes 1 more.
  EXPECT_EQ(list.capacity, 6u);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(device_->deviceNames(request), 0u);
  EXPECT_EQ(std::string(text, 6), std::string("A\0BC\0\0", 6));
  // The byte just past the stated capacity must keep its mark.
  EXPECT_EQ(text[6], 'x');

  Audio::NameList other{1, text};
  Audio::NameListRequest wrong{sizeof other - 1, &other};
  EXPECT_EQ(device_->deviceNames(wrong), 0u);
  // A request of the wrong size must not even report the needed capacity.
  EXPECT_EQ(other.capacity, 1u);
}

TEST_F(OpenTest, StatisticsOutsideTheFiveAreZeroAndOnlyTheFailureCountersReset) {
  EXPECT_EQ(device_->statistic(7), 0);
  EXPECT_EQ(device_->statistic(-1), 0);
  openDevice();
  // 1000 mono samples of 2 bytes each give the 2000 bytes expected below.
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(1000, 0), 1);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 2000);
  device_->resetStatistic(Audio::kDriverBufferBytes);
  // This counter follows buffers that still exist, so the reset has to leave it as it is.
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 2000);
  // Two failures are needed, as a start tries hardware and then software; after a single one the
  // second attempt would succeed.
  DSound::injectResult(DSound::Injected::AcquireResources, DSERR_ALLOCATED, 2);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, buffer, false), 0u);
  device_->update();
  EXPECT_EQ(device_->statistic(Audio::kFailedStarts), 1);
  EXPECT_EQ(device_->statistic(Audio::kFailedStartBytes), 2000);
  device_->resetStatistic(Audio::kFailedStarts);
  device_->resetStatistic(Audio::kFailedStartBytes);
  EXPECT_EQ(device_->statistic(Audio::kFailedStarts), 0);
  EXPECT_EQ(device_->statistic(Audio::kFailedStartBytes), 0);
}

}  // namespace
}  // namespace SoundDriverTesting
