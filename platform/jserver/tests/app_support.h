// Helpers of the application tests: the run time's options handed to init as a program's arguments, a
// listener that records the ticks, a texture of one colour, a small lit scene in a database (a zone with a
// camera looking along +z, a box in front of it, painted with or without a diffuse map, and a light), and
// PNG files read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jkit_testing/png_reader.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/light.h"
#include "jserver/listeners.h"
#include "jserver/mesh.h"
#include "jserver/scope.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"

namespace JServerTest {

// init with the program name "app" and the arguments; what stays of the arguments after it.
inline std::vector<std::string> initWith(std::vector<std::string> arguments, unsigned int* result = nullptr) {
  arguments.insert(arguments.begin(), "app");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  const unsigned int code = J::Application::app().init(argc, argv.data());
  if (result) *result = code;
  return std::vector<std::string>(argv.begin() + 1, argv.begin() + argc);
}

// Records the time of every tick; calls `shutdown` at the tick `stopAt` (0: never).
class TickRecorder : public J::ApplicationListener {
 public:
  TickRecorder() { J::Application::app().addListener(this); }
  ~TickRecorder() override { J::Application::app().removeListener(this); }

  void onTick(double time) override {
    times.push_back(time);
    if (stopAt != 0 && times.size() == stopAt) J::Application::app().shutdown();
  }
  void onClose() override { ++closes; }

  std::vector<double> times;
  unsigned int stopAt = 0;
  unsigned int closes = 0;
};

// PNG files read back as pixels.
using JkitTesting::Picture;
using JkitTesting::readPng;

// A texture whose top level, 2 x 2, is a bitmap of one colour; below it a level comes from reducing it.
inline J::Texture plainTexture(const J::Database& database, const Maths::Color4b& colour) {
  const Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(2, 2, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < 2; ++y) {
    for (unsigned int x = 0; x < 2; ++x) pixmap->format()->setPixel(x, y, colour, pixmap.get());
  }
  J::Texture texture = J::Texture::create("plain", 2, database);
  EXPECT_EQ(texture.setLevel(1, J::Bitmap::create("plainLevel", pixmap.get(), database)), 0u);
  return texture;
}

// A zone whose root holds the eye group (camera and light at the origin, looking along +z) and a box group
// 4 ahead carrying a unit box of one colour, kept in memory by a scope around the eye.
struct LitBox {
  explicit LitBox(const J::Database& database, const Maths::Color4b& colour = Maths::Color4b(0xFFFF8040u),
                  const J::TextureEffect& diffuseMap = J::TextureEffect()) {
    zone = J::Zone::create("room", database);
    eye = J::Group::create("eye", zone.root(), database);
    camera = J::Camera::create("camera", eye, database);
    lamp = J::Light::create("lamp", database);
    lamp.setColor(Maths::Vec3<float>(0.2f, 0.2f, 0.2f));
    lamp.setRadius(50.0f);
    light = J::Instance::create("lamp", lamp, eye, database);
    boxGroup = J::Group::create("boxGroup", zone.root(), database);
    boxGroup.setPosition(Maths::Vec3<float>(0.0f, 0.0f, 4.0f));
    shader = J::Shader::create("paint", diffuseMap, database);
    shader.setDiffuseColor(Maths::Vec4<float>(1.0f, 0.5f, 0.25f, 1.0f));
    mesh = J::Mesh::create("box", database);
    buildBox(colour);
    box = J::Instance::create("box", mesh, boxGroup, database);
    mesh.setLightable(true);
    box.setLightable(true);
    scope = J::Scope::create(eye, 1);
  }

  void buildBox(const Maths::Color4b& colour) {
    static const float kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                         {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                         {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
    static const unsigned int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                              {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    static const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    J::VertexIterator vertices = mesh.vertices();
    J::WedgeIterator wedges = mesh.wedges();
    J::TriangleIterator triangles = mesh.triangles();
    for (unsigned int face = 0; face < 6; ++face) {
      unsigned int corners[4];
      for (unsigned int i = 0; i < 4; ++i) {
        const float* c = kCorners[kFaces[face][i]];
        const unsigned int vertex = vertices.add(Maths::Vec3<float>(c[0], c[1], c[2]));
        corners[i] = wedges.add(vertex, colour, Maths::Vec3<float>(kNormals[face][0], kNormals[face][1], kNormals[face][2]),
                                Maths::Vec2<float>(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
      }
      triangles.add(corners[0], corners[1], corners[2], shader);
      triangles.add(corners[0], corners[2], corners[3], shader);
    }
  }

  J::Zone zone;
  J::Group eye;
  J::Camera camera;
  J::Light lamp;
  J::Instance light;
  J::Group boxGroup;
  J::Shader shader;
  J::Mesh mesh;
  J::Instance box;
  J::Scope scope;
};

}  // namespace JServerTest
