// For the tests of builders: the level scene (a zone with a camera and a light) with nodes added under its
// zone, exported in batch and read back from the output database.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "jserver/database.h"
#include "level_scene.h"
#include "maxsdk/material.h"
#include "walk_testing.h"

namespace ExportTesting {

class LevelExportTest : public WalkTesting::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    scene_ = std::make_unique<ExportTesting::LevelScene>();
    scene_->setTextProperty("DoBatchExport", "yes");
    scene_->makeCurrent();
  }

  MaxHost::SceneNode& zone() { return *static_cast<MaxHost::SceneNode*>(scene_->root().GetChildNode(0)); }

  MaxHost::SceneNode& add(const std::string& name, const std::shared_ptr<Object>& object,
                          std::unique_ptr<Mtl> material = nullptr) {
    MaxHost::SceneNode& node = zone().addChild(name);
    node.setSharedObject(object);
    if (material) node.setMaterial(std::move(material));
    return node;
  }
  void run() {
    run_ = exportScene();
    ASSERT_EQ(run_.result, 1);
    database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database_.valid());
  }
  bool logged(const std::string& line) const {
    return std::find(run_.log.begin(), run_.log.end(), line) != run_.log.end();
  }
  bool loggedErrors() const {
    return std::any_of(run_.log.begin(), run_.log.end(), [](const std::string& l) { return l.rfind("error|", 0) == 0; });
  }

  WalkTesting::Export run_;
  J::Database database_;
};

}  // namespace ExportTesting
