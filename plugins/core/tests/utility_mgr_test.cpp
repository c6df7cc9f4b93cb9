// The utility manager in the started editor: the "Utilities" tool bar and menu made from the utility builders in
// name order, with their texts, icons and first states; toggles and clicks reaching the builders, through the
// entries and the manager's slots; the project's close switching the toggles off once.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <memory>
#include <vector>

#include "core_test_support.h"
#include "jemanager/file_manager.h"
#include "jeplugcore/utility_builder.h"
#include "jeplugcore/utility_mgr.h"

namespace {

// The texts of a builder are its name with "text", "menu" and "tip" before it.
template <class Kind>
class FakeUtility : public Kind {
 public:
  // The name also fixes the builder's place among the entries, and enabled is whether its entry
  // can be used at first, not whether it is checked.
  FakeUtility(const char* name, bool enabled) : name_(QString::fromUtf8(name)), enabled_(enabled) {}
  QString name() override { return name_; }
  QString text() override { return QStringLiteral("text ") + name_; }
  QString menuText() override { return QStringLiteral("menu ") + name_; }
  QString toolTip() override { return QStringLiteral("tip ") + name_; }
  QPixmap* pixmap() override { return filled(off_, Qt::green); }
  bool initiallyEnabled() override { return enabled_; }

 protected:
  // Pixmaps wait for the application.
  static QPixmap* filled(std::unique_ptr<QPixmap>& pixmap, Qt::GlobalColor colour) {
    // Made on the first call and kept, so later calls return the same pointer, which stays owned
    // by the fake. Taking the unique_ptr by reference lets the helper serve off_ and on_ alike.
    if (!pixmap) {
      pixmap = std::make_unique<QPixmap>(16, 16);
      pixmap->fill(colour);
    }
    return pixmap.get();
  }

 private:
  QString name_;
  bool enabled_;
  std::unique_ptr<QPixmap> off_;
};

class FakeToggle : public FakeUtility<JEditor::ToggleUtilityBuilder> {
 public:
  using FakeUtility::FakeUtility;
  QPixmap* onPixmap() override { return filled(on_, Qt::red); }
  // Every call is recorded, repeats included, so a test can tell one switch from two.
  void toggled(bool on) override { states.push_back(on); }

  std::vector<bool> states;

 private:
  std::unique_ptr<QPixmap> on_;
};

class FakeClick : public FakeUtility<JEditor::ClickUtilityBuilder> {
 public:
  using FakeUtility::FakeUtility;
  void clicked() override { ++clicks; }

  int clicks = 0;
};

// Neither a toggle nor a click: it gets no entry.
class FakePlain : public FakeUtility<JEditor::UtilityBuilder> {
 public:
  using FakeUtility::FakeUtility;
};

// Starts the editor with four linked builders and looks at the entries made from them. The manager
// is reached as a tool, the bar by its object name and the menu by its text.
class Utilities : public CoreTest::Editor {
 protected:
  void SetUp() override {
    // Linked before the editor starts, since the entries are made during that start. The order
    // here is not name order, so sorted entries cannot come about by chance.
    for (JEditor::Builder* builder : std::vector<JEditor::Builder*>{&zone_, &plain_, &portal_, &master_}) {
      JEditor::PluginManager::addLinked(builder);
    }
    Editor::SetUp();
  }

  JEditor::UtilityMgr* manager() {
    Utils::Ref<JEditor::Tool> tool = front_.pluginManager()->tool(QString::fromUtf8(JEditor::UtilityMgr::kToolKey));
    // The cast gives null for a missing tool or one of another type. The plain pointer outlasts
    // the local reference, so it relies on the editor still holding the tool.
    return dynamic_cast<JEditor::UtilityMgr*>(tool.get());
  }
  QToolBar* toolBar() { return mainWindow()->findChild<QToolBar*>(QStringLiteral("Utilities")); }
  QMenu* menu() {
    for (QAction* entry : mainWindow()->menuBar()->actions()) {
      if (entry->text() == QLatin1String("Utilities")) return entry->menu();
    }
    return nullptr;
  }
  // Index 0 is master, 1 portal and 2 zone; odd has no entry. at() needs a valid index.
  QAction* entry(int index) { return toolBar()->actions().at(index); }

  FakeToggle zone_{"vesk/test/zone", false};
  FakePlain plain_{"vesk/test/odd", true};
  FakeClick portal_{"vesk/test/portal", true};
  FakeToggle master_{"vesk/test/master", true};
};

TEST_F(Utilities, TheBarAndTheMenuHoldOneEntryPerBuilderInNameOrder) {
  ASSERT_NE(manager(), nullptr);
  EXPECT_EQ(manager()->info()->id(), QStringLiteral("vesk/core/utilitymgr"));
  ASSERT_NE(toolBar(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(mainWindow()->toolBarArea(toolBar()), Qt::TopToolBarArea);
  EXPECT_EQ(toolBar()->windowTitle(), QStringLiteral("Utilities"));
  EXPECT_EQ(entries(menu()), (QStringList{"menu vesk/test/master", "menu vesk/test/portal", "menu vesk/test/zone (off)"}));
  ASSERT_EQ(toolBar()->actions().size(), 3);
  EXPECT_EQ(toolBar()->actions(), menu()->actions()) << "the bar and the menu share the entries";
  const char* const names[] = {"vesk/test/master", "vesk/test/portal", "vesk/test/zone"};
  for (int index = 0; index < 3; ++index) {
    QAction* action = entry(index);
    EXPECT_EQ(action->iconText(), QStringLiteral("text ") + names[index]);
    EXPECT_EQ(action->toolTip(), QStringLiteral("tip ") + names[index]);
    EXPECT_FALSE(action->icon().isNull());
  }
  EXPECT_TRUE(entry(0)->isCheckable());
  EXPECT_FALSE(entry(1)->isCheckable());
  // master's initiallyEnabled is true, which makes the entry usable but leaves it unchecked.
  EXPECT_FALSE(entry(0)->isChecked());
  EXPECT_FALSE(entry(2)->isEnabled());
  // The icon takes its Off state from pixmap(), green, and its On state from onPixmap(), red; (8,
  // 8) is the middle of 16 by 16.
  const QImage off = entry(0)->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage();
  const QImage on = entry(0)->icon().pixmap(16, 16, QIcon::Normal, QIcon::On).toImage();
  EXPECT_EQ(QColor(off.pixel(8, 8)), QColor(Qt::green));
  EXPECT_EQ(QColor(on.pixel(8, 8)), QColor(Qt::red));
  EXPECT_TRUE(master_.states.empty()) << "making the entries switches nothing";
}

TEST_F(Utilities, TogglesAndClicksReachTheirBuilders) {
  // Triggering a checkable action flips it: master goes on, then off, with two clicks of portal
  // between.
  entry(0)->trigger();
  entry(1)->trigger();
  entry(1)->trigger();
  entry(0)->trigger();
  EXPECT_EQ(master_.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(portal_.clicks, 2);

  JEditor::UtilityMgr* utilities = manager();
  utilities->setEnabled(&zone_, true);
  EXPECT_TRUE(entry(2)->isEnabled());
  utilities->setToggled(&zone_, true);
  // zone is on already, so this call changes nothing and states keeps its single true.
  utilities->setToggled(&zone_, true);
  EXPECT_TRUE(entry(2)->isChecked());
  EXPECT_EQ(zone_.states, std::vector<bool>{true}) << "only a change reaches the builder";
  utilities->setEnabled(&portal_, false);
  EXPECT_FALSE(entry(1)->isEnabled());

  // Two ways to have no entry: stranger was never linked, plain_ was linked but is neither toggle
  // nor click.
  FakeToggle stranger("vesk/test/stranger", true);
  utilities->setToggled(&stranger, true);
  utilities->setEnabled(&plain_, false);
  EXPECT_TRUE(stranger.states.empty()) << "a builder without an entry is ignored";
}

TEST_F(Utilities, TheProjectsCloseSwitchesEveryToggleOffOnce) {
  entry(0)->trigger();
  // zone is made usable but left unchecked, so the close finds one toggle on and one off.
  manager()->setEnabled(&zone_, true);
  const Utils::Ref<JEditor::FileManager> files = front_.fileManager();
  ASSERT_TRUE(files);
  emit files->closeStarted();
  // By now master is off, so the second close has nothing to switch.
  emit files->closeStarted();
  EXPECT_EQ(master_.states, (std::vector<bool>{true, false}));
  EXPECT_TRUE(zone_.states.empty()) << "an entry that is off stays off";
  EXPECT_FALSE(entry(0)->isChecked());
  EXPECT_EQ(portal_.clicks, 0);
}

}  // namespace
