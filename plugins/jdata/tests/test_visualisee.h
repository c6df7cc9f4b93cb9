// A visualisee of the tests' own, named by a number, whose visualisers log what they are told into a shared
// list and, when asked to, register an engine object with the visualiser manager while they live. With a box
// object it draws a yellow cage round that instance's box in the run time's transient database, taken out on
// unplug and put back on replug.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualisee.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JDataTest {

class TestVisualisee : public JEditor::Visualisee {
 public:
  struct Shared {
    QStringList log;
    int made = 0;
    J::Instance registered;
    J::Instance boxed;
    // A press makes the visualiser drop its own mark.
    bool unmarkOnPress = false;
  };

  TestVisualisee(int number, std::shared_ptr<Shared> shared) : number_(number), shared_(std::move(shared)) {}

  QString typeName() const override { return QStringLiteral("Test"); }
  J::Object object() const override { return shared_->boxed; }
  bool equals(const JEditor::Visualisee& other) const override;
  std::size_t hash() const override { return static_cast<std::size_t>(number_); }
  bool lessSameKind(const JEditor::Visualisee& other) const override;
  Utils::Ref<JEditor::Visualiser> createVisualiser(JEditor::VisType type) override;
  int number() const { return number_; }

 private:
  int number_;
  std::shared_ptr<Shared> shared_;
};

class TestVisualiser : public JEditor::VisualiserImpl {
 public:
  TestVisualiser(JEditor::VisType type, TestVisualisee* visualisee, std::shared_ptr<TestVisualisee::Shared> shared);
  ~TestVisualiser() override;

  void unplug() override;
  void replug() override;
  void onButtonPress(const JEditor::PointerEvent& event, const J::RayInfo* pick) override;
  void onButtonRelease(const JEditor::PointerEvent& event) override;
  void onPosition(const JEditor::PointerEvent& event) override;
  void onMouseOver(const JEditor::PointerEvent& event, bool entered, const J::RayInfo* pick) override;

  // The cage's instance, while it is drawn.
  const J::Instance& cage() const { return cage_; }

 private:
  void note(const QString& what);
  void drawCage();
  void removeCage();

  std::shared_ptr<TestVisualisee::Shared> shared_;
  QPointer<JEditor::VisManager> manager_;
  int serial_;
  J::Mesh mesh_;
  J::Instance cage_;
};

}  // namespace JDataTest
