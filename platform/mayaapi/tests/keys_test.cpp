// A file's keys as the API shows them: animation curves on the translate and rotate channels with the key times
// in frames of the file's rate and the values in centimetres and radians; setting the current time places
// every keyed transform as its keys give it there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gltf_nodes.h"
#include "jkit_testing/temporary_folder.h"
#include "mayaapi/MAnimControl.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MItDag.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

MFnDependencyNode transformNamed(const std::string& name) {
  for (MItDag it; !it.isDone(); it.next()) {
    MDagPath path;
    it.getPath(path);
    if (MFnDependencyNode(path.node()).name() == name.c_str()) return MFnDependencyNode(path.node());
  }
  return MFnDependencyNode();
}

double plug(const std::string& node, const char* channel) {
  return transformNamed(node).findPlug(channel).asDouble();
}

MFnAnimCurve curveOn(const std::string& node, const char* channel) {
  MPlugArray sources;
  transformNamed(node).findPlug(channel).connectedTo(sources, true, false);
  return sources.length() ? MFnAnimCurve(sources[0].node()) : MFnAnimCurve();
}

class Keys : public testing::Test {
 protected:
  void SetUp() override {
    // At 30 frames a second: "mover" from the origin to (1, 2, 0) m over frames 0 to 30; "spinner" a quarter
    // turn about Y over frames 0 to 15; "still" without keys.
    MayaTesting::GltfNode mover{"mover"}, spinner{"spinner"}, still{"still"};
    mover.translationKeys = {{0.0, {0, 0, 0}}, {1.0, {1, 2, 0}}};
    spinner.rotationKeys = {{0.0, {0, 0, 0, 1}}, {0.5, {0, std::sin(kPi / 4), 0, std::cos(kPi / 4)}}};
    still.translation[0] = 3.0;
    MayaTesting::writeGltf(folder_.file("keyed.gltf"), {mover, spinner, still});
    ASSERT_TRUE(MFileIO::open(folder_.file("keyed.gltf").c_str()));
  }
  void TearDown() override { MFileIO::newFile(true); }

  JkitTesting::TemporaryFolder folder_;
};

TEST_F(Keys, CurvesCarryTheFilesKeysInFramesOfItsRate) {
  EXPECT_EQ(MTime::uiUnit(), MTime::kNTSCFrame);
  const MFnAnimCurve x = curveOn("mover", "translateX");
  ASSERT_EQ(x.numKeys(), 2u);
  EXPECT_EQ(x.time(1).unit(), MTime::kNTSCFrame);
  EXPECT_EQ(x.time(1).value(), 30.0) << "a whole frame, exactly";
  EXPECT_NEAR(x.value(1), 100.0, 1e-4);
  EXPECT_NEAR(curveOn("mover", "translateY").value(1), 200.0, 1e-4);
  const MFnAnimCurve turn = curveOn("spinner", "rotateY");
  ASSERT_EQ(turn.numKeys(), 2u);
  EXPECT_EQ(turn.time(1).value(), 15.0);
  EXPECT_NEAR(turn.value(1), kPi / 2, 1e-5);
  EXPECT_EQ(curveOn("spinner", "translateX").numKeys(), 0u) << "no translation keys, no curve";
  EXPECT_EQ(curveOn("still", "translateX").numKeys(), 0u);
}

TEST_F(Keys, SettingTheTimePlacesEveryKeyedTransform) {
  struct Case {
    double frame, moverX, moverY, spinnerY;
  };
  const Case cases[] = {{0, 0, 0, 0}, {15, 50, 100, kPi / 2}, {7.5, 25, 50, kPi / 4}, {45, 100, 200, kPi / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(c.frame, MTime::kNTSCFrame)));
    EXPECT_NEAR(plug("mover", "translateX"), c.moverX, 1e-3);
    EXPECT_NEAR(plug("mover", "translateY"), c.moverY, 1e-3);
    EXPECT_NEAR(plug("spinner", "rotateY"), c.spinnerY, 1e-5);
    EXPECT_NEAR(plug("spinner", "rotateX"), 0.0, 1e-5);
    EXPECT_NEAR(plug("still", "translateX"), 300.0, 1e-3);
  }
}

}  // namespace
