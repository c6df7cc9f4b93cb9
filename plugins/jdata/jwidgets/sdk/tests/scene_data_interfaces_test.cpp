// The scene-data services found through the registry by their keys, as the plug-ins find them: absent until
// registered, then as their own interfaces, the builders' optional interfaces by cross cast.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_test_support.h"

namespace {

using JEditor::JData;
using JEditor::JFileHandler;
using JEditor::JObjectItemBuilder;
using JEditor::VisManager;

TEST(SceneDataInterfacesTest, NothingIsFoundWithoutAManagerOrBeforeRegistration) {
  EXPECT_FALSE(JData::find());
  EXPECT_EQ(JFileHandler::find(), nullptr);
  WidgetsTest::FakeManager manager;
  EXPECT_FALSE(JData::find());
  EXPECT_FALSE(VisManager::find());
  EXPECT_EQ(JFileHandler::find(), nullptr);
  EXPECT_EQ(JObjectItemBuilder::find(QStringLiteral("JtMover")), nullptr);
}

class RegisteredTest : public JDataTest::DialogFixture {};

TEST_F(RegisteredTest, TheToolsHandlerAndBuildersAreFoundByTheirKeys) {
  Utils::Ref<JDataTest::FakeVisManager> vis(new JDataTest::FakeVisManager);
  manager_.plugins().addTool(QStringLiteral("vesk/core/visualiser"), vis);
  JDataTest::FakeJFileHandler files;
  manager_.plugins().registerBuilder(&files);
  JDataTest::CreatingBuilder mover(QStringLiteral("JtMover"), QStringLiteral("Group"), J::Group::classType());
  JDataTest::PropertiesBuilder zone(QStringLiteral("JtZone"), QStringLiteral("Zone"), J::Zone::classType());
  manager_.plugins().registerBuilder(&mover);
  manager_.plugins().registerBuilder(&zone);

  EXPECT_EQ(JData::find().get(), data_.get());
  EXPECT_EQ(VisManager::find().get(), vis.get());
  EXPECT_EQ(JFileHandler::find(), &files);
  EXPECT_EQ(mover.type(), "vesk/core/jdata/jobjectitem");
  EXPECT_EQ(JObjectItemBuilder::find(QStringLiteral("JtMover")), &mover);
  EXPECT_EQ(JObjectItemBuilder::forObject(group("Door")), &mover) << "by the class part of its concept";
  EXPECT_EQ(JObjectItemBuilder::forObject(group(nullptr)), nullptr) << "an unnamed object has no class to look up";

  JObjectItemBuilder* found = JObjectItemBuilder::find(QStringLiteral("JtZone"));
  EXPECT_NE(dynamic_cast<JEditor::JOIBProperties*>(found), nullptr);
  EXPECT_EQ(dynamic_cast<JEditor::JOIBCreateObject*>(found), nullptr);
  EXPECT_EQ(dynamic_cast<JEditor::JOIBMaxScript*>(found), nullptr);

  QSignalSpy scale(VisManager::find().get(), &VisManager::changedScale);
  vis->setScale(2.5f);
  EXPECT_EQ(VisManager::find()->sceneScale(), 2.5f);
  EXPECT_EQ(scale.count(), 1);
}

}  // namespace
