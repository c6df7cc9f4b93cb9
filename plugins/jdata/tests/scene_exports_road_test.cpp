// The scene exporters' and the speed control's road through the editor, offscreen with the engine screen
// headless, over the package's duck as the 3ds Max exporter's host exports it and the demo's sample database:
// File Export "J Hierarchy (text)" lists the three zones and writes what a plain walk of the builders gives;
// File Export "MaxScript" over all objects writes the duck's objects only, since the sample was made without
// the exporter; the "J Speed" slider at its end runs the engine at 3 and "acPause" holds it; no file changes.
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>

#include <set>

#include "common/max_node.h"
#include "duck_road.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jewidgets/markup.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/light.h"
#include "jserver/object_iterator.h"

namespace JDataTest {
namespace {

QMainWindow* mainWindow() { return JEditor::Manager::instance()->uiManager()->mainWindow()->widget(); }

// The entry of File Export with that text, triggered.
void exportThrough(const QString& title) {
  for (QAction* top : mainWindow()->menuBar()->actions()) {
    if (top->text().remove('&') != "File" || !top->menu()) continue;
    for (QAction* entry : top->menu()->actions()) {
      if (entry->text() != "Export" || !entry->menu()) continue;
      for (QAction* exporter : entry->menu()->actions()) {
        if (exporter->text() == title) return exporter->trigger();
      }
    }
  }
  ADD_FAILURE() << "no File Export entry " << title.toStdString();
}

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// The hierarchy as the builders give it, written plainly: each section's label, its underline and the lines.
void walk(const J::Object& object, JEditor::JObjectItemBuilder& builder, int indent, QStringList& lines) {
  if (nameOf(object).startsWith("__")) return;
  const QString detail = builder.detailText(object);
  lines.append(QString(indent, ' ') + builder.label() + ": " + nameOf(object) +
               (detail.isEmpty() ? QString() : " (" + detail + ")"));
  const Utils::Vector<J::Concept> children = builder.children(object);
  for (unsigned int index = 0; index < children.count(); ++index) {
    const QString name = QString::fromUtf8(static_cast<const char*>(children[index].name()));
    if (auto* child = JEditor::findObjectItemBuilder(name.section('$', 0, 0))) {
      walk(children[index].object(), *child, indent + 2, lines);
    }
  }
}

void section(JEditor::JObjectItemBuilder& builder, QStringList& lines) {
  if (!J::Concept(builder.name().toUtf8().constData()).valid()) return;
  lines << builder.pluralLabel() << QString(builder.pluralLabel().size(), '-') << "";
  for (J::ObjectIterator objects = J::ObjectIterator::create(builder.classType()); objects.valid(); objects.next()) {
    walk(objects.current(), builder, 2, lines);
  }
  lines << "";
}

QStringList plainHierarchy() {
  QStringList lines;
  section(*JEditor::findObjectItemBuilder(QStringLiteral("JtCell")), lines);
  const Utils::Vector<JEditor::Builder*> builders =
      JEditor::Manager::instance()->pluginManager()->builders(QStringLiteral("vesk/core/jdata/jobjectitem"));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    auto* builder = dynamic_cast<JEditor::JObjectItemBuilder*>(builders[index]);
    if (builder && builder->isAsset()) section(*builder, lines);
  }
  return lines;
}

QStringList linesOf(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  if (text.endsWith('\n')) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split('\n');
}

// The nodes the MaxScript lines address, "$name" or "$'name'".
std::set<QString> nodesOf(const QStringList& lines) {
  std::set<QString> nodes;
  for (QString line : lines) {
    if (line.startsWith("setUserPropBuffer ")) line = line.mid(18);
    const int end = line.startsWith("$'") ? line.indexOf(QRegularExpression("[^\\\\]'")) + 2 : line.indexOf('.');
    nodes.insert(line.left(end));
  }
  return nodes;
}

// The nodes of the zones, groups, lights and cameras of one database.
std::set<QString> nodesIn(const J::Database& database) {
  std::set<QString> nodes;
  for (const unsigned int type : {J::Zone::classType(), J::Group::classType(), J::Light::classType(),
                                  J::Camera::classType()}) {
    for (J::ObjectIterator objects = J::ObjectIterator::create(type, database); objects.valid(); objects.next()) {
      nodes.insert(JEditor::maxNode(nameOf(objects.current())));
    }
  }
  return nodes;
}

class SceneExportsRoad : public DuckRoad {};

TEST_F(SceneExportsRoad, TheExportsWriteTheScenesAndTheSpeedSliderAndPauseDriveTheEngine) {
  const QByteArray sampleBytes = bytesOf(path("sample.j"));
  prompter_->answerNames({path("hierarchy")});
  exportThrough("J Hierarchy (text)");
  const QStringList hierarchy = linesOf(bytesOf(path("hierarchy.txt")));
  ASSERT_GE(hierarchy.size(), 3);
  EXPECT_EQ(hierarchy.mid(0, 3), (QStringList{"Zones", "-----", ""}));
  const QStringList zones = hierarchy.mid(3, hierarchy.indexOf("", 3) - 3).filter(QRegularExpression("^  Zone: "));
  EXPECT_EQ(zones.size(), 3) << zones.join(", ").toStdString();
  EXPECT_TRUE(zones.contains("  Zone: ZONE_Duck"));
  EXPECT_EQ(hierarchy, plainHierarchy());

  prompter_->answerForm([this](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtFilename_"))->setText(path("duck.ms"));
    return int(QDialog::Accepted);
  });
  exportThrough("MaxScript");
  EXPECT_EQ(lastMessage(), QStringLiteral("Complete / MaxScript has been written to %1").arg(path("duck.ms")));
  const std::set<QString> written = nodesOf(linesOf(bytesOf(path("duck.ms"))));
  ASSERT_FALSE(written.empty());
  auto* duck = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get());
  auto* sample = dynamic_cast<JEditor::JFileItem*>(handler().item(1).get());
  const std::set<QString> duckNodes = nodesIn(duck->database());
  const std::set<QString> sampleNodes = nodesIn(sample->database());
  for (const QString& node : written) {
    EXPECT_TRUE(duckNodes.count(node)) << node.toStdString() << " is the duck's";
    EXPECT_FALSE(sampleNodes.count(node)) << node.toStdString() << " is none of the sample's";
  }

  QToolBar* speed = nullptr;
  for (QToolBar* bar : mainWindow()->findChildren<QToolBar*>()) {
    if (bar->windowTitle() == "J Speed") speed = bar;
  }
  ASSERT_NE(speed, nullptr);
  auto* slider = speed->findChild<QSlider*>(QStringLiteral("sliderValue_"));
  ASSERT_NE(slider, nullptr);
  slider->setValue(slider->maximum());
  EXPECT_FLOAT_EQ(J::Application::app().speed(), 3.0f);
  mainWindow()->findChild<QAction*>(QStringLiteral("acPause"))->toggle();
  EXPECT_EQ(J::Application::app().speed(), 0.0f);
  turn(2);
  mainWindow()->findChild<QAction*>(QStringLiteral("acPause"))->toggle();
  J::Application::app().setSpeed(1.0f);

  expectDuckUnchanged();
  EXPECT_EQ(bytesOf(path("sample.j")), sampleBytes) << "the sample's file as it was opened";
}

}  // namespace
}  // namespace JDataTest
