/*
 * Drives the renderer through its public interface against a display and input driver named
 * Recorder, which logs device, buffer and input calls as lines of text. A test scripts the
 * driver's behaviour through script(), calls the fixture's create(), which leaves the new renderer
 * in renderer_, takes a mark, acts, and compares the log after that mark with an expected
 * sequence. Scripted answers that concern creation must therefore be set before create(). Error
 * messages gather in errors_->lines, and the count of free stored matrices shows whether a failed
 * or finished renderer gave back what it took.
 */
#include "jdraw/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer_fixture.h"

namespace {

using DrawTest::freeStoredMatrices;
using DrawTest::Recorder;
using Strings = std::vector<std::string>;

// Initialising this constant registers the environment before main runs, so GoogleTest sets it up
// ahead of the first test. GoogleTest takes ownership of the object, so nothing here may delete
// it.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// Sets or removes an environment variable for its life, and puts the old value back.
class EnvironmentScope {
 public:
  // The old value is copied into a string before the variable changes, because setenv and unsetenv
  // may invalidate the buffer that getenv returned.
  EnvironmentScope(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Kept apart from old_ so that a variable that was set but empty comes back empty instead of
    // being removed.
    hadValue_ = old != nullptr;
    if (hadValue_) old_ = old;
    if (value) {
      // The final 1 lets setenv overwrite; with 0 an existing value would stay in force.
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentScope() {
    if (hadValue_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time when its own life ended, possibly over a newer
  // value.
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  // The pointer is kept, not the text, so the name must outlive the scope; the tests pass string
  // literals.
  const char* name_;
  bool hadValue_;
  std::string old_;
};

class RendererTest : public DrawTest::RendererFixture {};

// A driver that can't be found is named in the error message, so the message reveals which source
// was used. In the first row the environment names a missing driver, so success there proves that
// the caller's name came first.
TEST_F(RendererTest, TheDriverIsTheCallersElseTheEnvironmentsElseDX8) {
  struct Case {
    const char* what;
    const char* name;
    // Null removes the variable for that row.
    const char* environment;
    const char* message;  // null: the renderer is made
  };
  const Case cases[] = {
      {"the caller's name wins", "Recorder", "NoSuchDisplay", nullptr},
      {"the environment without a name", nullptr, "Recorder", nullptr},
      {"the environment's driver is missing", nullptr, "NoSuchDisplay",
       "Draw::Renderer: can't find display driver: NoSuchDisplay"},
      {"neither gives DX8", nullptr, nullptr, "Draw::Renderer: can't find display driver: DX8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so the next row starts from the original environment.
    EnvironmentScope environment("JDRAW_DISPLAY_DRIVER", c.environment);
    // Lines from an earlier row would upset the check for an empty log.
    errors_->lines.clear();
    Draw::Renderer* renderer = create(c.name);
    if (c.message) {
      EXPECT_EQ(renderer, nullptr);
      EXPECT_TRUE(errorLogged(c.message));
    } else {
      EXPECT_NE(renderer, nullptr);
      EXPECT_TRUE(errors_->lines.empty());
    }
    renderer_ = nullptr;
  }
}

// Opening can fail in two ways: the driver returns null, or it returns a device that reports
// itself closed. Both must end in the same message and a null renderer, with the stored matrices
// taken on the way given back.
TEST_F(RendererTest, ADriverThatGivesNoOpenDeviceLeavesNothingAllocated) {
  const unsigned int freeBefore = freeStoredMatrices();
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "no device" : "a device that is not open");
    // Empties the log, so callsSince(0) in the second round sees that round's calls alone.
    Recorder::theRecorder().reset();
    script().refuseOpen = refuse;
    script().deviceClosed = !refuse;
    errors_->lines.clear();
    EXPECT_EQ(create(), nullptr);
    EXPECT_TRUE(errorLogged("Draw::Renderer: can't open display driver: Recorder"));
    // The single entry also shows that a closed device gets no set-up calls.
    EXPECT_EQ(callsSince(0), Strings{refuse ? "Recorder.open() null" : "Recorder.open() device1"});
    EXPECT_EQ(freeStoredMatrices(), freeBefore);
  }
}

TEST_F(RendererTest, CreationClearsAndPresentsTheWindowTwiceWithClippingOn) {
  ASSERT_NE(create(), nullptr);
  // operationsSince leaves off the name of the object a call returned: the log entry
  // "Recorder.open() device1" reads "Recorder.open()" here.
  EXPECT_EQ(operationsSince(0), (Strings{
                                 "Recorder.open()",
                                 "device1.createBackBuffer(Test, 640, 480, 32, false)",
                                 "device1.createShadowBuffer(512, 512)",
                                 "device1.createLightList()",
                                 "device1.setBuffer(buffer1)",
                                 "device1.setViewport(0, 0, 640, 480)",
                                 "device1.setClip(0, 0, 640, 480)",
                                 "device1.setMatrix(projection)",
                                 "buffer1.clear(7)",
                                 "device1.flush()",
                                 "device1.enable(4)",
                                 "device1.setAmbient(0xFF000000)",
                                 "device1.present()",
                                 "buffer1.clear(7)",
                                 "device1.flush()",
                                 "device1.enable(4)",
                                 "device1.setAmbient(0xFF000000)",
                                 "device1.present()",
                                 "device1.setCoordinateSystem(0)",
                                 "device1.enable(4)",
                             }));
  // One frame for each of the two presents during creation.
  EXPECT_EQ(renderer_->frameCount(), 2u);
  EXPECT_EQ(renderer_->buffer(), renderer_->windowBuffer());
  EXPECT_EQ(renderer_->coordinateSystem(), 0u);
  EXPECT_EQ(renderer_->renderOption(), 256u);
  EXPECT_EQ(renderer_->fogColor().value(), 0u);
}

// The coordinate system is 0 after creation, so the first setter call below sends nothing and the
// log begins with the change to 1.
TEST_F(RendererTest, StateSettersStoreAndPassOnAndAnEqualCoordinateSystemIsNotSent) {
  ASSERT_NE(create(), nullptr);
  const size_t start = mark();
  renderer_->setCoordinateSystem(0);
  renderer_->setCoordinateSystem(1);
  // Colour parts are scaled to bytes below an alpha of 0xFF: 1.0 gives FF, 0.5 gives 80 and 0
  // gives 00, hence 0xFFFF8000.
  renderer_->setAmbient(Maths::Vec3<float>(1.0f, 0.5f, 0.0f));
  renderer_->setLightingOptions(0x21);
  renderer_->setFogColor(Maths::Color4b(0x80402010u));
  renderer_->setFogStart(10);
  renderer_->setFogEnd(200);
  renderer_->setPaletteMatrix(7, 3);
  renderer_->disable(Draw::kClipping);
  renderer_->enable(Draw::kDithering);
  EXPECT_EQ(operationsSince(start), (Strings{
                                   "device1.setCoordinateSystem(1)",
                                   "device1.setAmbient(0xFFFF8000)",
                                   "device1.setLightingOptions(0x21)",
                                   "device1.setFogColor(0x80402010)",
                                   "device1.setFogStart(10)",
                                   "device1.setFogEnd(200)",
                                   "device1.setPaletteMatrix(7, 3)",
                                   "device1.disable(4)",
                                   "device1.enable(2)",
                               }));
  EXPECT_EQ(renderer_->coordinateSystem(), 1u);
  EXPECT_EQ(renderer_->ambient().y, 0.5f);
  EXPECT_EQ(renderer_->lightingOptions(), 0x21u);
  EXPECT_EQ(renderer_->fogColor().value(), 0x80402010u);
  EXPECT_EQ(renderer_->fogStart(), 10.0f);
  EXPECT_EQ(renderer_->fogEnd(), 200.0f);
  EXPECT_EQ(renderer_->paletteMatrix(7), 3u);
  // The value is clamped from above: 1000 is stored as 256, while 12 is kept as given.
  renderer_->setRenderOption(1000);
  EXPECT_EQ(renderer_->renderOption(), 256u) << "a record captures at most the whole palette";
  renderer_->setRenderOption(12);
  EXPECT_EQ(renderer_->renderOption(), 12u);
}

// The state is changed from its starting values first, so the calls after the present can only
// match if they come from what the renderer stored. An ambient of 0.25 is sent as 0x40 in each
// colour byte.
TEST_F(RendererTest, APresentThatReportsAResetSendsTheStateAgainInOrder) {
  ASSERT_NE(create(), nullptr);
  renderer_->disable(Draw::kClipping);
  renderer_->setCoordinateSystem(1);
  renderer_->setLightingOptions(0x80);
  renderer_->setAmbient(Maths::Vec3<float>(0.25f, 0.25f, 0.25f));
  renderer_->setFogColor(Maths::Color4b(0xFF0000FFu));
  renderer_->setFogStart(5);
  renderer_->setFogEnd(50);
  script().presentResets = true;
  // Marked after the setters, whose own device calls would otherwise appear in the comparison.
  const size_t start = mark();
  const unsigned int frames = renderer_->frameCount();
  renderer_->swap();
  // The flush before the present puts clipping and the ambient colour back.
  EXPECT_EQ(operationsSince(start), (Strings{
                            "device1.flush()",
                            "device1.enable(4)",
                            "device1.setAmbient(0xFF404040)",
                            "device1.present()",
                            "device1.setViewport(0, 0, 640, 480)",
                            "device1.setClip(0, 0, 640, 480)",
                            "device1.setMatrix(projection)",
                            "device1.setMatrix(view)",
                            "device1.setCoordinateSystem(1)",
                            "device1.enable(4)",
                            "device1.setLightingOptions(0x80)",
                            "device1.setAmbient(0xFF404040)",
                            "device1.setFogColor(0xFF0000FF)",
                            "device1.setFogStart(5)",
                            "device1.setFogEnd(50)",
                        }));
  EXPECT_EQ(renderer_->frameCount(), frames + 1);
}

TEST_F(RendererTest, TheFirstResetSendsTheStartingLightingAndFog) {
  // Must come before create(), because the presents that report the reset happen during creation.
  script().presentResets = true;
  ASSERT_NE(create(), nullptr);
  const Strings calls = callsSince(0);
  const auto first = std::find(calls.begin(), calls.end(), "device1.setLightingOptions(0x0)");
  ASSERT_LE(first + 5, calls.end());
  EXPECT_EQ(Strings(first, first + 5), (Strings{
                                           "device1.setLightingOptions(0x0)",
                                           "device1.setAmbient(0xFF000000)",
                                           "device1.setFogColor(0x00000000)",
                                           "device1.setFogStart(0)",
                                           "device1.setFogEnd(1)",
                                       }));
}

// Five queued events must come out in the order they went in, and an empty queue still counts as
// success. Once the input device is released and the renderer closed, getEvent fails and leaves
// the caller's event alone.
TEST_F(RendererTest, EventsComeFromTheQueueOnlyWhileADeviceHoldsIt) {
  ASSERT_NE(create(), nullptr);
  // The numbers identify the event: the third has subKind 3 and data[0] 300.
  for (uint32_t i = 1; i <= 5; ++i) script().inputEvents.push_back(Draw::Event{3, i, {i * 100, 0, 0, 0, 0}});
  Utils::Ref<Draw::InputDevice> input = renderer_->openInputDevice("Recorder", reinterpret_cast<void*>(0x11));
  ASSERT_TRUE(input);
  EXPECT_EQ(callsSince(0).back(), "Recorder.openInput(buffer1, 0x11) input1");
  for (uint32_t i = 1; i <= 5; ++i) {
    Draw::Event event{};
    ASSERT_TRUE(renderer_->getEvent(event, true));
    EXPECT_EQ(event.kind, 3u);
    EXPECT_EQ(event.subKind, i);
    EXPECT_EQ(event.data[0], i * 100);
  }
  Draw::Event event{};
  ASSERT_TRUE(renderer_->getEvent(event, false));
  EXPECT_EQ(event.kind, 0u) << "an empty queue gives the empty event";

  input = nullptr;
  renderer_->close();
  // Filled with nines so that a write by the failing call would show.
  Draw::Event untouched{9, 9, {9, 9, 9, 9, 9}};
  EXPECT_FALSE(renderer_->getEvent(untouched, false));
  EXPECT_EQ(untouched.kind, 9u);
  EXPECT_EQ(untouched.data[4], 9u);
}

TEST_F(RendererTest, InputDriversAreTheCallersElseTheEnvironmentsElseWin32) {
  ASSERT_NE(create(), nullptr);
  {
    // Null removes the variable, which leaves Win32 as the name to try. That driver isn't found
    // here, so opening gives a null device and attaching reaches no driver.
    EnvironmentScope environment("JDRAW_INPUT_DRIVER", nullptr);
    EXPECT_FALSE(renderer_->openInputDevice(nullptr, nullptr));
    EXPECT_TRUE(errorLogged("Draw::Renderer: can't open input driver: Win32"));
    const size_t start = mark();
    renderer_->attachInput(nullptr, nullptr, nullptr);
    EXPECT_TRUE(callsSince(start).empty());
  }
  {
    EnvironmentScope environment("JDRAW_INPUT_DRIVER", "Recorder");
    renderer_->attachInput(nullptr, reinterpret_cast<void*>(0x5), reinterpret_cast<void*>(0x6));
    EXPECT_EQ(callsSince(0).back(), "Recorder.attachInput(buffer1, 0x5, 0x6)");
  }
}

// Keeps what open() was given and returns a fixed number, so a test can check both arguments and
// the result that openWithWindow passes back.
struct RecordingClient : Draw::WindowClient {
  unsigned int open(void* value, Draw::OSWindow* window) override {
    given = value;
    opened = window;
    return 0x1234;
  }
  void* given = nullptr;
  Draw::OSWindow* opened = nullptr;
};

TEST_F(RendererTest, AClientOpensOnTheWindowsOSWindow) {
  ASSERT_NE(create(), nullptr);
  RecordingClient client;
  // The second argument is passed to open() as an opaque value; the client's own address serves as
  // one that is easy to recognise.
  EXPECT_EQ(renderer_->openWithWindow(&client, &client), 0x1234u);
  EXPECT_EQ(client.given, &client);
  EXPECT_EQ(Recorder::theRecorder().nameOf(client.opened), "buffer1");
}

// Runs teardown once with an explicit close and once by dropping the renderer alone; both must log
// exactly one device close.
TEST_F(RendererTest, TeardownClosesOnceDeletesTheDeviceLastAndGivesEveryStoredMatrixBack) {
  const unsigned int freeBefore = freeStoredMatrices();
  for (bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "with close" : "without close");
    // Also starts the numbering again, so the second round's device is device1 too.
    Recorder::theRecorder().reset();
    ASSERT_NE(create(), nullptr);
    RecordingClient client;
    renderer_->openWithWindow(&client, nullptr);
    if (closeFirst) renderer_->close();
    // After an explicit close its entry is already the last in the log, so the start steps back by
    // one to include it. A second close from the destructor would then make two entries.
    const size_t start = closeFirst ? mark() - 1 : mark();
    renderer_ = nullptr;
    // A call on a deleted object would not get past the sanitizer; the names show what was deleted.
    EXPECT_EQ(callsSince(start), Strings{"device1.close()"});
    // The pointer is only looked up by address here, not followed, since its object no longer
    // exists; "?" is the name of an unknown address.
    EXPECT_EQ(Recorder::theRecorder().nameOf(client.opened), "?") << "the window's display buffer is gone";
    EXPECT_EQ(freeStoredMatrices(), freeBefore);
    EXPECT_TRUE(errors_->lines.empty());
  }
}

}  // namespace
