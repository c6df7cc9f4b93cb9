// Scenes converted end to end by the programs: the textured scene through `maya65ToJ` (its groups where the
// 3ds Max host's export puts them, listed by `jds`, shown by `jview` headless through "camera"), and package
// models converted, audited and seen through one of their cameras.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "jkit_testing/png_reader.h"
#include "jkit_testing/program_location.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/zone.h"
#include "maya_fixture.h"
#include "textured_scene.h"

namespace {

using MayaExportTesting::ProgramRun;

// The pixel is one packed number with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
// For 0xFFC81E0A the three functions give 200, 30 and 10. The top byte is masked away, so opaque
// black, 0xFF000000, gives zero for each.
unsigned int red(unsigned int pixel) { return pixel >> 16 & 0xFF; }
unsigned int green(unsigned int pixel) { return pixel >> 8 & 0xFF; }
unsigned int blue(unsigned int pixel) { return pixel & 0xFF; }

// Removes the notes about loaded libraries, with or without their "info|utils|" prefix, so that a
// test can compare the rest of the error text with an empty string. The pattern includes the line
// end, so no blank line is left behind.
std::string withoutLibraryLines(const std::string& text) {
  return std::regex_replace(text, std::regex("(info\\|utils\\|)?Loaded library '[^']*'\n"), "");
}

// A 160 x 120 picture is probed at (0,0), (159,0), (0,119) and (159,119). The sizes are unsigned,
// so an empty picture would wrap w - 1 round to a huge coordinate; callers check the picture's
// size first.
void expectBackgroundCorners(const JkitTesting::Picture& picture) {
  const unsigned int w = picture.width, h = picture.height;
  // The first pair is spelled out because the braced ones after it take their type from it.
  for (const auto& corner : {std::pair{0u, 0u}, {w - 1, 0u}, {0u, h - 1}, {w - 1, h - 1}}) {
    EXPECT_EQ(picture.at(corner.first, corner.second), 0xFF000000u) << corner.first << "," << corner.second;
  }
}

class EndToEnd : public MayaExportTesting::MayaTest {
 protected:
  // The programs work in the test's own folder, so a bare "level.j" in the arguments and
  // path("level.j") in a test name the same file.
  ProgramRun run(std::vector<std::string> arguments) const {
    ProgramRun done = MaxHostTesting::runProgram(arguments, dir_);
    done.err = withoutLibraryLines(done.err);
    return done;
  }
  ProgramRun jds(const std::string& database, const std::string& command) const {
    return run({JDS_PROGRAM, "r", database, "-c", command});
  }
  // The viewer's last frame of a 160 x 120 window after the camera view was chosen ('w').
  JkitTesting::Picture shot(const std::string& database, const std::vector<std::string>& options) const {
    std::vector<std::string> arguments{JVIEW_PROGRAM, "-jheadless",   "-jstep",   "0.25", "-jticks", "8",
                                       "-jkeys",      "2+0x77,2-0x77", "-jscreenshot", "shot.png", "-g", "160",
                                       "120",         "-s"};
    // The caller's options go in before the database, which stays the last argument.
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(database);
    const ProgramRun viewed = run(arguments);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // picture. A failed run is only recorded here, and the tests stop at their own check of the
    // picture's width.
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    return JkitTesting::readPng(path("shot.png"));
  }
};

// The groups below the group (all of them, or those of the given names) by name, each with its position
// relative to the zone's root; one database open at a time, as both are copies of one base.
std::map<std::string, Maths::Vec3<float>> groupPositions(const std::string& file, const char* zone, const char* top,
                                                         const std::map<std::string, Maths::Vec3<float>>& names) {
  std::map<std::string, Maths::Vec3<float>> positions;
  const J::Database database = J::Database::open(file.c_str(), J::Database::kRead);
  EXPECT_TRUE(database.valid()) << file;
  const J::Group root = J::Zone::find(zone, database).root();
  // Without a top group the wanted names are looked up one by one in the whole database, and only
  // the keys of the map are used, not its positions.
  if (!top) {
    for (const auto& named : names) {
      const J::Group group = J::Group::find(named.first.c_str(), database);
      // A name that is not found is left out rather than given a zero position, so the caller can
      // report it as missing.
      if (group.valid()) positions[named.first] = group.position(root);
    }
    return positions;
  }
  // With a top group its children decide which names are listed, and the names argument plays no
  // part.
  const J::List children = J::Group::find(top, database).children();
  for (unsigned int c = 0; c < children.size(); ++c) {
    const J::Group group = J::Group::cast(children.at(c));
    positions[static_cast<const char*>(group.name())] = group.position(root);
  }
  return positions;
}

// The converter puts the scene's groups below a group "ZONE_Level" in the zone "tempZone", while
// the host's export has a zone of that name. So the names are taken from the converted file first
// and then looked up in the exported one, each position being relative to the root of its own
// zone.
void expectGroupsPlacedAlike(const std::string& maya, const std::string& max) {
  const auto converted = groupPositions(maya, "tempZone", "ZONE_Level", {});
  // The loop below would pass on an empty map, so the count comes first. A failure here leaves
  // this helper only; the calling test goes on.
  ASSERT_EQ(converted.size(), 3u);
  const auto exported = groupPositions(max, "ZONE_Level", nullptr, converted);
  for (const auto& [name, at] : converted) {
    const auto namesake = exported.find(name);
    ASSERT_NE(namesake, exported.end()) << name;
    EXPECT_NEAR(at.x, namesake->second.x, 1e-5) << name;
    EXPECT_NEAR(at.y, namesake->second.y, 1e-5) << name;
    EXPECT_NEAR(at.z, namesake->second.z, 1e-5) << name;
  }
  // The comparison above shows only that both files agree, which they would also do if neither
  // negated z. This pins the sign and the size of one known position.
  EXPECT_NEAR(converted.at("camera").z, -5.0f, 1e-5) << "z negated";
}

TEST_F(EndToEnd, TheTexturedSceneIsPlacedAsTheMaxRoadPlacesItListedAndShownRedOverBlue) {
  MayaExportTesting::writeRedOverBlue(path("redblue.png"));
  MayaExportTesting::writeTexturedScene(dir_, "scene", "redblue.png");
  const ProgramRun converted = run({MAYA65TOJ_PROGRAM, "-b", path("base.j"), "-o", "level.j", "scene.gltf"});
  ASSERT_EQ(converted.status, 0) << converted.err;
  // A clean conversion says nothing beyond the library lines already removed, so a new warning
  // fails the test too.
  EXPECT_EQ(converted.err, "");
  const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", "scene.gltf", "max.j"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  expectGroupsPlacedAlike(path("level.j"), path("max.j"));

  const ProgramRun listed = jds("level.j", "query all");
  EXPECT_EQ(listed.status, 0) << listed.err;
  // Each fact ends with the line end, so a class whose name merely begins with the expected one
  // does not match.
  for (const char* fact : {"JtMesh$Crate isa JtMesh\n", "JtSurface$Crate isa JtSurface\n",
                           "JtTexture$REDBLUE isa JtTexture\n", "JtCameraInstance$camera isa JtCameraInstance\n",
                           "JtLight$LampShape isa JtLight\n", "JtBody$CrateShape isa JtBody\n"}) {
    EXPECT_NE(listed.out.find(fact), std::string::npos) << fact << listed.out;
  }

  const JkitTesting::Picture picture = shot("level.j", {});
  ASSERT_EQ(picture.width, 160u);
  ASSERT_EQ(picture.height, 120u);
  // Both points are in the middle column, 20 rows above and 20 rows below the middle row, 60, so
  // each falls on its own half of the two-coloured map.
  const unsigned int above = picture.at(80, 40), below = picture.at(80, 80);
  // The limits leave room for shading and filtering: the wanted colour must exceed 200, and the
  // other two must stay below 120 together.
  EXPECT_GT(red(above), 200u) << std::hex << above;
  EXPECT_LT(blue(above) + green(above), 120u) << std::hex << above;
  EXPECT_GT(blue(below), 200u) << std::hex << below;
  EXPECT_LT(red(below) + green(below), 120u) << std::hex << below;
  expectBackgroundCorners(picture);
}

// Turns each three bytes into four digits of six bits and fills a short last group with '='. The
// two bytes "Ma" make the group 0x4D6100, whose digits 19, 22 and 4 give "TWE", and the missing
// third byte gives the '='.
std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    // The cast to an unsigned byte matters where char is signed: a byte of 0x80 or more would
    // otherwise be widened with ones and overwrite the bits of the byte before it.
    if (left > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    text += kDigits[group >> 18 & 63];
    text += kDigits[group >> 12 & 63];
    text += left > 1 ? kDigits[group >> 6 & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

// The map named by a path relative to the scene's folder (not the working folder), and the map carried in the
// file under a name without an extension: each road finds it, and the viewer shows the crate red over blue.
TEST_F(EndToEnd, RelativeAndEmbeddedMapsAreFoundOnBothRoadsAndShown) {
  ASSERT_EQ(mkdir(path("scenes").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("maps").c_str(), 0755), 0);
  MayaExportTesting::writeRedOverBlue(path("maps/redblue.png"));
  MayaExportTesting::writeTexturedScene(path("scenes"), "relative", "../maps/redblue.png");
  // The given text ends up inside a quoted JSON string. The quote after the base64 data closes
  // that string early and opens a "name" property, whose own closing quote is the one the scene
  // writer adds.
  MayaExportTesting::writeTexturedScene(
      path("scenes"), "embedded",
      "data:image/png;base64," + base64(MaxHostTesting::readFile(path("maps/redblue.png"))) + "\",\"name\":\"redblue");
  for (const char* scene : {"scenes/relative.gltf", "scenes/embedded.gltf"}) {
    SCOPED_TRACE(scene);
    // The scene is named from the folder above "scenes". A "../maps" taken from the working folder
    // would therefore point outside the test's folder, and the map would not be found.
    const ProgramRun converted = run({MAYA65TOJ_PROGRAM, "-b", path("base.j"), "-o", "maya.j", scene});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", scene, "max.j"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The host may say other things in its error text, so only a complaint that names
    // "textureCreator" counts as a failure here.
    EXPECT_EQ(exported.err.find("textureCreator"), std::string::npos) << exported.err;
    for (const char* database : {"maya.j", "max.j"}) {
      SCOPED_TRACE(database);
      const JkitTesting::Picture picture = shot(database, {});
      ASSERT_EQ(picture.width, 160u);
      const unsigned int above = picture.at(80, 40), below = picture.at(80, 80);
      EXPECT_GT(red(above), 200u) << std::hex << above;
      EXPECT_LT(blue(above) + green(above), 120u) << std::hex << above;
      EXPECT_GT(blue(below), 200u) << std::hex << below;
      EXPECT_LT(red(below) + green(below), 120u) << std::hex << below;
    }
  }
}

TEST_F(EndToEnd, PackageModelsConvertIntoAZoneThatJdsAuditsAndTheirCameraShows) {
  struct Model {
    const char* file;
    const char* facts[2];
  };
  // Some facts are cut short on purpose: "JtSurface$Texture" matches any surface whose name begins
  // so, while the mesh facts run to the end of their line.
  const Model models[] = {
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", {"JtMesh$nodes[1] isa JtMesh\n", "JtSurface$Texture"}},
      {"Collada/duck.dae", {"JtMesh$LOD3sp isa JtMesh\n", "JtCameraInstance$camera1 isa"}},
  };
  // Each model overwrites "model.j". The duck has to stay last, because the picture after the loop
  // is taken from the file that the last round leaves.
  for (const Model& model : models) {
    SCOPED_TRACE(model.file);
    const ProgramRun converted = run({MAYA65TOJ_PROGRAM, "-b", path("base.j"), "-o", "model.j",
                                      std::string(HOSTSCENE_MODELS) + "/" + model.file});
    ASSERT_EQ(converted.status, 0) << converted.err;
    // Unlike the textured scene, these models may give warnings and notes; only error lines are
    // refused.
    EXPECT_EQ(converted.err.find("error|"), std::string::npos) << converted.err;
    const ProgramRun audit = jds("model.j", "audit");
    EXPECT_EQ(audit.status, 0) << audit.err;
    EXPECT_EQ(audit.err, "");
    EXPECT_NE(audit.out.find("class Zone 1 objects totaling "), std::string::npos) << audit.out;
    EXPECT_NE(audit.out.find("class Shader 1 objects totaling "), std::string::npos) << audit.out;
    const ProgramRun listed = jds("model.j", "query all");
    for (const char* fact : model.facts) EXPECT_NE(listed.out.find(fact), std::string::npos) << fact << listed.out;
  }

  // The duck through its camera: yellow about the middle of the view, the clear colour round it.
  const JkitTesting::Picture picture = shot("model.j", {"-l", "-c", "camera1"});
  ASSERT_EQ(picture.width, 160u);
  // The window runs from (40,30) to (119,89), 80 x 60 pixels. More than 300 yellow ones is about a
  // sixteenth of it, enough to show the duck without depending on its exact outline.
  unsigned int yellow = 0;
  for (unsigned int y = 30; y < 90; ++y) {
    for (unsigned int x = 40; x < 120; ++x) {
      const unsigned int pixel = picture.at(x, y);
      // Asking for little blue keeps out white and grey pixels, which would pass the limits for
      // red and green.
      if (red(pixel) > 150 && green(pixel) > 120 && blue(pixel) < 100) ++yellow;
    }
  }
  EXPECT_GT(yellow, 300u) << "of 4800 pixels about the middle";
  expectBackgroundCorners(picture);
}

}  // namespace
