// What the drawing tests share: a renderer over the recording driver looking down +z from the origin with
// its default perspective (near 1, far 1000), unit-cube triangle models placed by the model matrix, and
// shaders drawn at once or deferred to the flush.
#pragma once

#include <string>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/light.h"
#include "jdraw/model.h"
#include "jdraw/shader.h"
#include "jdraw/vertex_array.h"
#include "renderer_fixture.h"

namespace DrawTest {

using Strings = std::vector<std::string>;

class DrawFixture : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
    vertices_ = renderer_->createVertexArray(Draw::CompiledFVF::kPosition, 3);
    opaque_ = renderer_->createShader();
    translucent_ = renderer_->createShader();
    translucent_->enable(31);
  }
  void TearDown() override {
    opaque_ = translucent_ = nullptr;
    vertices_ = nullptr;
    RendererFixture::TearDown();
  }

  // One triangle with the unit cube around the origin as bounds, or none.
  Utils::Ref<Draw::Model> cube(bool bounded = true) {
    Utils::Ref<Draw::Model> model = renderer_->createModel(vertices_.get(), Draw::kTriangles, 0);
    model->add(0, 1, 2);
    if (bounded) model->setBounds(Maths::Box3f(-1, -1, -1, 1, 1, 1));
    return model;
  }
  void placeAt(float x, float y, float z) {
    Maths::Matrix4f placement;
    placement.setIdentity();
    placement.position() = Maths::Vec3<float>(x, y, z);
    renderer_->setMatrix(Draw::kModelMatrix, placement);
  }
  unsigned int draw(Draw::Model* model, Draw::Shader* shader, Draw::Material* material = nullptr,
                    Draw::LightList* lights = nullptr) {
    return renderer_->drawModel(model, shader, material, lights, nullptr);
  }
  std::string nameOf(const void* object) const { return Recorder::theRecorder().nameOf(object); }
  // The recorded names of the models that rendered since the mark, in order.
  Strings rendered(size_t since) const {
    Strings names;
    for (const std::string& call : callsSince(since)) {
      const size_t dot = call.find(".render(");
      if (dot != std::string::npos) names.push_back(call.substr(0, dot));
    }
    return names;
  }

  Utils::Ref<Draw::VertexArray> vertices_;
  Utils::Ref<Draw::Shader> opaque_;
  Utils::Ref<Draw::Shader> translucent_;
};

}  // namespace DrawTest
