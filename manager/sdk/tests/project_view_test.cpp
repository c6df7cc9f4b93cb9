// The project view offscreen over fake handlers: the tree without and with a project, the read-only rules, the
// filter of several extensions, the extension and duplicate cases of Add and New, removal with its save
// question, an unsettled entry removed from the next save, Save As with its progress, a single file's write
// between the unplug and replug signals, Move Up and Down, and one F1 key while the dock floats.
#include <QtCore/QMetaObject>
#include <QtGui/QShortcut>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <functional>

#include "jemanager/base_j_pref.h"
#include "jemanager/project_content.h"
#include "project_fakes.h"
#include "project_view.h"
#include "project_view_node.h"
#include "project_widget.h"

namespace {

using JEditor::FileHandler;
using JEditor::FileItem;
using JEditor::FileManagerImpl;
using JEditor::ProjectView;
using JEditor::ProjectViewNode;
using JEditor::ScriptedPrompter;
using ProjectTest::FakeItem;
using ProjectTest::journal;
using ProjectTest::writeFile;
using Utils::Ref;

class SavingItem : public FakeItem {
 public:
  using FakeItem::FakeItem;
  // Only records the request: no file is written, and the item keeps its name and its changed
  // flag. The 60 is a value that the progress window can be checked for.
  void saveAs(const QString& fileName) override {
    journal().append(QStringLiteral("saveAs ") + fileName);
    emit updateProgress(60);
  }
};

// A handler of the extensions given, which removes, creates and orders its files.
class ViewHandler : public ProjectTest::FakeHandler {
 public:
  // The base class wants one extension, but the two overrides below answer from the list instead,
  // so its "unused" is never given out.
  ViewHandler(const char* name, const char* description, QStringList extensions)
      : FakeHandler(name, "unused"), description_(QString::fromUtf8(description)), extensions_(std::move(extensions)) {}
  QString description() override { return description_; }
  unsigned int extensionCount() override { return static_cast<unsigned int>(extensions_.size()); }
  QString extension(unsigned int i) override { return extensions_[static_cast<int>(i)]; }
  // Journals nothing and emits no progress, unlike the base class, so opening a project adds no
  // load lines to the journals that the tests compare.
  FileItem::REF loadItem(const QString& fileName, const Ref<JEditor::PropertyBag>& data) override {
    return keep(new SavingItem(this, fileName, data, false));
  }
  FileItem::REF addReadOnlyFile(const QString& fileName) override {
    journal().append(QStringLiteral("add ") + QFileInfo(fileName).fileName());
    return keep(new SavingItem(this, fileName, {}, true));
  }
  // The line "create" tells a new file from an added one, which journals "add" and is read-only.
  // Nothing is written to disk, so a test can't look for the file there.
  FileItem::REF addFile(const QString& fileName) override {
    journal().append(QStringLiteral("create ") + QFileInfo(fileName).fileName());
    return keep(new SavingItem(this, fileName, {}, false));
  }
  // The item must be one of this handler's, since erasing the end of the vector is undefined. Its
  // name is journaled while the handler still holds it.
  void removeItem(const FileItem::REF& item) override {
    journal().append(QStringLiteral("remove ") + QFileInfo(item->fileName()).fileName());
    items.erase(find(item));
  }
  bool canCreate() override { return creates; }
  bool isOrdered() override { return ordered; }
  void moveUp(const FileItem::REF& item) override { move(item, -1); }
  void moveDown(const FileItem::REF& item) override { move(item, 1); }

  QStringList order() const {
    QStringList names;
    for (const Ref<FakeItem>& item : items) names.append(QFileInfo(item->fileName()).fileName());
    return names;
  }

  // Both are off until the fixture turns them on: Sounds can create files and Maps are ordered, so
  // each menu entry has one type with it and one without.
  bool creates = false;
  bool ordered = false;

 private:
  FileItem::REF keep(FakeItem* item) {
    items.push_back(Ref<FakeItem>(item));
    return FileItem::REF(item);
  }
  std::vector<Ref<FakeItem>>::iterator find(const FileItem::REF& item) {
    // Compares the objects and not their names, so two items of the same name would stay distinct.
    return std::find_if(items.begin(), items.end(), [&](const Ref<FakeItem>& kept) { return kept.get() == item.get(); });
  }
  // Swaps the item with its neighbour without checking the ends, so the first must not be moved up
  // nor the last down. The view keeps to this by disabling the entries there.
  void move(const FileItem::REF& item, int step) {
    const auto found = find(item);
    std::iter_swap(found, found + step);
  }

  QString description_;
  QStringList extensions_;
};

class ProjectViewTest : public ::testing::Test {
 protected:
  // The journal is shared by the process, so it is emptied first. The base J file is set up
  // because opening a project asks for it, and both handlers are registered before a project can
  // be opened.
  void SetUp() override {
    journal().clear();
    ASSERT_TRUE(folder_.isValid());
    ProjectTest::useBaseJ(folder_);
    sounds_.creates = true;
    maps_.ordered = true;
    manager_.plugins().registerBuilder(&maps_);
    manager_.plugins().registerBuilder(&sounds_);
    files_ = new FileManagerImpl(manager_, QString());
    files_->addProjectDock(&viewMenu_, nullptr, &window_);
  }

  QString path(const QString& name) const { return folder_.filePath(name); }
  ProjectView& view() { return *files_->projectView(); }

  // Makes the named files and a project listing them on disk, then opens it the way the user
  // would. Its assertions end only this helper, so a test whose project failed to open runs on.
  void openProject(const QStringList& fileNames) {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Level");
    for (const QString& file : fileNames) {
      writeFile(path(file), "x");
      content.files.push_back({-1, path(file), JEditor::PropertyBag::create()});
    }
    ASSERT_GT(JEditor::writeProjectContent(path("level.jep"), content), 0);
    // The answer has to be queued before the slot runs, because the file prompt is asked and
    // answered inside that call.
    prompter_.answerNames({path("level.jep")});
    // The slot is called by its name through the meta-object, as the menu action's signal would
    // reach it; a renamed slot fails here when the test runs, not when it is built.
    ASSERT_TRUE(QMetaObject::invokeMethod(files_.get(), "onOpenActivated"));
    ASSERT_TRUE(files_->project());
  }

  // The tree as indented lines, "+" before an opened node.
  QStringList tree() {
    QStringList lines;
    // The lambda calls itself for the children, which needs a named std::function rather than
    // auto. A file two levels down is indented by four spaces, as in "    notes.txt" below "
    // +Unknown/missing files".
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      lines.append(QString(depth * 2, ' ') + (item->isExpanded() ? "+" : "") + item->text(0));
      for (int child = 0; child < item->childCount(); ++child) walk(item->child(child), depth + 1);
    };
    for (int top = 0; top < view().topLevelItemCount(); ++top) walk(view().topLevelItem(top), 0);
    return lines;
  }
  ProjectViewNode* node(const QString& text) {
    // The search has to be recursive, as by default only top-level items are matched. A text that
    // isn't found gives null, which the tests also use to check that a node is gone.
    const QList<QTreeWidgetItem*> found = view().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : dynamic_cast<ProjectViewNode*>(found.first());
  }
  // Gives null when the menu has no such entry, so a test can tell an entry that is absent from
  // one that is merely disabled.
  static QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  QString lastMessage() const {
    // At least one question must have been asked, since back() on an empty vector is undefined.
    const ScriptedPrompter::Question& last = prompter_.questions().back();
    return last.caption + " / " + last.text;
  }

  // The order of the members matters at the end: files_ goes first, while the window, the handlers
  // and the manager it was given still exist, and the application goes last, since no widget may
  // outlive it.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir folder_;
  ProjectTest::FakeManager manager_;
  ViewHandler maps_{"vesk/test/maps", "Maps", {"map", "mp"}};
  ViewHandler sounds_{"vesk/test/sounds", "Sounds", {"wav"}};
  ScriptedPrompter prompter_;
  QMainWindow window_;
  QMenu viewMenu_;
  Ref<FileManagerImpl> files_;
};

TEST_F(ProjectViewTest, TheTreeIsEmptyWithoutAProjectAndShowsEveryTypeWithOne) {
  EXPECT_EQ(view().topLevelItemCount(), 0);
  EXPECT_TRUE(entry(viewMenu_, "&Project"));
  openProject({"b.map", "a.mp", "notes.txt"});
  // The project lists b.map first, yet the view shows a.mp before it. Sounds has no file and still
  // gets its node, and notes.txt, whose extension no handler has, lands under the last node
  // without its folder.
  EXPECT_EQ(tree(), (QStringList{"+Project Level", "  +Maps files", "    " + path("a.mp"), "    " + path("b.map"),
                                 "  +Sounds files", "  +Unknown/missing files", "    notes.txt"}));
  bool ok = false;
  files_->closeOpenFiles(&ok);
  EXPECT_EQ(view().topLevelItemCount(), 0);
}

TEST_F(ProjectViewTest, AReadOnlyProjectIsGreyAndRefusesRemovalAndAdding) {
  openProject({"b.map", "notes.txt"});
  files_->project()->setReadOnly(true);
  // The test refreshes the view itself after changing the flag, and looks the nodes up again by
  // their new texts.
  view().refresh();
  ProjectViewNode* project = node("Project Level (read-only)");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->foreground(0).color(), QColor(128, 128, 128));
  for (const QString& text : QStringList{"Project Level (read-only)", "Maps files", path("b.map"),
                                         "Unknown/missing files", "notes.txt"}) {
    ASSERT_TRUE(node(text)) << text.toStdString();
    const std::unique_ptr<QMenu> menu = view().contextMenu(node(text));
    EXPECT_FALSE(entry(*menu, "Remove from project")->isEnabled()) << text.toStdString();
  }
  const std::unique_ptr<QMenu> maps = view().contextMenu(node("Maps files"));
  EXPECT_FALSE(entry(*maps, "Add Maps file(s) to project...")->isEnabled());
  // Maps refuses New because its handler can't create files, not because the project is read-only;
  // Sounds below offers it in the same project.
  EXPECT_FALSE(entry(*maps, "New Maps file...")->isEnabled());
  const std::unique_ptr<QMenu> sounds = view().contextMenu(node("Sounds files"));
  EXPECT_TRUE(entry(*sounds, "New Sounds file...")->isEnabled()) << "New follows the handler";
  // The same entry comes back once the project is writable, so it was the project's flag that
  // disabled it and not something about the file.
  files_->project()->setReadOnly(false);
  view().refresh();
  const std::unique_ptr<QMenu> writable = view().contextMenu(node(path("b.map")));
  EXPECT_TRUE(entry(*writable, "Remove from project")->isEnabled());
}

TEST_F(ProjectViewTest, AddingTakesTheHandlersExtensionsAndSkipsFilesAlreadyThere) {
  openProject({"b.map"});
  EXPECT_EQ(ProjectView::fileFilter(&maps_), "Maps files (*.map *.mp)");
  writeFile(path("c.MAP"), "x");
  writeFile(path("d.txt"), "x");
  journal().clear();
  // The count before the step lets the checks below see just the questions this step asks.
  const size_t asked = prompter_.questions().size();
  // The first is refused for its extension, the second is b.map in another case and is skipped,
  // and the third is taken although its extension is in capitals. B.map is never written, so it
  // can't be taken for a file of its own.
  prompter_.answerNames({path("d.txt"), path("B.map"), path("c.MAP")});
  const std::unique_ptr<QMenu> menu = view().contextMenu(node("Maps files"));
  entry(*menu, "Add Maps file(s) to project...")->trigger();
  // The two are the file prompt and the message about d.txt; the duplicate is passed over without
  // a word.
  ASSERT_EQ(prompter_.questions().size(), asked + 2);
  EXPECT_EQ(prompter_.questions()[asked].text, "Maps files (*.map *.mp)");
  EXPECT_EQ(prompter_.questions()[asked].caption, "Add file(s) to project");
  EXPECT_EQ(lastMessage(), "Illegal file extension / Selected file '" + path("d.txt") +
                               "' has an extension that is not accepted");
  EXPECT_EQ(journal(), QStringList{"add c.MAP"}) << "b.map is there already";
  EXPECT_TRUE(node(path("c.MAP")));
  EXPECT_TRUE(files_->project()->changed());

  prompter_.answerNames({path("d.map")});
  writeFile(path("d.map"), "x");
  const FileItem::REF single = files_->addFileToProject(&maps_, nullptr);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->fileName(), path("d.map"));
  prompter_.answerNames({path("d.map")});
  EXPECT_FALSE(files_->addFileToProject(&maps_, nullptr)) << "a file already there is skipped silently";
}

TEST_F(ProjectViewTest, NewChecksTheExtensionTheProjectAndTheDiskBeforeCreating) {
  openProject({"b.map"});
  writeFile(path("there.mp"), "x");
  // Each name fails at one check and passes those before it: fresh.txt has a foreign extension,
  // B.MAP has a good one but matches b.map but for case, and there.mp is not in the project but is
  // on disk.
  const struct {
    const char* answer;
    const char* message;
  } refused[] = {
      {"fresh.txt", "Illegal file extension / Selected file '%1' has an extension that is not accepted"},
      {"B.MAP", "Duplicate filename / A file is already attached with name %1"},
      {"there.mp", "Overwrite file ? / The file %1 already exists. Do you want to overwrite it ?"},
  };
  journal().clear();
  for (const auto& answer : refused) {
    prompter_.answerNames({path(answer.answer)});
    // Button 1 is the No of the overwrite question, so that case ends without a file as well.
    prompter_.answerButton(1);
    EXPECT_FALSE(files_->createFileInProject(&maps_, nullptr)) << answer.answer;
    EXPECT_EQ(lastMessage(), QString(answer.message).arg(path(answer.answer)));
  }
  // No refused name may reach the handler, or a "create" line would stand here.
  EXPECT_TRUE(journal().isEmpty());
  // Sounds has the one extension wav, so a bare name can be completed without a doubt; Maps has
  // two to choose from.
  prompter_.answerNames({path("tune")});
  const FileItem::REF tune = files_->createFileInProject(&sounds_, nullptr);
  ASSERT_TRUE(tune);
  EXPECT_EQ(tune->fileName(), path("tune.wav")) << "a single extension is given to the name";
  EXPECT_EQ(prompter_.questions().back().caption, "Create new file as");
  EXPECT_TRUE(node(path("tune.wav")));
}

TEST_F(ProjectViewTest, RemovingAModifiedFileAsksToSaveItAndNoRemovesItUnsaved) {
  openProject({"b.map", "a.mp"});
  // Items keep the order in which the project lists them, so the first is b.map, although the view
  // shows a.mp above it.
  maps_.items[0]->changed = true;
  journal().clear();
  // The answers are used up in order: 0 says yes to the removal, then 1 says no to the save.
  prompter_.answerButton(0);
  prompter_.answerButton(1);
  const std::unique_ptr<QMenu> menu = view().contextMenu(node(path("b.map")));
  entry(*menu, "Remove from project")->trigger();
  const std::vector<ScriptedPrompter::Question>& asked = prompter_.questions();
  EXPECT_EQ(asked[asked.size() - 2].caption, "Remove item ?");
  EXPECT_EQ(asked.back().text, "Do you want to save " + path("b.map") + " before it is removed ?");
  // There is no "save" line before it, so the change was dropped as answered.
  EXPECT_EQ(journal(), QStringList{"remove b.map"});
  EXPECT_FALSE(node(path("b.map")));
  EXPECT_TRUE(files_->project()->changed());

  prompter_.answerButton(1);
  // The tree has changed since the first menu was made, so the node is looked up again. This file
  // is unchanged, and the single answer goes to the removal question.
  const std::unique_ptr<QMenu> again = view().contextMenu(node(path("a.mp")));
  entry(*again, "Remove from project")->trigger();
  EXPECT_TRUE(node(path("a.mp"))) << "No keeps it";
}

TEST_F(ProjectViewTest, AnUnsettledEntryRemovedIsGoneFromTheNextSave) {
  // No handler takes txt, so notes.txt is known only to the project and has no item that could be
  // removed from a handler.
  openProject({"b.map", "notes.txt"});
  prompter_.answerButton(0);
  const std::unique_ptr<QMenu> menu = view().contextMenu(node("notes.txt"));
  entry(*menu, "Remove from project")->trigger();
  EXPECT_FALSE(node("notes.txt"));
  ASSERT_TRUE(files_->saveAll());
  JEditor::ProjectContent written;
  QString error;
  // The project is read back from disk, which shows that the entry is gone from the saved file and
  // not just from the view.
  ASSERT_TRUE(JEditor::readProjectContent(path("level.jep"), written, error));
  ASSERT_EQ(written.files.size(), 1u);
  EXPECT_EQ(written.files[0].name, path("b.map"));
}

TEST_F(ProjectViewTest, SaveAsShowsItsProgressAndMarksTheProjectChanged) {
  openProject({"b.map"});
  // Cleared so that the flag checked at the end can only come from Save As.
  files_->project()->setChanged(false);
  journal().clear();
  prompter_.answerNames({path("copy.map")});
  const std::unique_ptr<QMenu> menu = view().contextMenu(node(path("b.map")));
  entry(*menu, "Save As...")->trigger();
  EXPECT_EQ(journal(), QStringList{"saveAs " + path("copy.map")});
  const ScriptedPrompter::Question& progress = prompter_.questions().back();
  EXPECT_EQ(progress.kind, JEditor::Prompter::Kind::Progress);
  const std::string shown = progress.shown.join("; ").toStdString();
  EXPECT_TRUE(progress.shown.contains("lblCurrFilename_: " + path("copy.map"))) << shown;
  // The 60 is what the item emitted and has to pass through to the window's bar; the 100 is not
  // the item's, so it is set when the call is done.
  EXPECT_TRUE(progress.shown.contains("progCurrent_: 60")) << shown;
  EXPECT_TRUE(progress.shown.contains("progCurrent_: 100"));
  EXPECT_TRUE(files_->project()->changed());
}

// What the plug-ins keep outside the saved data leaves the scene for a single file's write as for Save All.
TEST_F(ProjectViewTest, TheSaveOfARemovedFileAndASaveAsRunBetweenTheUnplugAndReplugSignals) {
  openProject({"b.map", "a.mp"});
  // Both signals write to the journal that the items use, so their place relative to the write can
  // be compared in one list.
  QObject::connect(files_.get(), &JEditor::FileManager::saveUnplugData, [] { journal().append("unplug"); });
  QObject::connect(files_.get(), &JEditor::FileManager::saveReplugData, [] { journal().append("replug"); });
  journal().clear();
  prompter_.answerNames({path("copy.mp")});
  const std::unique_ptr<QMenu> copy = view().contextMenu(node(path("a.mp")));
  entry(*copy, "Save As...")->trigger();
  EXPECT_EQ(journal(), (QStringList{"unplug", "saveAs " + path("copy.mp"), "replug"}));

  maps_.items[0]->changed = true;
  journal().clear();
  prompter_.answerButton(0);
  // Both answers are yes here: the first to the removal, the second to the save before it.
  prompter_.answerButton(0);
  const std::unique_ptr<QMenu> remove = view().contextMenu(node(path("b.map")));
  entry(*remove, "Remove from project")->trigger();
  // The item is removed only after the replug, so the two signals enclose the write and nothing
  // else.
  EXPECT_EQ(journal(), (QStringList{"unplug", "save " + path("b.map"), "replug", "remove b.map"}));
}

TEST_F(ProjectViewTest, MoveUpAndDownAreOfferedWhereTheFileCanMove) {
  openProject({"one.map", "two.map", "three.map"});
  // The names are not in alphabetical order, so this shows that the handler keeps the order of the
  // project.
  ASSERT_EQ(maps_.order(), (QStringList{"one.map", "two.map", "three.map"}));
  const std::unique_ptr<QMenu> first = view().contextMenu(node(path("one.map")));
  EXPECT_FALSE(entry(*first, "Move Up")->isEnabled());
  EXPECT_TRUE(entry(*first, "Move Down")->isEnabled());
  const std::unique_ptr<QMenu> last = view().contextMenu(node(path("three.map")));
  EXPECT_TRUE(entry(*last, "Move Up")->isEnabled());
  EXPECT_FALSE(entry(*last, "Move Down")->isEnabled());
  files_->project()->setChanged(false);
  // The menu made earlier is used again: one.map changes places with two.map, and the order counts
  // as part of the project, so it is marked changed.
  entry(*first, "Move Down")->trigger();
  EXPECT_EQ(maps_.order(), (QStringList{"two.map", "one.map", "three.map"}));
  EXPECT_TRUE(files_->project()->changed());
  const std::unique_ptr<QMenu> sounds = view().contextMenu(node("Sounds files"));
  // The entry is missing here and not just disabled, as the lookup gives null.
  EXPECT_FALSE(entry(*sounds, "Move Up")) << "only files of an ordered type move";
}

TEST_F(ProjectViewTest, TheFloatingDockHasOneF1KeyAndTheDockedOneNone) {
  auto* dock = window_.findChild<JEditor::ProjectWidget*>("ProjectWidget");
  ASSERT_TRUE(dock);
  EXPECT_EQ(dock->windowTitle(), "Project");
  EXPECT_EQ(window_.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
  // Floating and docking are repeated because a key that was added each time and never removed
  // would show as two in the second round.
  for (int round = 0; round < 3; ++round) {
    dock->setFloating(true);
    EXPECT_EQ(dock->size(), QSize(300, 300));
    EXPECT_EQ(dock->findChildren<QShortcut*>().size(), 1);
    // Docked again, the widget must give up its key, so that it has none beside the main window's.
    dock->setFloating(false);
    EXPECT_TRUE(dock->findChildren<QShortcut*>().isEmpty());
  }
}

}  // namespace
