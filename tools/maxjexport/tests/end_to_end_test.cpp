// Scenes exported end to end by the programs: a glTF scene that the test writes (a zone, a box textured red
// over blue, a lamp and the camera "camera" facing the box) through `jmaxhost --batch`, listed by `jds` and
// shown by `jview` headless; and package models exported into a zone of their own, audited by `jds` and seen
// through one of the model's cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "jkit_testing/png_reader.h"
#include "jkit_testing/program_location.h"
#include "program_run.h"
#include "props_testing.h"
#include "walk_testing.h"

namespace {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;
using MaxHostTesting::withoutLibraryLines;

// Drives the three programs as separate processes that hand files to one another in a temporary
// folder: the host turns a scene into a database, jds lists or audits that database, and jview
// draws it into a PNG whose pixels are checked. Each step needs the file of the step before, so
// the tests check the export before they go on. The base file, and for the written scene its
// texture too, have to be in the folder before the host runs. The package models are read from the
// directory named here, which must exist on the machine.
const char kModels[] = "/usr/share/assimp/models";


// Copies the values as they lie in memory, so T has to be a plain type such as float or uint16_t.
// glTF buffers are little-endian, which this matches only on a little-endian machine.
template <class T>
void append(std::string& bytes, const std::vector<T>& values) {
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The cube from (-1, -1, -1) to (1, 1, 1), each face showing the whole map upright, its top edge towards +Y
// (towards -Z on the top face).
std::string texturedCubeBuffer(size_t& normalsAt, size_t& uvsAt, size_t& indicesAt) {
  // The outward normal with the directions to the right and upwards across the face. In every row
  // u x v = n, which makes the triangles below counterclockwise seen from outside, the front side
  // in glTF.
  struct Side {
    float n[3], u[3], v[3];
  };
  const Side sides[] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  // Steps along u and v, then the texture coordinate. The second coordinate is 0 at the upper
  // corners because glTF puts the map's origin at its top left.
  const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;
  for (const Side& side : sides) {
    // The number of corners so far: 0 for the first face, 4 for the second, 20 for the last.
    const auto base = static_cast<uint16_t>(positions.size() / 3);
    for (const auto& corner : corners) {
      // First corner of the first face: (0, 0, 1) - (1, 0, 0) - (0, 1, 0) = (-1, -1, 1).
      for (int i = 0; i < 3; ++i) positions.push_back(side.n[i] + corner[0] * side.u[i] + corner[1] * side.v[i]);
      // Corners are not shared between faces, as each face needs its own normal and map
      // coordinates; hence 24 of them and not 8.
      normals.insert(normals.end(), side.n, side.n + 3);
      uvs.insert(uvs.end(), {corner[2], corner[3]});
    }
    // Two triangles for each face, split along one diagonal: the second face gives 4, 5, 6 and 4,
    // 6, 7.
    indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                   uint16_t(base + 3)});
  }
  std::string bytes;
  append(bytes, positions);
  // Each offset is the size just before its block is added: normals at 288, map coordinates at
  // 576, indices at 768, 840 bytes in all.
  normalsAt = bytes.size();
  append(bytes, normals);
  uvsAt = bytes.size();
  append(bytes, uvs);
  indicesAt = bytes.size();
  append(bytes, indices);
  return bytes;
}

// The zone with the box "Crate" of material "Crate" at the origin, the camera "camera" 6 along +Z looking at
// it, and the lamp "Lamp" between them.
std::string texturedScene(const std::string& map) {
  size_t normalsAt = 0, uvsAt = 0, indicesAt = 0;
  // Has to run before the JSON is put together, since it fills in the three offsets that the
  // buffer views use.
  const std::string buffer = texturedCubeBuffer(normalsAt, uvsAt, indicesAt);
  auto view = [](size_t offset, size_t length) {
    return "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(length) + "}";
  };
  // The export properties travel in the scene's extras, so the command line needs no --prop. The
  // camera has no rotation because a glTF camera looks along -Z. The accessor counts 24 and 36 are
  // written out and must agree with the cube's buffer.
  return "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_lights_punctual\"],"
         "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"type\":\"point\",\"intensity\":3,\"range\":20}]}},"
         "\"scene\":0,\"scenes\":[{\"nodes\":[0],\"extras\":{\"DoBatchExport\":\"yes\",\"JBaseFilename\":\"base.j\"}}],"
         "\"nodes\":[{\"name\":\"ZONE_Level\",\"children\":[1,2,3]},{\"name\":\"Crate\",\"mesh\":0},"
         "{\"name\":\"camera\",\"camera\":0,\"translation\":[0,0,6]},"
         "{\"name\":\"Lamp\",\"translation\":[0,0,2.5],\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}],"
         "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,\"znear\":0.1,\"zfar\":100,"
         "\"aspectRatio\":1}}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3,"
         "\"material\":0}]}],"
         "\"materials\":[{\"name\":\"Crate\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0},"
         "\"metallicFactor\":0}}],"
         "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" + map + "\"}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":24,\"type\":\"VEC3\",\"min\":[-1,-1,-1],"
         "\"max\":[1,1,1]},{\"bufferView\":1,\"componentType\":5126,\"count\":24,\"type\":\"VEC3\"},"
         "{\"bufferView\":2,\"componentType\":5126,\"count\":24,\"type\":\"VEC2\"},"
         "{\"bufferView\":3,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}],"
         "\"bufferViews\":[" + view(0, normalsAt) + "," + view(normalsAt, uvsAt - normalsAt) + "," +
         view(uvsAt, indicesAt - uvsAt) + "," + view(indicesAt, buffer.size() - indicesAt) +
         "],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + WalkTesting::base64(buffer) + "\"}]}";
}

// A pixel is 0xAARRGGBB: from 0xFFC81E0A the three functions give 200, 30 and 10.
unsigned int red(unsigned int pixel) { return pixel >> 16 & 0xFF; }
unsigned int green(unsigned int pixel) { return pixel >> 8 & 0xFF; }
unsigned int blue(unsigned int pixel) { return pixel & 0xFF; }

// The picture needs at least one row and one column, because the unsigned w - 1 and h - 1 would
// wrap at zero. The background is opaque black.
void expectBackgroundCorners(const JkitTesting::Picture& picture) {
  const unsigned int w = picture.width, h = picture.height;
  for (const auto& corner : {std::pair{0u, 0u}, {w - 1, 0u}, {0u, h - 1}, {w - 1, h - 1}}) {
    EXPECT_EQ(picture.at(corner.first, corner.second), 0xFF000000u) << corner.first << "," << corner.second;
  }
}

class EndToEnd : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder_.file(name); }
  // Running in the folder lets the tests use bare file names, and taking the library's lines out
  // of the error text lets them compare it exactly.
  ProgramRun run(std::vector<std::string> arguments) {
    ProgramRun done = runProgram(arguments, folder_.path());
    done.err = withoutLibraryLines(done.err);
    return done;
  }
  ProgramRun jds(const std::string& database, const std::string& command) {
    return run({JDS_PROGRAM, "r", database, "-c", command});
  }
  // The viewer's last frame of a 160 x 120 window after the camera view was chosen ('w').
  JkitTesting::Picture shot(const std::string& database, const std::vector<std::string>& options) {
    // 0x77 is the character code of 'w', pressed and released at 2. The caller's options go before
    // the database, which comes last.
    std::vector<std::string> arguments{JVIEW_PROGRAM, "-jheadless", "-jstep",       "0.25",   "-jticks", "8",
                                       "-jkeys",      "2+0x77,2-0x77", "-jscreenshot", "shot.png", "-g",      "160",
                                       "120",         "-s"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(database);
    const ProgramRun viewed = run(arguments);
    // A failed run does not end the test here, so callers check the picture's size before they
    // trust its pixels.
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    return JkitTesting::readPng(path("shot.png"));
  }
  void expectNoErrorLogged() const {
    // Only lines that begin with "error|" count; warnings are allowed.
    for (const std::string& line : ExportTesting::exporterLines(path("JExport.log"))) {
      EXPECT_NE(line.rfind("error|", 0), 0u) << line;
    }
  }
  // A package model exported into a zone of that name; true when the run succeeded.
  bool exportModel(const std::string& model, const std::string& zone, const std::string& output) {
    // The models carry no export properties of their own, so these are given on the command line.
    const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop",
                                     "JBaseFilename=" + path("base.j"), "--zone", zone,
                                     std::string(kModels) + "/" + model, path(output)});
    EXPECT_EQ(exported.status, 0) << exported.err;
    return exported.status == 0;
  }

  PropsTesting::TemporaryFolder folder_;
};

TEST_F(EndToEnd, ATexturedSceneIsListedAndShownRedOverBlue) {
  folder_.write("base.j", readFile(JEXPORT7_TEST_BASE));
  WalkTesting::writeRedOverBlue(path("redblue.png"));
  folder_.write("scene.gltf", texturedScene("redblue.png"));
  const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", "scene.gltf", "level.j"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Compared whole, so any further warning or error from the export fails the test.
  EXPECT_EQ(exported.err, "warning|exporter|Setting Light 'Lamp' intensity at radius to 0.1 (intensity at origin < 1.01)\n");
  expectNoErrorLogged();

  const ProgramRun listed = jds("level.j", "query all");
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The texture takes its name from the file, in capitals and without the extension: redblue.png
  // becomes REDBLUE.
  for (const char* fact : {"JtMesh$Crate isa JtMesh\n", "JtSurface$Crate isa JtSurface\n",
                           "JtTexture$REDBLUE isa JtTexture\n", "JtCameraInstance$camera isa JtCameraInstance\n",
                           "JtLight$Lamp isa JtLight\n"}) {
    EXPECT_NE(listed.out.find(fact), std::string::npos) << fact;
  }
  ASSERT_EQ(jds("level.j", "exportXML level.xml").status, 0);
  const std::string xml = readFile(path("level.xml"));
  for (const char* element : {"<Mesh name=\"Crate\"", "<Shader name=\"Crate\"", "<Texture name=\"REDBLUE\""}) {
    EXPECT_NE(xml.find(element), std::string::npos) << element;
  }

  const JkitTesting::Picture picture = shot("level.j", {});
  ASSERT_EQ(picture.width, 160u);
  ASSERT_EQ(picture.height, 120u);
  // Both points lie on the middle column, 20 rows above and below the middle row 60, so one falls
  // on the red half of the map and the other on the blue. A map upside down would swap them.
  const unsigned int above = picture.at(80, 40), below = picture.at(80, 80);
  EXPECT_GT(red(above), 200u) << std::hex << above;
  EXPECT_LT(blue(above) + green(above), 40u) << std::hex << above;
  EXPECT_GT(blue(below), 200u) << std::hex << below;
  EXPECT_LT(red(below) + green(below), 40u) << std::hex << below;
  expectBackgroundCorners(picture);
}

TEST_F(EndToEnd, PackageModelsExportIntoAZoneThatJdsAuditsAndTheirCameraShows) {
  folder_.write("base.j", readFile(JEXPORT7_TEST_BASE));
  struct Model {
    const char* file;
    const char* zone;
    const char* facts[2];
  };
  // The duck has to stay last: every pass overwrites model.j, and the picture after the loop is
  // taken from whatever the last pass left there.
  const Model models[] = {
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", "ZONE_Box", {"JtMesh$nodes[1] isa JtMesh\n", "JtSurface$Texture"}},
      {"Collada/duck.dae", "ZONE_Duck", {"JtMesh$LOD3sp isa JtMesh\n", "JtCameraInstance$camera1 isa"}},
  };
  for (const Model& model : models) {
    SCOPED_TRACE(model.file);
    // Fatal, because after a failed export the checks below could be reading the previous model's
    // database.
    ASSERT_TRUE(exportModel(model.file, model.zone, "model.j"));
    expectNoErrorLogged();
    const ProgramRun audit = jds("model.j", "audit");
    EXPECT_EQ(audit.status, 0) << audit.err;
    EXPECT_EQ(audit.err, "");
    EXPECT_NE(audit.out.find("class Zone 1 objects totaling "), std::string::npos) << audit.out;
    EXPECT_NE(audit.out.find("class Shader 1 objects totaling "), std::string::npos) << audit.out;
    EXPECT_NE(audit.out.find("\nTotal count = "), std::string::npos) << audit.out;
    const ProgramRun listed = jds("model.j", "query all");
    for (const char* fact : model.facts) EXPECT_NE(listed.out.find(fact), std::string::npos) << fact;
  }

  // The duck through its camera: yellow about the middle of the view, the clear colour round it.
  const JkitTesting::Picture picture = shot("model.j", {"-l", "-c", "camera1"});
  ASSERT_EQ(picture.width, 160u);
  unsigned int yellow = 0;
  // Rows 30 to 69 and columns 50 to 109 make 40 x 60 = 2400 pixels, of which more than an eighth
  // must be yellow. The low bar leaves room for shading and for the duck's outline.
  for (unsigned int y = 30; y < 70; ++y) {
    for (unsigned int x = 50; x < 110; ++x) {
      const unsigned int pixel = picture.at(x, y);
      // Strong red and green with little blue; the black background fails the first condition.
      if (red(pixel) > 150 && green(pixel) > 120 && blue(pixel) < 100) ++yellow;
    }
  }
  EXPECT_GT(yellow, 300u) << "of 2400 pixels about the middle";
  expectBackgroundCorners(picture);
}

}  // namespace
