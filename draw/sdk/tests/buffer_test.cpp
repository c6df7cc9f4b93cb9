/*
 * Exercises a buffer's stack of viewports and clip boxes, its resizing, full-screen switch and
 * aspect correction through the window buffer of a renderer. The tests change the buffer and then
 * check both what it reports and what was sent to the device since a mark taken just before. Most
 * of them rely on the stack starting with one entry that covers the whole 640 x 480 window.
 */
#include "jdraw/buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer_fixture.h"

namespace {

using Box = Maths::Box2<float>;
using Strings = std::vector<std::string>;

// Comparing boxes as text checks four edges in one expectation and shows them all on failure. Each
// number takes at most 12 characters, so with the punctuation the text fits the array.
std::string text(const Box& box) {
  char out[96];
  std::snprintf(out, sizeof out, "(%g, %g, %g, %g)", box.x0, box.y0, box.x1, box.y1);
  return out;
}

class BufferTest : public DrawTest::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // A fatal failure here keeps the test body from running, so the tests can use window_ without
    // a null check.
    ASSERT_NE(create(), nullptr);
    window_ = renderer_->windowBuffer();
  }

  Box viewport() {
    bool aspect;
    return window_->viewport(aspect);
  }
  bool aspect() {
    bool flag;
    window_->viewport(flag);
    return flag;
  }

  Draw::Buffer* window_ = nullptr;
};

TEST_F(BufferTest, TheWindowBufferStartsAsTheWholeWindowInOpaqueBlack) {
  EXPECT_EQ(window_->renderer(), renderer_.get());
  EXPECT_EQ(text(viewport()), "(0, 0, 640, 480)");
  EXPECT_TRUE(aspect());
  EXPECT_EQ(text(window_->clip()), "(0, 0, 640, 480)");
  EXPECT_EQ(window_->size().x, 640.0f);
  EXPECT_EQ(window_->size().y, 480.0f);
  EXPECT_EQ(window_->pixelAspect().x, 1.0f);
  EXPECT_EQ(window_->clearColor(), 0xFF000000u);
  EXPECT_FALSE(window_->fullScreen());
}

TEST_F(BufferTest, ViewportsAreClampedToTheBufferAndClipBoxesToTheViewport) {
  struct Case {
    const char* what;
    Box viewport;
    Box clip;
    const char* clampedViewport;
    const char* clampedClip;
  };
  // A box turned over collapses to its first corner: (100, 100, 50, 50) has its far edges raised
  // to 100, and a clip box then clamps to that same empty box.
  const Case cases[] = {
      {"partly outside", {-10, 20, 700, 500}, {-5, -5, 1000, 1000}, "(0, 20, 640, 480)", "(0, 20, 640, 480)"},
      {"inside", {10, 20, 300, 200}, {50, 60, 70, 80}, "(10, 20, 300, 200)", "(50, 60, 70, 80)"},
      {"turned over", {100, 100, 50, 50}, {0, 0, 10, 10}, "(100, 100, 100, 100)", "(100, 100, 100, 100)"},
      {"wholly outside", {700, 500, 800, 600}, {0, 0, 10, 10}, "(640, 480, 640, 480)", "(640, 480, 640, 480)"},
      {"a clip box across the viewport", {10, 10, 110, 110}, {100, 0, 200, 50}, "(10, 10, 110, 110)",
       "(100, 10, 110, 50)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_->pushViewport(c.viewport, false);
    EXPECT_EQ(text(viewport()), c.clampedViewport);
    // A new viewport brings a clip box of its own size; the clip box in force before does not
    // carry over.
    EXPECT_EQ(text(window_->clip()), c.clampedViewport);
    EXPECT_FALSE(aspect());
    // The one-pixel minimum applies to the box as given: (0, 0, 10, 10) is accepted even where
    // clamping leaves it empty.
    ASSERT_EQ(window_->pushClip(c.clip), 0u);
    EXPECT_EQ(text(window_->clip()), c.clampedClip);
    EXPECT_EQ(text(viewport()), c.clampedViewport);
    // The clip entry lies above the viewport entry, so it is popped first. Each case then starts
    // from the whole window again, as the check after the loop confirms.
    window_->popClip();
    window_->popViewport();
  }
  EXPECT_EQ(text(viewport()), "(0, 0, 640, 480)");
}

TEST_F(BufferTest, ClipBoxesBelowOnePixelAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    Box clip;
    bool accepted;
  };
  const Case cases[] = {
      {"one pixel square", {10, 10, 11, 11}, true},
      {"half a pixel wide", {10, 10, 10.5f, 20}, false},
      {"half a pixel high", {10, 10, 20, 10.5f}, false},
      {"turned over", {20, 20, 10, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool push : {true, false}) {
      SCOPED_TRACE(push ? "pushClip" : "setClip");
      errors_->lines.clear();
      // The error and the log outlast a call, so without clearing them a refusal could pass on
      // what the previous round left.
      Utils::clearError();
      const size_t start = mark();
      const unsigned int result = push ? window_->pushClip(c.clip) : window_->setClip(c.clip);
      if (c.accepted) {
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(text(window_->clip()), text(c.clip));
        EXPECT_TRUE(errors_->lines.empty());
        if (push) window_->popClip();
        // setClip overwrote the top entry in place, so the whole window is put back by hand; the
        // refused cases compare against it.
        ASSERT_EQ(window_->setClip(Box(0, 0, 640, 480)), 0u);
      } else {
        EXPECT_EQ(result, Draw::Buffer::kBadArgument);
        EXPECT_EQ(Utils::lastError(), Draw::Buffer::kBadArgument);
        EXPECT_TRUE(errorLogged("Invalid clip rectangle"));
        EXPECT_EQ(text(window_->clip()), "(0, 0, 640, 480)");
        EXPECT_TRUE(callsSince(start).empty());
      }
    }
  }
}

TEST_F(BufferTest, EachOperationSendsTheCurrentBuffersBoxesItChanged) {
  struct Case {
    const char* what;
    void (*operation)(Draw::Buffer&);
    Strings sent;
  };
  // A viewport change sends the clip box as well, and the projection follows any change of the
  // boxes.
  const Strings both = {"device1.setViewport(10, 10, 100, 100)", "device1.setClip(10, 10, 100, 100)",
                        "device1.setMatrix(projection)"};
  // The cases share one buffer and run in order. The copy and pushClip add two entries above the
  // first push, and setClip alters the upper one. popClip and popViewport then take them off, each
  // uncovering (10, 10, 100, 100) again.
  const Case cases[] = {
      {"pushViewport", [](Draw::Buffer& b) { b.pushViewport(Box(10, 10, 100, 100), true); }, both},
      {"pushViewportCopy", [](Draw::Buffer& b) { b.pushViewportCopy(); }, {}},
      {"pushClip",
       [](Draw::Buffer& b) { b.pushClip(Box(20, 20, 30, 30)); },
       {"device1.setClip(20, 20, 30, 30)", "device1.setMatrix(projection)"}},
      {"setClip",
       [](Draw::Buffer& b) { b.setClip(Box(20, 20, 40, 40)); },
       {"device1.setClip(20, 20, 40, 40)", "device1.setMatrix(projection)"}},
      {"popClip", [](Draw::Buffer& b) { b.popClip(); }, {"device1.setClip(10, 10, 100, 100)", "device1.setMatrix(projection)"}},
      {"popViewport", [](Draw::Buffer& b) { b.popViewport(); }, both},
      {"setViewport", [](Draw::Buffer& b) { b.setViewport(Box(10, 10, 100, 100), false); }, both},
      {"setClearColor", [](Draw::Buffer& b) { b.setClearColor(0xFF102030u); }, {"buffer1.setClearColor(0xFF102030)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t start = mark();
    c.operation(*window_);
    EXPECT_EQ(operationsSince(start), c.sent);
  }
  EXPECT_EQ(window_->clearColor(), 0xFF102030u);
  const size_t start = mark();
  renderer_->clear(Draw::kClearDepth | Draw::kClearStencil);
  // The two flags combine to the mask 6.
  EXPECT_EQ(callsSince(start), Strings{"buffer1.clear(6)"});
}

TEST_F(BufferTest, TheLastViewportEntryIsNeverPopped) {
  for (bool clip : {true, false}) {
    SCOPED_TRACE(clip ? "popClip" : "popViewport");
    errors_->lines.clear();
    Utils::clearError();
    const size_t start = mark();
    // Both pops work on the same stack, so popClip on the last entry raises the same error with
    // the same message.
    clip ? window_->popClip() : window_->popViewport();
    EXPECT_EQ(Utils::lastError(), Draw::Buffer::kStackUnderflow);
    EXPECT_TRUE(errorLogged("Draw::Buffer: can't pop the last viewport entry"));
    EXPECT_TRUE(callsSince(start).empty());
    EXPECT_EQ(text(viewport()), "(0, 0, 640, 480)");
  }
}

TEST_F(BufferTest, ResizeMakesTheTopTheWholeBufferClampsTheRestAndRestoresTheState) {
  window_->pushViewport(Box(10, 10, 600, 400), false);
  ASSERT_EQ(window_->pushClip(Box(300, 20, 500, 300)), 0u);
  window_->pushViewport(Box(50, 50, 60, 60), false);
  const size_t start = mark();
  // Three entries lie above the base. The top one, (50, 50, 60, 60), becomes the whole new buffer
  // with the aspect kept, although it was pushed without. The ones below are only cut down: the
  // clip box (300, 20, 500, 300) ends as (300, 20, 320, 200).
  ASSERT_EQ(window_->resize(320, 200), 0u);
  const Strings sent = operationsSince(start);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "buffer1.resize(320, 200)");
  EXPECT_EQ(sent.back(), "device1.setFogEnd(1)") << "the state goes to the device again";
  EXPECT_EQ(window_->size().x, 320.0f);
  EXPECT_EQ(window_->size().y, 200.0f);
  EXPECT_EQ(text(viewport()), "(0, 0, 320, 200)");
  EXPECT_TRUE(aspect());
  window_->popViewport();
  EXPECT_EQ(text(viewport()), "(10, 10, 320, 200)");
  EXPECT_EQ(text(window_->clip()), "(300, 20, 320, 200)");
  window_->popClip();
  EXPECT_EQ(text(window_->clip()), "(10, 10, 320, 200)");
}

TEST_F(BufferTest, FullScreenGoesToTheDisplayBufferAndRestoresTheState) {
  const size_t start = mark();
  window_->setFullScreen(true);
  EXPECT_TRUE(window_->fullScreen());
  const Strings sent = operationsSince(start);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "buffer1.setFullScreen(true)");
  // The last call of the state sent again stands for the whole of it; the calls in between are not
  // compared.
  EXPECT_EQ(sent.back(), "device1.setFogEnd(1)");
}

TEST_F(BufferTest, TheAspectCorrectionShowsLessOfTheViewportsShorterSide) {
  struct Case {
    const char* what;
    bool aspect;
    float xScale;  // of the window matrix
    float yScale;
  };
  // The viewport is 320 x 480, so stretching scales by half of each side, 160 and 240. Keeping the
  // aspect uses 240 for both: -1..1 then spans 480 pixels across, of which the 320 visible ones
  // are two thirds. The y scale is negative because window y grows downwards, and the centre stays
  // at (160, 240) either way.
  const Case cases[] = {
      {"kept", true, 240, -240},
      {"stretched", false, 160, -240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_->setViewport(Box(0, 0, 320, 480), c.aspect);
    Maths::Matrix4f matrix;
    renderer_->getWindowMatrix(matrix);
    EXPECT_EQ(matrix[0][0], c.xScale);
    EXPECT_EQ(matrix[1][1], c.yScale);
    EXPECT_EQ(matrix[3][0], 160.0f);
    EXPECT_EQ(matrix[3][1], 240.0f);
  }
}

}  // namespace
