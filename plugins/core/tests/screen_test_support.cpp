/*
 * Sets up the editor over a fresh import of the sample scene and drives it by turning the Qt event
 * loop. SampleScene's set-up imports the scene in a child process, lets a subclass alter the file,
 * and only then opens it and starts the engine. SampleScreen's set-up builds on that, removing the
 * tool's own window before it makes one for the fake tool. Tear-down runs the other way: window,
 * scope, database, editor.
 */
#include "screen_test_support.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>

#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jserver/application.h"
#include "jserver/camera.h"

namespace CoreTest {

void SampleScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
  // A skip in the base set-up merely returns to here, so it has to be asked for.
  if (IsSkipped()) return;
  const std::string command = "cd '" + folder_.path() + "' && '" + JDS_PROGRAM + "' newfile sample.j -c 'importXML \"" +
                              SAMPLE_SCENE + "\"' 2>&1";
  const JkitTesting::CommandOutcome imported = JkitTesting::runCommand(command);
  ASSERT_EQ(imported.status, 0) << imported.output;
  ASSERT_NO_FATAL_FAILURE(prepareDatabase(folder_.file("sample.j")));
  database_ = J::Database::open(folder_.file("sample.j").c_str(), J::Database::kRead);
  ASSERT_TRUE(database_.valid());
  // Every tick a frame: the tests count ticks, never time.
  char program[] = "jeplugcore_tests", step[] = "-jstep", seconds[] = "0.25";
  // The null pointer ends the list and is not counted: three arguments, then the null.
  char* arguments[] = {program, step, seconds, nullptr};
  int count = 3;
  ASSERT_EQ(J::Application::app().init(count, arguments), 0u);
}

void SampleScene::TearDown() {
  scope_ = J::Scope();
  database_ = J::Database();
  Editor::TearDown();
}

void SampleScreen::SetUp() {
  ASSERT_NO_FATAL_FAILURE(SampleScene::SetUp());
  if (IsSkipped()) return;
  closeToolWindow();
  window_ = std::make_unique<JEditor::ScreenWidget>(&tool_);
  tool_.window = window_.get();
  window_->show();
}

void SampleScene::closeToolWindow() {
  const Utils::Ref<JEditor::Tool> found = front_.pluginManager()->tool(QString::fromUtf8(JEditor::Screen::kToolKey));
  auto* screen = dynamic_cast<JEditor::Screen*>(found.get());
  QWidget* window = screen ? screen->widget() : nullptr;
  if (!window) return;
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  // Deleting the frame deletes the window inside it, as Qt parents own their children; a window
  // without a frame is deleted itself.
  delete (frame ? static_cast<QWidget*>(frame) : window);
}

void SampleScreen::TearDown() {
  // The window was given a pointer to tool_, so it goes while the tool is still whole.
  window_.reset();
  SampleScene::TearDown();
}

void SampleScreen::showSample(int width, int height) {
  view()->resize(width, height);
  view()->setCamera(QStringLiteral("camera"));
  const J::Camera camera = view()->camera();
  ASSERT_TRUE(camera.valid());
  scope_ = J::Scope::create(camera.group(), 2);
  turn(12);
}

void SampleScene::turn(int count) {
  for (int i = 0; i < count; ++i) QApplication::processEvents();
}

QImage SampleScreen::painted() const { return view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void SampleScreen::keep(const QImage& picture, const char* name) {
  picture.save(QString::fromUtf8(name) + QStringLiteral(".png"));
}

}  // namespace CoreTest
