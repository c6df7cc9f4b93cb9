// What the tests of the library share: a database of the test's own, the fake manager in place with the fake
// scene-data tool registered, and the scripted prompter; for the dialog tests, a zone and objects that came
// from the 3ds Max exporter.
#pragma once

#include <QtWidgets/QApplication>

#include "editor_fakes.h"
#include "helpers_test_support.h"
#include "jdata_fakes.h"
#include "jemanager/scripted_prompter.h"
#include "jewidgets/markup.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "widget_test_support.h"

namespace JDataTest {

class SceneDataFixture : public HelpersTest::DatabaseFixture {
 protected:
  void SetUp() override {
    HelpersTest::DatabaseFixture::SetUp();
    manager_.plugins().addTool(QString::fromUtf8(JEditor::JData::kToolKey), data_);
  }

  WidgetsTest::FakeManager manager_;
  Utils::Ref<FakeJData> data_{new FakeJData};
  JEditor::ScriptedPrompter prompter_;
};

class DialogFixture : public SceneDataFixture {
 protected:
  void SetUp() override {
    SceneDataFixture::SetUp();
    hall_ = J::Zone::create("Hall", database_);
    ASSERT_TRUE(hall_.valid());
  }
  void TearDown() override {
    if (JEditor::MarkupImpl::exists()) JEditor::MarkupImpl::instance().cleanup();
  }

  J::Group group(const char* name) { return J::Group::create(name, hall_.root(), database_); }
  // Records the 3ds Max exporter as the object's creator.
  static void markFromMax(const J::Object& object) {
    const JEditor::MarkupImpl& markup = JEditor::MarkupImpl::instance();
    J::Concept max(JEditor::Markup::MaxExporterCreator.toUtf8().constData());
    if (!max.valid()) max = J::Concept::create(JEditor::Markup::MaxExporterCreator.toUtf8().constData());
    J::Concept(object).let(markup.creatorRelation(), max);
  }

  J::Zone hall_;
};

}  // namespace JDataTest
