// What the animation entries of a context menu act on, kept alive by the menu's holder while it shows: an
// animated group hierarchy (its heart), an animated cluster instance, or a shader whose diffuse texture an
// animation of the shader's name moves on one instance.
#pragma once

#include <QtCore/QObject>

#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/shader.h"
#include "jutils/object.h"

namespace JEditor {

class AnimMenuGeomContext : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  explicit AnimMenuGeomContext(const J::Group& heart);
  ~AnimMenuGeomContext() override;

  J::Group heart() const { return heart_; }

 public slots:
  void onPlayGeometryAnim();
  void onPlayGeometryAnimBackwards();
  // The heart's properties on their "&Animations" tab.
  void onAnimateGeometry();

 private:
  J::Group heart_;
};

class AnimMenuClusterContext : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  explicit AnimMenuClusterContext(const J::ClusterInstance& cluster);
  ~AnimMenuClusterContext() override;

  J::ClusterInstance cluster() const { return cluster_; }

 public slots:
  void onPlayGeometryAnim();
  void onPlayGeometryAnimBackwards();
  // The cluster instance's properties on their "&Animations" tab.
  void onAnimateGeometry();

 private:
  J::ClusterInstance cluster_;
};

class AnimMenuShaderContext : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  AnimMenuShaderContext(const J::Shader& shader, const J::Instance& instance);
  ~AnimMenuShaderContext() override;

  J::Shader shader() const { return shader_; }
  J::Instance instance() const { return instance_; }

 public slots:
  // The shader's own animation on its diffuse texture, on this instance.
  void onAnimateShader();

 private:
  J::Shader shader_;
  J::Instance instance_;
};

}  // namespace JEditor
