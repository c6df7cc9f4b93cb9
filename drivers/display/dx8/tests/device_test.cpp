#include "dx8_fixture.h"
#include "jkit_testing/config_environment.h"
#include "jdisplaydx8/vertex_array.h"
#include "oswin32/os_window.h"

namespace DX8Testing {
namespace {

using D3D8Test::Call;
using Calls = std::vector<Call>;

// Initialising this variable registers the environment before main() runs the tests. GoogleTest
// takes ownership of the object, so it is not deleted here.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// The two helpers build expected calls in the recorder's form, name first and then arguments, so
// that whole lists can be compared with ==.
Call renderState(D3DRENDERSTATETYPE state, DWORD value) { return {"SetRenderState", {state, value}}; }
Call stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  return {"SetTextureStageState", {stage, type, value}};
}

// Neither opening the display device nor creating a back buffer makes a Direct3D device; only
// setBuffer() does. The pointer is therefore checked after each of the three steps.
TEST_F(DX8Test, LoadingRegistersBothDriversAndTheDeviceWaitsForItsFirstBuffer) {
  ASSERT_NE(J::DriverManager::lookup("Display", "DX8"), nullptr);
  ASSERT_NE(J::DriverManager::lookup("Display", "DX8 ref"), nullptr);
  ASSERT_NE(open("DX8 ref"), nullptr);
  EXPECT_EQ(device_->deviceType(), D3DDEVTYPE_REF);
  EXPECT_TRUE(device_->isOpen());
  EXPECT_EQ(device_->pipeline(), static_cast<Draw::TandLPipeline*>(device_));
  EXPECT_EQ(device_->direct3DDevice(), nullptr);
  device_->createBackBuffer(nullptr, "DX8 test", kWidth, kHeight, 32, false, buffer_);
  ASSERT_TRUE(buffer_);
  EXPECT_EQ(device_->direct3DDevice(), nullptr);
  device_->setBuffer(buffer_.get());
  EXPECT_NE(device_->direct3DDevice(), nullptr);
  EXPECT_EQ(device_->queryDevice(7), 0u);
  EXPECT_EQ(device_->deviceLimit(), -1);
}

// A pure device is requested only together with hardware transform and lighting. The third case
// has the pure capability alone and must fall back to software vertex processing without the pure
// flag.
TEST_F(DX8Test, BehaviourFlagsFollowTheCaps) {
  struct Case {
    DWORD devCaps;
    DWORD flags;
  };
  const Case cases[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
       D3DCREATE_FPU_PRESERVE | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DCREATE_FPU_PRESERVE | D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {D3DDEVCAPS_PUREDEVICE, D3DCREATE_FPU_PRESERVE | D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
    profile.caps.DevCaps = c.devCaps;
    D3D8Test::setAdapterProfile(profile);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(device_->behaviourFlags(), c.flags);
    // Every case needs a device of its own, and clearing the pointer keeps the fixture from
    // holding a deleted one.
    delete device_;
    device_ = nullptr;
  }
}

TEST_F(DX8Test, SetDefaultsSetsTheDefaultStatesAndFeaturesActAtTheNextPresent) {
  ASSERT_NE(openWithBuffer(), nullptr);
  // Drops the calls made while opening, so that the lists below contain only what follows.
  recorder().clear();
  device_->enable(Draw::kDithering);
  // Enabling a feature is only noted at first; the state reaches Direct3D with the present below.
  EXPECT_TRUE(recorder().calls().empty());
  ASSERT_FALSE(device_->present());
  const Calls setDefaults = recorder().callsNamed("SetRenderState");
  // The comparison covers order and completeness, so an added, missing or moved state fails the
  // test. D3DRS_STENCILENABLE appears twice on purpose: the defaults turn it on, and the shader
  // states that follow turn it off again.
  const Calls expected = {
      renderState(D3DRS_ALPHATESTENABLE, TRUE),   renderState(D3DRS_DITHERENABLE, TRUE),
      renderState(D3DRS_CLIPPING, TRUE),          renderState(D3DRS_TEXTUREFACTOR, 0),
      renderState(D3DRS_STENCILENABLE, TRUE),     renderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS),
      renderState(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO), renderState(D3DRS_STENCILWRITEMASK, 255),
      renderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR),
      // setShaderStates (0, always, 0) from the forgotten bits: everything off, then the alpha test.
      renderState(D3DRS_ZWRITEENABLE, FALSE),     renderState(D3DRS_STENCILENABLE, FALSE),
      renderState(D3DRS_ZENABLE, FALSE),          renderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS),
      renderState(D3DRS_ALPHAREF, 0),
      // setShaderStageStates (0, stage 0): specular off.
      renderState(D3DRS_SPECULARENABLE, FALSE),
      renderState(D3DRS_LIGHTING, FALSE),
  };
  EXPECT_EQ(setDefaults, expected);
  const Calls stages = recorder().callsNamed("SetTextureStageState");
  const Calls expectedStages = {stageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR),
                                stageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
                                stageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1)};
  EXPECT_EQ(stages, expectedStages);

  // Features 16 and 3 are no features: nothing changes, and the result is 0.
  EXPECT_EQ(device_->enable(16), 0u);
  EXPECT_EQ(device_->disable(3), 0u);
  EXPECT_TRUE(device_->feature(Draw::kFeatureKept) && device_->feature(Draw::kDithering) &&
              device_->feature(Draw::kClipping) && !device_->feature(Draw::kSixteenBitTextures));
  device_->disable(Draw::kClipping);
  recorder().clear();
  device_->present();
  // Index 2 is the place of D3DRS_CLIPPING in the expected list above, after alpha test and
  // dithering. It has to move along if the order of the defaults changes.
  EXPECT_EQ(recorder().callsNamed("SetRenderState")[2], renderState(D3DRS_CLIPPING, FALSE));
}

TEST_F(DX8Test, CachesPassOneOfTwoIdenticalCallsAndForgetThemAtEveryPresent) {
  ASSERT_NE(openWithBuffer(), nullptr);
  recorder().clear();
  // The device's own state number 1 arrives at Direct3D as D3DTSS_MAGFILTER. The second, identical
  // call must leave no trace in the recorder.
  device_->setStageState(1, 1, D3DTEXF_LINEAR);
  device_->setStageState(1, 1, D3DTEXF_LINEAR);
  EXPECT_EQ(recorder().callsNamed("SetTextureStageState"), Calls{stageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)});
  // For the shader states and the blend key, the result tells whether the values were new: true
  // the first time, false for the repeat.
  EXPECT_TRUE(device_->setShaderStates(3, D3DCMP_GREATER, 128));
  EXPECT_FALSE(device_->setShaderStates(3, D3DCMP_GREATER, 128));
  EXPECT_TRUE(device_->setBlendKey(77));
  EXPECT_FALSE(device_->setBlendKey(77));
  // The same values as before must count as new after this present, which shows that the caches
  // were forgotten and not just compared.
  device_->present();
  recorder().clear();
  device_->setStageState(1, 1, D3DTEXF_LINEAR);
  EXPECT_EQ(recorder().count("SetTextureStageState"), 1u);
  EXPECT_TRUE(device_->setShaderStates(3, D3DCMP_GREATER, 128));
  EXPECT_TRUE(device_->setBlendKey(77));
}

// Each stage keeps its own bits: a stage with the bits another stage has is still set. Only the specular state,
// which is the device's, is shared.
TEST_F(DX8Test, StageStateBitsAreCachedPerStageAndSpecularForTheDevice) {
  ASSERT_NE(openWithBuffer(), nullptr);
  recorder().clear();
  // The first use of these bits sends four calls, the specular render state among them. Stage 1
  // below gets the same bits but only three calls, as specular is already on for the device.
  EXPECT_TRUE(device_->setShaderStageStates(0xF, 0));
  const Calls stage0 = {stageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), renderState(D3DRS_SPECULARENABLE, TRUE),
                        stageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
                        stageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)};
  EXPECT_EQ(recorder().calls(), stage0);
  recorder().clear();
  EXPECT_TRUE(device_->setShaderStageStates(0xF, 1));
  const Calls stage1 = {stageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                        stageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
                        stageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE)};
  EXPECT_EQ(recorder().calls(), stage1);
  recorder().clear();
  // Going back to stage 0 after stage 1 must also be a repeat; a single cache shared by both
  // stages would have forgotten the bits of stage 0.
  EXPECT_FALSE(device_->setShaderStageStates(0xF, 1));
  EXPECT_FALSE(device_->setShaderStageStates(0xF, 0));
  EXPECT_TRUE(recorder().calls().empty());
}

// The physical share is 22 percent of the memory after rounding, and the smaller figure wins. For
// 256 MB the share is about 56 MB, so 32 MB of video memory decide; for 24 GiB it is 0.22 * 4080,
// about 898 MB, which is less than 4000 MB of video memory but more than 256.
TEST_F(DX8Test, TheBudgetIsTheSmallerOfAShareOfPhysicalMemoryAndTheRoundedVideoMemory) {
  struct Case {
    const char* name;
    uint64_t physical;
    uint32_t video;
    uint32_t budget;
  };
  // 64 bits wide, because 24 * 1024 * mb does not fit into 32.
  const uint64_t mb = 1 << 20;
  const Case cases[] = {
      // 200 MB counts as 208 MB; 22 percent of it, truncated from the single-precision product.
      {"200 MB with ample video memory", 200 * mb, 1024 * mb, static_cast<uint32_t>(0.22f * (208.0f * mb))},
      {"200 MB without video memory", 200 * mb, 0, 0},
      {"256 MB with 32 MB", 256 * mb, 32 * mb, 32 * mb},
      {"24 GiB with 256 MB", 24 * 1024 * mb, 256 * mb, 268435456u},
      {"24 GiB with 4000 MB: the physical figure stops at 4080 MB", 24 * 1024 * mb, 4000 * mb,
       static_cast<uint32_t>(0.22f * (4080.0f * mb))},
      {"12 MB of video memory rounds to 16 MB", 24 * 1024 * mb, 12 * mb, 16 * mb},
      {"40 MB of video memory rounds to 64 MB", 24 * 1024 * mb, 40 * mb, 64 * mb},
  };
  // One device serves all cases: the budget has to follow the profile in force at the time of the
  // call, not the one at opening.
  ASSERT_NE(open(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
    profile.physicalMemory = c.physical;
    profile.videoMemory = c.video;
    D3D8Test::setAdapterProfile(profile);
    EXPECT_EQ(device_->textureMemoryBudget(), c.budget);
  }
}

// In a window the desktop format wins over the requested depth, so asking for 32 bits on a 16-bit
// desktop gives D3DFMT_R5G6B5. In full screen the requested depth decides. The depth format is the
// first candidate the profile accepts, and hasStencil() has to agree with it.
TEST_F(DX8Test, FormatsAndDepthFormatsFollowTheProfile) {
  struct Case {
    const char* name;
    D3DFORMAT desktop;
    std::vector<D3DFORMAT> depths;
    bool fullScreen;
    unsigned int depth;
    D3DFORMAT backBuffer;
    D3DFORMAT depthStencil;
    bool stencil;
  };
  const Case cases[] = {
      {"a 32-bit desktop", D3DFMT_X8R8G8B8, {D3DFMT_D24S8, D3DFMT_D16}, false, 32, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true},
      {"a 32-bit desktop without stencil", D3DFMT_X8R8G8B8, {D3DFMT_D24X8}, false, 32, D3DFMT_X8R8G8B8, D3DFMT_D24X8,
       false},
      {"a 16-bit desktop", D3DFMT_R5G6B5, {D3DFMT_D15S1, D3DFMT_D16}, false, 32, D3DFMT_R5G6B5, D3DFMT_D15S1, true},
      {"a 16-bit desktop without D15S1", D3DFMT_R5G6B5, {D3DFMT_D16}, false, 32, D3DFMT_R5G6B5, D3DFMT_D16, false},
      {"full screen at 16 bits", D3DFMT_X8R8G8B8, {D3DFMT_D16}, true, 16, D3DFMT_R5G6B5, D3DFMT_D16, false},
      {"no candidate passes: the last tried stays", D3DFMT_X8R8G8B8, {}, true, 32, D3DFMT_X8R8G8B8, D3DFMT_D16,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
    profile.displayMode.Format = c.desktop;
    // The host's own list is cleared so that only the depth formats of the row pass, both as a
    // surface format and as a match for the colour format.
    profile.acceptedFormats.clear();
    for (D3DFORMAT depth : c.depths) profile.acceptedFormats.push_back({D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth});
    profile.depthStencilMatches = c.depths;
    D3D8Test::setAdapterProfile(profile);
    ASSERT_NE(open(), nullptr);
    device_->createBackBuffer(nullptr, "formats", kWidth, kHeight, c.depth, c.fullScreen, buffer_);
    const D3DPRESENT_PARAMETERS& parameters = device_->presentParameters();
    EXPECT_EQ(parameters.BackBufferFormat, c.backBuffer);
    EXPECT_EQ(parameters.AutoDepthStencilFormat, c.depthStencil);
    EXPECT_EQ(static_cast<Draw::DX8Buffer*>(buffer_.get())->hasStencil(), c.stencil);
    // Full screen flips between two back buffers, while a window copies from a single one.
    EXPECT_EQ(parameters.BackBufferCount, c.fullScreen ? 2u : 1u);
    EXPECT_EQ(parameters.SwapEffect, c.fullScreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_COPY);
    EXPECT_NE(parameters.hDeviceWindow, nullptr);
    buffer_ = nullptr;
    delete device_;
    device_ = nullptr;
  }
}

// Runs on the fixture's clock, so waits are recorded in clock_.suspensions and can be checked as
// numbers.
TEST_F(DX8Test, PresentsArePacedToTheRefreshRateThroughTheClock) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  // A rate of 0 gives no frame time to compute, and the buffer is expected to assume 60 Hz, or
  // 1/60 of a second.
  profile.displayMode.RefreshRate = 0;
  D3D8Test::setAdapterProfile(profile);
  ASSERT_NE(openWithBuffer(), nullptr);
  auto* back = static_cast<Draw::DX8BackBuffer*>(buffer_.get());
  EXPECT_FLOAT_EQ(back->frameTime(), 0.016666668f);
  ASSERT_FALSE(device_->present());
  // The first present comes long after time 0 and does not wait.
  EXPECT_TRUE(clock_.suspensions.empty());
  EXPECT_DOUBLE_EQ(back->lastPresent(), 100.0);
  // Only 5 ms have passed since the last present. The expected wait is the rest of the frame less
  // a margin of 1 ms: 16.667 - 1 - 5 = 10.667 ms.
  clock_.time += 0.005;
  device_->present();
  ASSERT_EQ(clock_.suspensions.size(), 1u);
  EXPECT_NEAR(clock_.suspensions[0], 0.016666668 - 0.001 - 0.005, 1e-6);
  // 20 ms is longer than a frame, so this present must add no wait and the count stays at 1.
  clock_.time += 0.02;
  device_->present();
  EXPECT_EQ(clock_.suspensions.size(), 1u);

  // A rate the adapter does report is used as it is. The device is opened anew so that its buffer
  // is created under the changed profile.
  profile.displayMode.RefreshRate = 75;
  D3D8Test::setAdapterProfile(profile);
  delete device_;
  device_ = nullptr;
  ASSERT_NE(openWithBuffer(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<Draw::DX8BackBuffer*>(buffer_.get())->frameTime(), 1.0f / 75.0f);
}

TEST_F(DX8Test, WithoutTheOSDriverTheBufferLogsAndTheDeviceIsNotMade) {
  // Keeps the driver libraries from being loaded on demand. A driver that is registered already
  // would still be found, hence the skip below.
  JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
  if (J::DriverManager::lookup("OS", "Win32")) GTEST_SKIP() << "the OS driver was loaded by an earlier test";
  ASSERT_NE(open(), nullptr);
  device_->createBackBuffer(nullptr, "no window", kWidth, kHeight, 32, false, buffer_);
  EXPECT_TRUE(errorLogged("Draw::DX8DisplayDevice: can't find Win32 OS Driver"));
  // Creation still hands out a buffer, but one without a window. The failure shows only in
  // setBuffer(), which logs the error and leaves the device without a Direct3D device.
  EXPECT_EQ(buffer_->osDevice(), nullptr);
  device_->setBuffer(buffer_.get());
  EXPECT_EQ(device_->direct3DDevice(), nullptr);
  EXPECT_TRUE(errorLogged(" in setBuffer: D3DERR_INVALIDCALL"));
}

TEST_F(DX8Test, WindowEventsReachTheQueueByTheTable) {
  ASSERT_NE(openWithBuffer(), nullptr);
  Draw::OSWindow* window = buffer_->osDevice();
  ASSERT_NE(window, nullptr);
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  // The array serves as a probe: whether it still has its buffer shows if an event made the device
  // release its memory.
  device_->createVertexArray(0x101, 3, vertices);
  auto* array = static_cast<Draw::DX8VertexArray*>(vertices.get());
  ASSERT_TRUE(array->hasBuffer());
  for (uint32_t subKind : {13u, 14u, 15u, 16u, 17u, 18u, 20u}) {
    // The second data word differs for each event, while the first is 0 throughout, which for
    // sub-kind 13 means the focus is lost.
    window->postEvent({Draw::EventQueue::kWindowKind, subKind, nullptr, {0, subKind * 10, 0, 0}});
  }
  window->processMessages();
  std::vector<uint32_t> posted;
  // The comma makes the loop fetch an event first and then test it; an event of kind 0 ends the
  // loop.
  for (Draw::Event event{}; events_->get(event, false), event.kind != 0;) {
    EXPECT_EQ(event.data[0], 0u);
    posted.push_back(event.subKind);
  }
  // 14 and 16 are merged into one window change; 13 of a windowed device, 15 and 18 never reach the queue.
  EXPECT_EQ(posted, (std::vector<uint32_t>{14, 17, 20}));
  // None of the events so far may release device memory, not even the lost focus, because the
  // device is still in a window. Sub-kind 19 below must do so.
  EXPECT_TRUE(array->hasBuffer());
  window->postEvent({Draw::EventQueue::kWindowKind, 19, nullptr, {}});
  window->processMessages();
  EXPECT_FALSE(array->hasBuffer());
  // Losing the focus in full screen releases the device memory too.
  ASSERT_NE(array->lock(Draw::SimpleVertexArray::kRewrite), nullptr);
  array->unlock();
  window->setFullScreen(true);
  // The first word is 1 here, so the focus is gained and the buffer has to stay. The same event
  // with 0 follows and must release it.
  window->postEvent({Draw::EventQueue::kWindowKind, 13, nullptr, {1, 0, 0, 0}});
  window->processMessages();
  EXPECT_TRUE(array->hasBuffer());
  window->postEvent({Draw::EventQueue::kWindowKind, 13, nullptr, {0, 0, 0, 0}});
  window->processMessages();
  EXPECT_FALSE(array->hasBuffer());
}

}  // namespace
}  // namespace DX8Testing
